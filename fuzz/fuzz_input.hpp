// How a fuzz target reads one input, shared by both targets, the seed writer and the tests that
// dump the kept inputs' saves:
//   byte 0      how the program is started (low three bits, a mode of the target the input is
//               for) and in what pieces the typed input arrives (high five bits: 0 all at once,
//               else that many bytes per read)
//   bytes 1, 2  the save file's length, little-endian (cut to what the input holds)
//   then        the save file's bytes, then what the user types
// In Records mode the typed input is the path, byte for byte. In Descriptors mode the typed input
// begins with one byte that sets up the descriptors (see
// descriptor_setup below). In Comparison mode the save bytes are the old save and the typed
// input makes the new one from them (see comparison_input below).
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
    MemorySave = 0,  // the save bytes held in memory, loaded and run
    // Two saves held in memory, the old save and a copy of it changed by the typed input,
    // compared as text and as JSON (--diff).
    Comparison = 1,
    NoArguments = 2,  // no path given
    MissingFile = 3,  // a path that cannot exist, for the menus and for --json
    // The session of MemorySave laid out for a width (screen_width below), against the same
    // session with no width, screen by screen; the typed input arrives a line at each read.
    MemorySaveAtWidth = 4,
    JsonDump = 5,  // the save bytes held in memory, written as JSON
    // The comparison of Comparison, its text laid out for a width (screen_width below), against
    // the text with no width.
    ComparisonAtWidth = 6,
    // The save bytes held in memory, written as a JSON Lines record and as CSV rows (--jsonl,
    // --csv) under a path of the typed input's bytes, whatever they are; a save that does not
    // load as its refusal record and row.
    Records = 7,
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

// How Comparison mode makes the new save, so that a mutation of the input makes a small
// difference of any kind:
//   the piece bits  bit 0 set: one pair of files is compared (--files), named by the typed
//                   input's first byte (comparison_pair below), when there is one; the other
//                   bits are not used
//   then            triples (offset low, offset high, value), each setting the byte at that
//                   offset, modulo the new save's length, of a copy of the old save
//   a last 1 or 2   the new save's length, little-endian: the copy is cut to it or grown with
//   bytes           zero bytes before the triples are applied; without them it is the old one's
namespace comparison_pair {
inline constexpr std::uint8_t GIVEN = 1U << 0;  // of the piece bits
inline constexpr unsigned FILE_BITS = 3;        // the old file, then the new one, less one each
inline constexpr std::uint8_t FILE_MASK = (1U << FILE_BITS) - 1;
// The changed copy on both sides, as a path given twice: two files of one save are compared.
inline constexpr std::uint8_t ONE_SAVE = 1U << (2 * FILE_BITS);
}  // namespace comparison_pair

// In the modes at a width, the typed input's first byte gives the width: 40 and that byte modulo
// 81, so 40 to 120 columns; the rest is typed as in the mode without a width.
inline constexpr std::size_t NARROWEST_FUZZED_WIDTH = 40;
inline constexpr std::size_t FUZZED_WIDTHS = 81;
constexpr std::size_t screen_width(std::uint8_t byte) {
    return NARROWEST_FUZZED_WIDTH + byte % FUZZED_WIDTHS;
}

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

// What a Comparison mode input compares.
struct ComparisonInput {
    std::vector<std::uint8_t> new_save;
    bool files_given = false;  // and then:
    std::size_t old_file = 0;  // counted from 0
    std::size_t new_file = 0;
    bool one_save = false;  // `new_save` on both sides
};

inline ComparisonInput comparison_input(const DecodedInput& input) {
    ComparisonInput compared;
    auto typed = input.typed;
    if ((input.input_piece & comparison_pair::GIVEN) != 0 && !typed.empty()) {
        const std::uint8_t pair = typed.front();
        typed = typed.subspan(1);
        compared.files_given = true;
        compared.old_file = pair & comparison_pair::FILE_MASK;
        compared.new_file = (pair >> comparison_pair::FILE_BITS) & comparison_pair::FILE_MASK;
        compared.one_save = (pair & comparison_pair::ONE_SAVE) != 0;
    }
    const std::size_t patched = typed.size() - typed.size() % 3;
    const auto length = typed.subspan(patched);
    compared.new_save.assign(input.save.begin(), input.save.end());
    if (!length.empty()) {
        compared.new_save.resize(length[0] | (length.size() > 1 ? std::size_t{length[1]} << 8 : 0));
    }
    if (compared.new_save.empty()) {
        return compared;
    }
    for (std::size_t i = 0; i < patched; i += 3) {
        const std::size_t offset = typed[i] | (std::size_t{typed[i + 1]} << 8);
        compared.new_save[offset % compared.new_save.size()] = typed[i + 2];
    }
    return compared;
}

// The triples that make `changed` from `save`, of the same length and at most 65,536 bytes.
inline std::vector<std::uint8_t> comparison_patches(const std::vector<std::uint8_t>& save,
                                                    const std::vector<std::uint8_t>& changed) {
    std::vector<std::uint8_t> typed;
    for (std::size_t offset = 0; offset < save.size(); ++offset) {
        if (save[offset] != changed[offset]) {
            typed.insert(typed.end(), {static_cast<std::uint8_t>(offset & 0xFF),
                                       static_cast<std::uint8_t>(offset >> 8), changed[offset]});
        }
    }
    return typed;
}

}  // namespace grimspire::fuzz
