// Little-endian field reads from a slot image; every multi-byte field goes through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace grimspire {

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace grimspire
