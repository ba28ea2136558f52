// How a fuzz target reads one input, shared by both targets, the seed writer and the tests that
// dump the kept inputs' saves:
//   byte 0      how the program is started (low three bits, a mode of the target the input is
//               for) and in what pieces the typed input arrives (high five bits: 0 all at once,
//               else that many bytes per read)
//   bytes 1, 2  the save file's length, little-endian (cut to what the input holds)
//   then        the save file's bytes, then what the user types
// In Descriptors mode the typed input begins with one byte that sets up the descriptors (see
// descriptor_setup below).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace grimspire::fuzz {

// Each target numbers its own modes, and the folder an input is kept in says which target it is
// for. The values are part of every kept input: never renumber them. The gaps are the other
// target's values from when the two were one; a new mode takes a value its target leaves free.

// The session target's modes: all in memory, so that it runs many sessions a second.
enum class SessionMode : std::uint8_t {
    MemorySave = 0,   // the save bytes held in memory, loaded and run
    NoArguments = 2,  // no path given
    MissingFile = 3,  // a path that cannot exist, for the menus and for --json
    JsonDump = 5,     // the save bytes held in memory, written as JSON
};

// The descriptor target's modes: each makes files, pipes, sockets or a thread for every input.
enum class DescriptorMode : std::uint8_t {
    SaveFilePath = 1,    // the save bytes in a file whose path is the argument
    PipeAsSave = 4,      // a pipe holding the save bytes, which cannot be positioned; both ways
    JsonDumpOfFile = 6,  // --json and the path of a file holding the save bytes
    // The save bytes in a file, the menus and then --json through the real descriptor reader and
    // writer, over pipes or socket pairs fed and drained in pieces of random sizes.
    Descriptors = 7,
};

// The bits of the byte that sets up the descriptors in Descriptors mode; the high four bits
// seed the sizes of the pieces.
namespace descriptor_setup {
inline constexpr std::uint8_t INPUT_SOCKET = 1U << 0;  // a socket pair, not a pipe
inline constexpr std::uint8_t OUTPUT_SOCKET = 1U << 1;
inline constexpr std::uint8_t INPUT_NON_BLOCKING = 1U << 2;  // the program's end is
inline constexpr std::uint8_t OUTPUT_NON_BLOCKING = 1U << 3;
}  // namespace descriptor_setup

inline constexpr std::size_t HEADER_SIZE = 3;
inline constexpr unsigned MODE_BITS = 3;
inline constexpr std::uint8_t MODE_MASK = (1U << MODE_BITS) - 1;
inline constexpr std::size_t MAX_INPUT_PIECE = 0xFF >> MODE_BITS;

// Lays out one input; `input_piece` is 0 (the whole typed input in one read) to MAX_INPUT_PIECE.
template <typename Mode>
requires std::is_same_v<Mode, SessionMode> || std::is_same_v<Mode, DescriptorMode>
    std::vector<std::uint8_t> encode_input(Mode mode, std::size_t input_piece,
                                           const std::vector<std::uint8_t>& save,
                                           std::string_view typed) {
    std::vector<std::uint8_t> input{
        static_cast<std::uint8_t>(static_cast<unsigned>(mode) | (input_piece << MODE_BITS)),
        static_cast<std::uint8_t>(save.size() & 0xFF),
        static_cast<std::uint8_t>((save.size() >> 8) & 0xFF)};
    input.insert(input.end(), save.begin(), save.end());
    input.insert(input.end(), typed.begin(), typed.end());
    return input;
}

// One input taken apart; a save length past the input's end is cut to what the input holds.
struct DecodedInput {
    std::uint8_t mode;  // a value of the target's own mode type
    std::size_t input_piece;
    std::span<const std::uint8_t> save;
    std::span<const std::uint8_t> typed;
};

// Nothing when `input` is shorter than its header.
inline std::optional<DecodedInput> decode_input(std::span<const std::uint8_t> input) {
    if (input.size() < HEADER_SIZE) {
        return std::nullopt;
    }
    const std::size_t wanted = input[1] | (std::size_t{input[2]} << 8);
    const auto rest = input.subspan(HEADER_SIZE);
    const auto save = rest.first(std::min(wanted, rest.size()));
    return DecodedInput{static_cast<std::uint8_t>(input[0] & MODE_MASK),
                        std::size_t{input[0]} >> MODE_BITS, save, rest.subspan(save.size())};
}

}  // namespace grimspire::fuzz
