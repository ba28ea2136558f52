// The loader's decoding run backwards, so the demo save and the tests are written from records.
#include <algorithm>

#include "little_endian.hpp"
#include "save/save_image.hpp"

namespace grimspire {
namespace {

// Fields are held signed and stored unsigned; the conversion is two's complement.
std::uint32_t unsigned_32(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}
std::uint16_t unsigned_16(std::int16_t value) {
    return static_cast<std::uint16_t>(value);
}

}  // namespace

SlotImage encode_slot(const SlotRecord& record) {
    SlotImage image = record.raw;
    const std::span<std::uint8_t> bytes(image);

    image[slot_offset::IN_USE] = record.in_use ? SLOT_IN_USE_MARK : record.raw[slot_offset::IN_USE];
    for (std::size_t i = 0; i < NAME_LENGTH; ++i) {
        const auto character = static_cast<std::uint8_t>(record.name[i]);
        std::uint8_t& byte = image[slot_offset::NAME + i];
        // Two bytes decode to a zero character, 0 and 0xC0: the raw image's one is kept, so that
        // an image decoded and encoded again comes out as it was.
        const bool raw_is_zero = static_cast<std::uint8_t>(byte + NAME_BIAS) == 0 || byte == 0;
        if (character != 0 || !raw_is_zero) {
            byte = character == 0 ? 0 : static_cast<std::uint8_t>(character - NAME_BIAS);
        }
    }
    image[slot_offset::CHECKSUM] = record.stored_checksum;
    write_u32(bytes, slot_offset::PLAY_TIME, unsigned_32(record.play_time));
    write_u32(bytes, slot_offset::HP, unsigned_32(record.hp));
    write_u32(bytes, slot_offset::MP, unsigned_32(record.mp));
    write_u16(bytes, slot_offset::HEARTS, unsigned_16(record.hearts));
    write_u16(bytes, slot_offset::MAX_HEARTS, unsigned_16(record.max_hearts));
    write_u32(bytes, slot_offset::SUBWEAPON, unsigned_32(record.subweapon));
    for (std::size_t i = 0; i < STAT_BLOCK_SIZE; ++i) {
        write_u16(bytes, slot_offset::STAT_BLOCK + 2 * i, unsigned_16(record.stat_block[i]));
    }
    write_u32(bytes, slot_offset::LEVEL, unsigned_32(record.level));
    write_u32(bytes, slot_offset::EXPERIENCE, unsigned_32(record.experience));
    image[slot_offset::ATTRIBUTE_CARD] = record.attribute_card;
    image[slot_offset::ACTION_CARD] = record.action_card;
    image[slot_offset::ARMOR] = record.armor;
    image[slot_offset::ARM_1] = record.arm_1;
    image[slot_offset::ARM_2] = record.arm_2;
    std::copy(record.cards_owned.begin(), record.cards_owned.end(),
              bytes.begin() + slot_offset::CARDS_OWNED);
    std::copy(record.item_counts.begin(), record.item_counts.end(),
              bytes.begin() + slot_offset::ITEM_COUNTS);
    std::copy(record.relics_owned.begin(), record.relics_owned.end(),
              bytes.begin() + slot_offset::RELICS_OWNED);
    return image;
}

}  // namespace grimspire
