/*
 * Builds whole save files in memory from hand-filled slot records. A slot starts in slot_in_use,
 * gets its fields one by one, and goes through with_correct_checksum last, unless a mismatch is
 * wanted. demo_slots places three such slots, and demo_later_save edits a copy of them into a
 * second state that can be compared with the first. Both end in save_file_bytes, which encodes the
 * slots behind the header.
 */
#include "demo_save.hpp"

#include <stdexcept>
#include <string_view>

namespace grimspire::demo {
namespace {

// Sets one source's line of the stat block, as the stats page shows it: STR, DEF, INT, LCK.
void set_stat_line(SlotRecord& slot, StatSource source,
                   const std::array<std::int16_t, 4>& str_def_int_lck) {
    // The enumerator's own value picks the array element, not the loop's position, so the four
    // values must be given in the enum's order and the enumerators must stay within 0 to 3.
    for (const Stat stat : {Stat::STR, Stat::DEF, Stat::INT, Stat::LCK}) {
        set_stat_value(slot, stat, source, str_def_int_lck[static_cast<std::size_t>(stat)]);
    }
}

SlotRecord rich_slot() {
    using enum StatSource;
    SlotRecord slot = slot_in_use();
    slot.name = name_of("MIRA");
    // Play time counts sixtieths of a second: 7 h 48 min 17 s is 28097 seconds, stored as 1685820.
    slot.play_time = 60 * (3600 * 7 + 60 * 48 + 17);  // 07:48:17
    slot.level = 42;
    slot.experience = 123456;
    slot.hp = 612;
    slot.mp = 240;
    slot.hearts = 87;
    slot.max_hearts = 150;
    slot.subweapon = 3;
    set_stat_line(slot, Base, {98, 77, 64, 31});
    // Each Equip line is the sum of the bonuses of the armor and both arms the slot wears:
    // Dark Armor -10/550/-10/-10, Gauntlet 15/0/0/0, Strength Armband 100/-25/-25/-25.
    set_stat_line(slot, Equip, {105, 525, -35, -35});
    set_stat_line(slot, DSS, {20, 0, 0, 0});
    slot.attribute_card = 1;  // Salamander
    slot.action_card = 1;     // Mercury
    slot.armor = 10;          // Dark Armor
    slot.arm_1 = 35;          // Gauntlet
    slot.arm_2 = 30;          // Strength Armband
    for (std::size_t card : {0u, 1u, 3u, 9u, 10u, 11u, 14u, 19u}) {
        slot.cards_owned[card] = 1;
    }
    slot.item_counts[1] = 1;
    // Indices 10, 30 and 35 are the numbers set in armor, arm_2 and arm_1 above.
    slot.item_counts[10] = 1;
    slot.item_counts[30] = 1;
    slot.item_counts[35] = 2;
    slot.item_counts[41] = 9;
    slot.item_counts[42] = 12;
    slot.item_counts[51] = 100;
    slot.relics_owned = {1, 1, 1, 0, 1, 0, 0, 0};
    // Has to follow the last field change, since the checksum is taken from the encoded record.
    return with_correct_checksum(slot);
}

SlotRecord early_game_slot() {
    using enum StatSource;
    SlotRecord slot = slot_in_use();
    slot.name = name_of("TOBIAS");
    slot.play_time = 60 * 60 * 42;  // 00:42:00
    slot.level = 3;
    slot.experience = 410;
    slot.hp = 120;
    slot.mp = 40;
    slot.hearts = 12;
    slot.max_hearts = 30;
    set_stat_line(slot, Base, {12, 10, 8, 6});
    slot.armor = 1;  // Leather Armor 0/30/0/0; both arms empty
    set_stat_line(slot, Equip, {0, 30, 0, 0});
    slot.item_counts[1] = 1;
    slot.item_counts[41] = 2;
    slot.relics_owned[0] = 1;
    return with_correct_checksum(slot);
}

// A slot edited by hand to the top: its stored checksum no longer matches its bytes.
SlotRecord edited_slot() {
    using enum StatSource;
    SlotRecord slot = slot_in_use();
    slot.name = name_of("QUILL");
    slot.play_time = 60 * 60 * 60 * 101;  // 101:00:00
    slot.level = 99;
    slot.experience = 9999999;
    slot.hp = 9999;
    slot.mp = 9999;
    slot.hearts = 999;
    slot.max_hearts = 999;
    set_stat_line(slot, Base, {230, 181, 150, 73});
    // Shining Armor 10/500/10/10 and Double Grips 75/75/75/75 on each arm.
    set_stat_line(slot, Equip, {160, 650, 160, 160});
    slot.attribute_card = 10;  // Black Dog
    slot.action_card = 10;     // Pluto
    slot.armor = 11;           // Shining Armor
    slot.arm_1 = 23;           // Double Grips
    slot.arm_2 = 23;
    slot.cards_owned.fill(1);
    slot.item_counts.fill(255);
    slot.relics_owned.fill(1);
    // Returned without with_correct_checksum, which would replace this value and lose the
    // mismatch.
    slot.stored_checksum = 0x00;
    return slot;
}

}  // namespace

// Slots 2 and 3 stay nullopt, so the save has a gap between used slots.
std::array<std::optional<SlotRecord>, SLOT_COUNT> demo_slots() {
    std::array<std::optional<SlotRecord>, SLOT_COUNT> slots;
    slots[0] = rich_slot();
    slots[1] = early_game_slot();
    slots[4] = edited_slot();
    return slots;
}

// Against demo_slots, slot 0 is changed, slot 1 emptied, slot 2 newly filled and slot 4 left
// alone, and one header byte is set.
SaveRecords demo_later_save() {
    SaveRecords save;
    save.slots = demo_slots();
    // A reference into the optional, so the edits land in save itself; demo_slots always fills
    // slot 0.
    SlotRecord& mira = *save.slots[0];
    mira.level = 43;
    mira.experience = 125000;
    // Five more minutes: 07:48:17 becomes 07:53:17.
    mira.play_time += 60 * 60 * 5;
    mira.item_counts[41] = 8;  // Potion
    mira.cards_owned[2] = 1;   // Mandragora
    mira.relics_owned[3] = 1;  // Kick Boots
    mira.armor = 11;           // Shining Armor
    mira.raw[20] = 0x2A;
    // The copied record still carries the checksum of its earlier contents, so it is computed
    // again after the last edit.
    mira = with_correct_checksum(mira);
    save.slots[1] = std::nullopt;
    SlotRecord wren = slot_in_use();
    wren.name = name_of("WREN");
    wren.level = 1;
    save.slots[2] = with_correct_checksum(wren);
    save.header[3] = 0x01;
    return save;
}

SlotRecord slot_in_use() {
    SlotRecord slot;
    slot.in_use = true;
    return slot;
}

// Exactly NAME_LENGTH letters still fit; one more throws. The array starts zeroed and copy adds no
// terminator, so the extra last element remains the closing zero.
std::array<char, NAME_LENGTH + 1> name_of(std::string_view letters) {
    if (letters.size() > NAME_LENGTH) {
        throw std::invalid_argument("a slot name holds at most 8 characters");
    }
    std::array<char, NAME_LENGTH + 1> name{};
    letters.copy(name.data(), NAME_LENGTH);
    return name;
}

// Keeps the raw bytes and the decoded name in step. The checksum is not touched: a caller that
// wants it to match must call with_correct_checksum afterwards.
void set_stored_name(SlotRecord& slot, const std::array<std::uint8_t, NAME_LENGTH>& bytes) {
    for (std::size_t i = 0; i < NAME_LENGTH; ++i) {
        slot.raw[slot_field::NAME.offset + i] = bytes[i];
        slot.name[i] = name_character(bytes[i]);
    }
}

// Works on its own copy, so the caller's record is unchanged and the result must be used.
SlotRecord with_correct_checksum(SlotRecord slot) {
    slot.stored_checksum = slot_checksum(encode_slot(slot));
    return slot;
}

std::vector<std::uint8_t> demo_save_bytes() {
    return save_file_bytes(demo_slots());
}

std::vector<std::uint8_t> demo_later_save_bytes() {
    return save_file_bytes(demo_later_save());
}

std::vector<std::uint8_t> save_file_bytes(
    const std::array<std::optional<SlotRecord>, SLOT_COUNT>& slots) {
    return save_file_bytes(SaveRecords{.header = {}, .slots = slots});
}

std::vector<std::uint8_t> save_file_bytes(const SaveRecords& save) {
    std::vector<std::uint8_t> file(save.header.begin(), save.header.end());
    for (const auto& slot : save.slots) {
        // An empty slot still takes up a full image, which keeps every later slot at its fixed
        // place in the file.
        const SlotImage image = slot ? encode_slot(*slot) : SlotImage{};
        file.insert(file.end(), image.begin(), image.end());
    }
    return file;
}

}  // namespace grimspire::demo
