// The numbers of a slot image, little-endian: every field of the layout that holds a number is
// read and written through these, as wide as the layout says it is. Inline, so that each call,
// whose field is a constant, becomes the few loads or stores of that width.
#pragma once

#include <cstdint>
#include <span>

#include "save/save_image.hpp"

namespace grimspire {

// The unsigned number in `field`, at most 4 bytes wide.
inline std::uint32_t read_little_endian(std::span<const std::uint8_t> bytes, ByteRange field) {
    const auto stored = bytes.subspan(field.offset, field.size);
    std::uint32_t value = 0;
    for (std::size_t i = stored.size(); i > 0; --i) {
        value = (value << 8) | stored[i - 1];
    }
    return value;
}

// Writes the low `field.size` bytes of `value` into `field`.
inline void write_little_endian(std::span<std::uint8_t> bytes, ByteRange field,
                                std::uint32_t value) {
    for (std::uint8_t& byte : bytes.subspan(field.offset, field.size)) {
        byte = static_cast<std::uint8_t>(value & 0xFFu);
        value >>= 8;
    }
}

}  // namespace grimspire
