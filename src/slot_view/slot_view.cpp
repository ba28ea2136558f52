/*
 * Turns a decoded slot into the texts and tables it is shown by. The functions format the play
 * time, the name and the equipment, while the tables pair each field's key and label with a way to
 * read it from a slot. Compile-time checks tie the tables to the slot layout and to the enum
 * values that index them.
 */
#include "slot_view/slot_view.hpp"

#include "text/characters.hpp"
#include "text/format.hpp"

namespace grimspire {

// A slot holds one byte for each row of these tables; the two sides must agree.
static_assert(ITEM_COUNT_SIZE == ITEM_ROWS, "a count byte for every item id");
// Row 0 of the card table is None and has no owned byte, so the byte for row n is at index n - 1.
static_assert(CARDS_OWNED_COUNT == CARD_ROWS - 1, "an owned byte for every card but None");
static_assert(RELICS_OWNED_COUNT == RELIC_ROWS, "an owned byte for every relic");

// Signed divisions truncate toward zero, so a negative frame count shows negative fields.
std::string play_time_text(std::int32_t frames) {
    // Frames short of a whole second are dropped. For example, 3725 seconds give 01:02:05, and
    // 360000 give 100:00:00, since %02d sets a least width and cuts nothing off.
    const std::int32_t seconds = frames / FRAMES_PER_SECOND;
    return format_text("%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

std::string shown_name(const SlotRecord& record) {
    std::string shown;
    for (const char c : slot_name(record)) {
        // Where char is signed, a byte such as 0xE9 would be negative; as unsigned char it stays
        // 233, which append_utf8 writes as the two bytes 0xC3 0xA9.
        const auto character = static_cast<unsigned char>(c);
        if (is_control_character(character)) {
            shown.push_back('?');
        } else {
            append_utf8(shown, character);  // 0xA0..0xFF as the characters of those numbers
        }
    }
    return shown;
}

std::string shown_name_or_no_file(const SlotRecord& record) {
    return record.in_use ? shown_name(record) : std::string("no file");
}

ShownEquipment shown_equipment(const SlotRecord& record) {
    // The values fill ShownEquipment by position, so they must keep its member order, action card
    // first.
    return {shown_action_card(record.action_card), shown_attribute_card(record.attribute_card),
            shown_item(record.armor), shown_item(record.arm_1), shown_item(record.arm_2)};
}

// Lambdas without captures convert to the plain function pointer in NumberField, but only if their
// return type is exactly std::int32_t; hence the explicit conversion of the two hearts fields.
const std::array<NumberField, 7> NUMBER_FIELDS = {{
    {"level", "Level", slot_field::LEVEL, [](const SlotRecord& r) { return r.level; }},
    {"experience", "Experience", slot_field::EXPERIENCE,
     [](const SlotRecord& r) { return r.experience; }},
    {"hp", "HP", slot_field::HP, [](const SlotRecord& r) { return r.hp; }},
    {"mp", "MP", slot_field::MP, [](const SlotRecord& r) { return r.mp; }},
    {"hearts", "Hearts", slot_field::HEARTS,
     [](const SlotRecord& r) { return std::int32_t{r.hearts}; }},
    {"max_hearts", "Max hearts", slot_field::MAX_HEARTS,
     [](const SlotRecord& r) { return std::int32_t{r.max_hearts}; }},
    {"subweapon", "Subweapon", slot_field::SUBWEAPON,
     [](const SlotRecord& r) { return r.subweapon; }},
}};

// constexpr, though declared extern const in the header, so that the static_asserts below can read
// the entries while compiling.
constexpr std::array<StatSourceName, STAT_SOURCE_COUNT> STAT_SOURCE_NAMES = {{
    {StatSource::Base, "base", "Base"},
    {StatSource::Equip, "equip", "Equip"},
    {StatSource::DSS, "dss", "DSS"},
    {StatSource::Unnamed, "unknown", "????"},
}};

constexpr std::array<StatName, 4> STAT_NAMES = {{
    {Stat::STR, "STR"},
    {Stat::DEF, "DEF"},
    {Stat::INT, "INT"},
    {Stat::LCK, "LCK"},
}};

namespace {

// Whether entry i of `table` is for the value i, for each i: then a value finds its entry.
template <typename Entry, std::size_t N, typename Value>
constexpr bool in_order_of_values(const std::array<Entry, N>& table, Value Entry::*value) {
    for (std::size_t i = 0; i < N; ++i) {
        // With entries for the values 0, 2, 1 the check fails at i = 1, where the entry holds 2.
        if (table[i].*value != static_cast<Value>(i)) {
            return false;
        }
    }
    return true;
}

}  // namespace

static_assert(in_order_of_values(STAT_SOURCE_NAMES, &StatSourceName::source),
              "STAT_SOURCE_NAMES is in the order of StatSource");
static_assert(in_order_of_values(STAT_NAMES, &StatName::stat),
              "STAT_NAMES is in the order of Stat");

const StatSourceName& stat_source_name(StatSource source) {
    // The enum value is the index itself, which works because the assertion above fixes the order;
    // the argument must be one of the listed enumerators.
    return STAT_SOURCE_NAMES[static_cast<std::size_t>(source)];
}

const StatName& stat_name(Stat stat) {
    return STAT_NAMES[static_cast<std::size_t>(stat)];
}

// Each lambda returns the name as a std::string of its own, so it outlives the temporary that the
// shown_ function returned.
const std::array<EquipmentField, 5> EQUIPMENT_FIELDS = {{
    {"action_card", "Action Card", slot_field::ACTION_CARD, &SlotRecord::action_card,
     [](std::uint8_t stored) { return shown_action_card(stored).name; }},
    {"attribute_card", "Attribute Card", slot_field::ATTRIBUTE_CARD, &SlotRecord::attribute_card,
     [](std::uint8_t stored) { return shown_attribute_card(stored).name; }},
    {"armor", "Armor", slot_field::ARMOR, &SlotRecord::armor,
     [](std::uint8_t stored) { return shown_item(stored).name; }},
    {"arm_1", "Arm 1", slot_field::ARM_1, &SlotRecord::arm_1,
     [](std::uint8_t stored) { return shown_item(stored).name; }},
    {"arm_2", "Arm 2", slot_field::ARM_2, &SlotRecord::arm_2,
     [](std::uint8_t stored) { return shown_item(stored).name; }},
}};

}  // namespace grimspire
