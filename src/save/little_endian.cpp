/*
 * Converts between a number and a field's little-endian bytes, the field's size setting the width.
 */
#include "little_endian.hpp"

namespace grimspire {

std::uint32_t read_little_endian(std::span<const std::uint8_t> bytes, ByteRange field) {
    const auto stored = bytes.subspan(field.offset, field.size);
    std::uint32_t value = 0;
    // Highest byte first: stored 34 12 gives 0x12, then 0x1234.
    for (std::size_t i = stored.size(); i > 0; --i) {
        value = (value << 8) | stored[i - 1];
    }
    return value;
}

void write_little_endian(std::span<std::uint8_t> bytes, ByteRange field, std::uint32_t value) {
    for (std::uint8_t& byte : bytes.subspan(field.offset, field.size)) {
        // Bits beyond the field are dropped: 0x12345 in two bytes becomes 45 23.
        byte = static_cast<std::uint8_t>(value & 0xFFu);
        value >>= 8;
    }
}

}  // namespace grimspire
