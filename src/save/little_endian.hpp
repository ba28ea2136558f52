// The numbers of a slot image, little-endian: every field of the layout that holds a number is
// read and written through these, as wide as the layout says it is.
#pragma once

#include <cstdint>
#include <span>

#include "save/save_image.hpp"

namespace grimspire {

// The unsigned number in `field`, at most 4 bytes wide.
std::uint32_t read_little_endian(std::span<const std::uint8_t> bytes, ByteRange field);

// Writes the low `field.size` bytes of `value` into `field`.
void write_little_endian(std::span<std::uint8_t> bytes, ByteRange field, std::uint32_t value);

}  // namespace grimspire
