#include "save/save_image.hpp"

namespace grimspire {

std::uint8_t slot_checksum(std::span<const std::uint8_t, SLOT_SIZE> raw) {
    // Every byte is added and the checksum byte taken out again: one plain loop over the slot.
    // The sum is kept in a byte, modulo 256 at every step, so that the compiler adds sixteen
    // bytes at a time without widening them first; the checksum of every save a batch reads is
    // counted (doc/performance.md).
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : raw) {
        sum = static_cast<std::uint8_t>(sum + byte);
    }
    return static_cast<std::uint8_t>(sum - raw[slot_field::CHECKSUM.offset]);
}

}  // namespace grimspire
