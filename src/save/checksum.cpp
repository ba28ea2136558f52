#include "save/save_image.hpp"

namespace grimspire {

std::uint8_t slot_checksum(std::span<const std::uint8_t, SLOT_SIZE> raw) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i != slot_offset::CHECKSUM) {
            sum += raw[i];
        }
    }
    return static_cast<std::uint8_t>(sum & 0xFFu);
}

}  // namespace grimspire
