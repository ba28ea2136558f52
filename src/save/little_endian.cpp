#include "little_endian.hpp"

namespace grimspire {

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    auto field = bytes.subspan(offset, 2);
    return static_cast<std::uint16_t>(field[0] | (field[1] << 8));
}

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    auto field = bytes.subspan(offset, 4);
    return static_cast<std::uint32_t>(field[0]) | (static_cast<std::uint32_t>(field[1]) << 8) |
           (static_cast<std::uint32_t>(field[2]) << 16) |
           (static_cast<std::uint32_t>(field[3]) << 24);
}

void write_u16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    auto field = bytes.subspan(offset, 2);
    field[0] = static_cast<std::uint8_t>(value & 0xFFu);
    field[1] = static_cast<std::uint8_t>(value >> 8);
}

void write_u32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    auto field = bytes.subspan(offset, 4);
    for (std::size_t i = 0; i < 4; ++i) {
        field[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu);
    }
}

}  // namespace grimspire
