#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "little_endian.hpp"
#include "save/save_image.hpp"

namespace grimspire {
namespace {

LoadFailure short_read_failure(std::size_t slot, std::size_t arrived) {
    return {"Error: read " + std::to_string(arrived) + " of " + std::to_string(SLOT_SIZE) +
                " bytes for file " + std::to_string(slot) + "\n",
            slot_start(slot) + arrived, 0, false};
}

// A number as the record holds it: the field's bytes as an unsigned number of the record's width,
// two's complement where the record's type is signed.
template <typename Number>
Number decoded(std::span<const std::uint8_t> raw, ByteRange field) {
    return static_cast<Number>(
        static_cast<std::make_unsigned_t<Number>>(read_little_endian(raw, field)));
}

// The record keeps one entry for each byte of these fields.
static_assert(slot_field::CARDS_OWNED.size == CARDS_OWNED_COUNT);
static_assert(slot_field::ITEM_COUNTS.size == ITEM_COUNT_SIZE);
static_assert(slot_field::RELICS_OWNED.size == RELICS_OWNED_COUNT);

// The bytes of a field of one byte per entry, as they are stored.
template <std::size_t N>
void copy_bytes(std::span<const std::uint8_t> raw, ByteRange field,
                std::array<std::uint8_t, N>& entries) {
    std::copy_n(raw.subspan(field.offset, field.size).begin(), N, entries.begin());
}

}  // namespace

void decode_slot(SlotRecord& record) {
    const std::span<const std::uint8_t> raw(record.raw);

    for (std::size_t i = 0; i < NAME_LENGTH; ++i) {
        record.name[i] = name_character(raw[slot_field::NAME.offset + i]);
    }
    record.name[NAME_LENGTH] = '\0';

    record.stored_checksum = decoded<std::uint8_t>(raw, slot_field::CHECKSUM);
    record.play_time = decoded<std::int32_t>(raw, slot_field::PLAY_TIME);
    record.hp = decoded<std::int32_t>(raw, slot_field::HP);
    record.mp = decoded<std::int32_t>(raw, slot_field::MP);
    record.hearts = decoded<std::int16_t>(raw, slot_field::HEARTS);
    record.max_hearts = decoded<std::int16_t>(raw, slot_field::MAX_HEARTS);
    record.subweapon = decoded<std::int32_t>(raw, slot_field::SUBWEAPON);
    for (std::size_t i = 0; i < STAT_BLOCK_SIZE; ++i) {
        record.stat_block[i] = decoded<std::int16_t>(
            raw, slot_field::element(slot_field::STAT_BLOCK, STAT_BLOCK_SIZE, i));
    }
    record.level = decoded<std::int32_t>(raw, slot_field::LEVEL);
    record.experience = decoded<std::int32_t>(raw, slot_field::EXPERIENCE);

    record.attribute_card = decoded<std::uint8_t>(raw, slot_field::ATTRIBUTE_CARD);
    record.action_card = decoded<std::uint8_t>(raw, slot_field::ACTION_CARD);
    record.armor = decoded<std::uint8_t>(raw, slot_field::ARMOR);
    record.arm_1 = decoded<std::uint8_t>(raw, slot_field::ARM_1);
    record.arm_2 = decoded<std::uint8_t>(raw, slot_field::ARM_2);

    copy_bytes(raw, slot_field::CARDS_OWNED, record.cards_owned);
    copy_bytes(raw, slot_field::ITEM_COUNTS, record.item_counts);
    copy_bytes(raw, slot_field::RELICS_OWNED, record.relics_owned);
}

LoadFailure short_file_failure(std::uint64_t length) {
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
        const std::uint64_t end = slot_start(slot) + SLOT_SIZE;
        if (length < end) {
            const std::uint64_t start = slot_start(slot);
            LoadFailure failure = short_read_failure(
                slot, length > start ? static_cast<std::size_t>(length - start) : 0);
            failure.length_seen = length;
            return failure;
        }
    }
    return {"", length, 0, false};  // not short: nothing fails
}

LoadFailure seek_failure(int error_number) {
    return {"Error: couldn't seek to position for savefile 0\n", slot_start(0), error_number, true};
}

namespace {

// Empties every decoded field of `record` and keeps its raw image, which the read has just
// written. Each field after the image starts as zero (false, no character), so they are cleared
// as the bytes they are, without clearing the image too.
void clear_decoded(SlotRecord& record) {
    static_assert(offsetof(SlotRecord, raw) == 0 && std::is_trivially_copyable_v<SlotRecord>);
    unsigned char* const decoded = reinterpret_cast<unsigned char*>(&record) + sizeof record.raw;
    std::memset(decoded, 0, sizeof record - sizeof record.raw);
}

// The image as a failed read leaves it: the bytes that arrived, zeros after them, and no slot in
// use.
void keep_arrived(std::span<std::uint8_t> header, SaveImage& image, std::size_t arrived) {
    const auto keep = [&arrived](std::span<std::uint8_t> piece) {
        const std::size_t kept = std::min(arrived, piece.size());
        std::fill(piece.begin() + static_cast<std::ptrdiff_t>(kept), piece.end(), 0);
        arrived -= kept;
    };
    keep(header);
    for (SlotRecord& record : image.slots) {
        keep(record.raw);
        clear_decoded(record);
    }
}

// Reads `header` (the whole header, or nothing) and the slots after it in one read, from where
// the header starts, and decodes the slots in use. Nothing is cleared before that the read
// writes over: the image is the size of the save, and each save of a list is read into the same.
void read_save(SaveFile& file, std::span<std::uint8_t> header, SaveImage& image) {
    image.current_slot = 0;
    // A file known to be short is not read at all: it fails as reading it would.
    if (const auto size = file.size(); size && *size < SAVE_FILE_SIZE) {
        keep_arrived(header, image, 0);
        throw short_file_failure(*size);
    }
    // The slots lie end to end after the header, so one positioning and one read take them all.
    if (!file.seek(slot_start(0) - header.size())) {
        keep_arrived(header, image, 0);
        throw seek_failure(file.last_error());
    }
    std::array<std::span<std::uint8_t>, SLOT_COUNT + 1> pieces;
    pieces[0] = header;
    for (std::size_t i = 0; i < SLOT_COUNT; ++i) {
        pieces[i + 1] = image.slots[i].raw;
    }
    const std::size_t arrived = file.read(pieces);
    if (arrived != header.size() + SLOT_COUNT * SLOT_SIZE) {
        keep_arrived(header, image, arrived);
        const std::size_t slot_bytes = arrived > header.size() ? arrived - header.size() : 0;
        LoadFailure failure = short_read_failure(slot_bytes / SLOT_SIZE, slot_bytes % SLOT_SIZE);
        failure.error_number = file.last_error();
        // The size said the slots were all there: the file was cut short after it was opened.
        if (const auto size = file.size(); size && failure.error_number == 0) {
            failure.changed_while_read = true;
            failure.length_seen = *size;
        }
        throw failure;
    }
    for (SlotRecord& record : image.slots) {
        // decode_slot writes every decoded field of a slot in use.
        if (record.raw[slot_field::IN_USE.offset] == SLOT_IN_USE_MARK) {
            record.in_use = true;
            decode_slot(record);
        } else {
            clear_decoded(record);
        }
    }
}

}  // namespace

void load_save_image(SaveFile& file, SaveImage& image) {
    read_save(file, {}, image);
}

void load_save_area(SaveFile& file, SaveArea& area) {
    read_save(file, area.header, area.image);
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
