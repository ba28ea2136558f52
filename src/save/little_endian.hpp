// Little-endian fields of a slot image; every multi-byte field is read and written through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace grimspire {

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t offset);

void write_u16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value);
void write_u32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);

}  // namespace grimspire
