/*
 * Builds numbers from single bytes, whatever the host's byte order or alignment; the whole field
 * must lie inside `bytes`.
 */
#include "save/byte_reader.hpp"

namespace grimspire {

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    auto field = bytes.subspan(offset, 2);
    return static_cast<std::uint16_t>(field[0] | (field[1] << 8));
}

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    auto field = bytes.subspan(offset, 4);
    // Widened before shifting: a promoted int would overflow into its sign bit for a top byte from
    // 0x80.
    return static_cast<std::uint32_t>(field[0]) | (static_cast<std::uint32_t>(field[1]) << 8) |
           (static_cast<std::uint32_t>(field[2]) << 16) |
           (static_cast<std::uint32_t>(field[3]) << 24);
}

}  // namespace grimspire
