#include "save/save_image.hpp"

namespace grimspire {

std::uint8_t slot_checksum(std::span<const std::uint8_t, SLOT_SIZE> raw) {
    // Every byte is added and the checksum byte taken out again: one plain loop over the slot,
    // which the compiler turns into a few vector additions.
    unsigned sum = 0;
    for (const std::uint8_t byte : raw) {
        sum += byte;
    }
    sum -= raw[slot_field::CHECKSUM.offset];
    return static_cast<std::uint8_t>(sum & 0xFFu);
}

}  // namespace grimspire
