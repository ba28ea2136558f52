// The loader's decoding run backwards, so the demo save and the tests are written from records.
#include <algorithm>
#include <array>
#include <span>
#include <type_traits>

#include "little_endian.hpp"
#include "save/save_image.hpp"

namespace grimspire {
namespace {

// Numbers are held as the record's type and stored unsigned, two's complement where the type is
// signed, in as many bytes as the field has.
template <typename Number>
void encode(std::span<std::uint8_t> bytes, ByteRange field, Number value) {
    write_little_endian(
        bytes, field, static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Number>>(value)));
}

template <std::size_t N>
void copy_bytes(const std::array<std::uint8_t, N>& entries, std::span<std::uint8_t> bytes,
                ByteRange field) {
    std::copy_n(entries.begin(), N, bytes.subspan(field.offset, field.size).begin());
}

}  // namespace

SlotImage encode_slot(const SlotRecord& record) {
    SlotImage image = record.raw;
    const std::span<std::uint8_t> bytes(image);

    if (record.in_use) {
        bytes[slot_field::IN_USE.offset] = SLOT_IN_USE_MARK;
    }
    for (std::size_t i = 0; i < NAME_LENGTH; ++i) {
        const auto character = static_cast<std::uint8_t>(record.name[i]);
        std::uint8_t& byte = bytes[slot_field::NAME.offset + i];
        // Two bytes decode to a zero character, 0 and 0xC0: the raw image's one is kept, so that
        // an image decoded and encoded again comes out as it was.
        const bool raw_is_zero = static_cast<std::uint8_t>(byte + NAME_BIAS) == 0 || byte == 0;
        if (character != 0 || !raw_is_zero) {
            byte = character == 0 ? 0 : static_cast<std::uint8_t>(character - NAME_BIAS);
        }
    }
    encode(bytes, slot_field::CHECKSUM, record.stored_checksum);
    encode(bytes, slot_field::PLAY_TIME, record.play_time);
    encode(bytes, slot_field::HP, record.hp);
    encode(bytes, slot_field::MP, record.mp);
    encode(bytes, slot_field::HEARTS, record.hearts);
    encode(bytes, slot_field::MAX_HEARTS, record.max_hearts);
    encode(bytes, slot_field::SUBWEAPON, record.subweapon);
    for (std::size_t i = 0; i < STAT_BLOCK_SIZE; ++i) {
        encode(bytes, slot_field::element(slot_field::STAT_BLOCK, STAT_BLOCK_SIZE, i),
               record.stat_block[i]);
    }
    encode(bytes, slot_field::LEVEL, record.level);
    encode(bytes, slot_field::EXPERIENCE, record.experience);
    encode(bytes, slot_field::ATTRIBUTE_CARD, record.attribute_card);
    encode(bytes, slot_field::ACTION_CARD, record.action_card);
    encode(bytes, slot_field::ARMOR, record.armor);
    encode(bytes, slot_field::ARM_1, record.arm_1);
    encode(bytes, slot_field::ARM_2, record.arm_2);
    copy_bytes(record.cards_owned, bytes, slot_field::CARDS_OWNED);
    copy_bytes(record.item_counts, bytes, slot_field::ITEM_COUNTS);
    copy_bytes(record.relics_owned, bytes, slot_field::RELICS_OWNED);
    return image;
}

}  // namespace grimspire
