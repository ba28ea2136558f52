#include <algorithm>
#include <string>
#include <utility>

#include "little_endian.hpp"
#include "save/save_image.hpp"

namespace grimspire {
namespace {

constexpr std::array<std::size_t, SLOT_COUNT> SLOT_OFFSETS = [] {
    std::array<std::size_t, SLOT_COUNT> offsets{};
    for (std::size_t i = 0; i < SLOT_COUNT; ++i) {
        offsets[i] = SLOT_BASE_OFFSET + SLOT_SIZE * i;
    }
    return offsets;
}();

LoadFailure short_read_failure(std::size_t slot, std::size_t arrived) {
    return {"Error: read " + std::to_string(arrived) + " of " + std::to_string(SLOT_SIZE) +
                " bytes for file " + std::to_string(slot) + "\n",
            SLOT_OFFSETS[slot] + arrived, 0, false};
}

// The block holds the stats one after another, the four sources of each in turn.
constexpr std::size_t STAT_SOURCES = 4;
std::size_t stat_index(Stat stat, StatSource source) {
    return static_cast<std::size_t>(stat) * STAT_SOURCES + static_cast<std::size_t>(source);
}

// Fixed-width fields are stored unsigned and shown signed; the conversion is two's complement.
std::int32_t signed_32(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}
std::int16_t signed_16(std::uint16_t value) {
    return static_cast<std::int16_t>(value);
}

}  // namespace

void decode_slot(SlotRecord& record) {
    const std::span<const std::uint8_t> raw(record.raw);

    for (std::size_t i = 0; i < NAME_LENGTH; ++i) {
        record.name[i] = name_character(raw[slot_offset::NAME + i]);
    }
    record.name[NAME_LENGTH] = '\0';

    record.stored_checksum = raw[slot_offset::CHECKSUM];
    record.play_time = signed_32(read_u32(raw, slot_offset::PLAY_TIME));
    record.hp = signed_32(read_u32(raw, slot_offset::HP));
    record.mp = signed_32(read_u32(raw, slot_offset::MP));
    record.hearts = signed_16(read_u16(raw, slot_offset::HEARTS));
    record.max_hearts = signed_16(read_u16(raw, slot_offset::MAX_HEARTS));
    record.subweapon = signed_32(read_u32(raw, slot_offset::SUBWEAPON));
    for (std::size_t i = 0; i < STAT_BLOCK_SIZE; ++i) {
        record.stat_block[i] = signed_16(read_u16(raw, slot_offset::STAT_BLOCK + 2 * i));
    }
    record.level = signed_32(read_u32(raw, slot_offset::LEVEL));
    record.experience = signed_32(read_u32(raw, slot_offset::EXPERIENCE));

    record.attribute_card = raw[slot_offset::ATTRIBUTE_CARD];
    record.action_card = raw[slot_offset::ACTION_CARD];
    record.armor = raw[slot_offset::ARMOR];
    record.arm_1 = raw[slot_offset::ARM_1];
    record.arm_2 = raw[slot_offset::ARM_2];

    for (std::size_t i = 0; i < CARDS_OWNED_COUNT; ++i) {
        record.cards_owned[i] = raw[slot_offset::CARDS_OWNED + i];
    }
    for (std::size_t i = 0; i < ITEM_COUNT_SIZE; ++i) {
        record.item_counts[i] = raw[slot_offset::ITEM_COUNTS + i];
    }
    for (std::size_t i = 0; i < RELICS_OWNED_COUNT; ++i) {
        record.relics_owned[i] = raw[slot_offset::RELICS_OWNED + i];
    }
}

LoadFailure short_file_failure(std::uint64_t length) {
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
        const std::uint64_t end = SLOT_OFFSETS[slot] + SLOT_SIZE;
        if (length < end) {
            const std::uint64_t start = SLOT_OFFSETS[slot];
            LoadFailure failure = short_read_failure(
                slot, length > start ? static_cast<std::size_t>(length - start) : 0);
            failure.length_seen = length;
            return failure;
        }
    }
    return {"", length, 0, false};  // not short: nothing fails
}

LoadFailure seek_failure(int error_number) {
    return {"Error: couldn't seek to position for savefile 0\n", SLOT_OFFSETS[0], error_number,
            true};
}

void load_save_image(SaveFile& file, SaveImage& image) {
    image = SaveImage{};
    // A file known to be short is not read at all: it fails as reading it would.
    if (const auto size = file.size(); size && *size < SAVE_FILE_SIZE) {
        throw short_file_failure(*size);
    }
    // The slots lie end to end after the header, so one positioning and one read take them all.
    if (!file.seek(SLOT_OFFSETS[0])) {
        throw seek_failure(file.last_error());
    }
    std::array<std::span<std::uint8_t>, SLOT_COUNT> pieces;
    for (std::size_t i = 0; i < SLOT_COUNT; ++i) {
        pieces[i] = image.slots[i].raw;
    }
    const std::size_t arrived = file.read(pieces);
    if (arrived != SLOT_COUNT * SLOT_SIZE) {
        LoadFailure failure = short_read_failure(arrived / SLOT_SIZE, arrived % SLOT_SIZE);
        failure.error_number = file.last_error();
        // The size said the slots were all there: the file was cut short after it was opened.
        if (const auto size = file.size(); size && failure.error_number == 0) {
            failure.changed_while_read = true;
            failure.length_seen = *size;
        }
        throw failure;
    }
    for (SlotRecord& record : image.slots) {
        if (record.raw[slot_offset::IN_USE] == SLOT_IN_USE_MARK) {
            record.in_use = true;
            decode_slot(record);
        }
    }
}

std::string slot_name(const SlotRecord& record) {
    return {record.name.begin(), std::find(record.name.begin(), record.name.end(), '\0')};
}

std::int16_t stat_value(const SlotRecord& record, Stat stat, StatSource source) {
    return record.stat_block[stat_index(stat, source)];
}

void set_stat_value(SlotRecord& record, Stat stat, StatSource source, std::int16_t value) {
    record.stat_block[stat_index(stat, source)] = value;
}

char name_character(std::uint8_t stored) {
    return stored == 0 ? '\0' : static_cast<char>(static_cast<std::uint8_t>(stored + NAME_BIAS));
}

}  // namespace grimspire
