// A slot as the program shows it, wherever it shows it: texts that the screens, the JSON dump and
// the comparison of two saves derive from a decoded slot, and the fields they show it by.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "save/save_image.hpp"

namespace grimspire {

// The play time as the stats page shows it, "HH:MM:SS" with as many hour digits as it takes.
std::string play_time_text(std::int32_t frames);

// The slot's name made safe for a terminal: each control character is shown as '?', the values
// 0xA0 to 0xFF as the characters of those numbers, in UTF-8.
std::string shown_name(const SlotRecord& record);
// The slot's shown name if it is in use, else "no file": how a list of the files names each one.
std::string shown_name_or_no_file(const SlotRecord& record);

// What the slot wears, as the equipment page names it.
struct ShownEquipment {
    ShownCard action;
    ShownCard attribute;
    ShownItem armor;
    ShownItem arm_1;
    ShownItem arm_2;
};
ShownEquipment shown_equipment(const SlotRecord& record);

// The fields of a slot in use that hold one number each, in the dump's order: the dump's key, the
// comparison's name for it, the bytes it is decoded from, and its value.
struct NumberField {
    std::string_view key;
    std::string_view label;
    ByteRange bytes;
    std::int32_t (*value)(const SlotRecord&);
};
extern const std::array<NumberField, 7> NUMBER_FIELDS;

// The stat block's sources and stats, in the stats page's order, which is the order of their
// values: the dump's key and the page's name for each.
struct StatSourceName {
    StatSource source;
    std::string_view key;
    std::string_view label;
};
extern const std::array<StatSourceName, STAT_SOURCE_COUNT> STAT_SOURCE_NAMES;
struct StatName {
    Stat stat;
    std::string_view key;  // also the page's name
};
extern const std::array<StatName, 4> STAT_NAMES;
// Returns the names of `source` or of `stat`: their entries of the tables above.
const StatSourceName& stat_source_name(StatSource source);
const StatName& stat_name(Stat stat);

// The five places of the equipment, in the equipment page's order (the slot stores the attribute
// card first): the dump's key, the page's name, the place's byte, and the name the page shows
// for a byte stored there, as shown_equipment gives it.
struct EquipmentField {
    std::string_view key;
    std::string_view label;
    ByteRange bytes;
    std::uint8_t SlotRecord::*stored;
    std::string (*shown)(std::uint8_t stored);
};
extern const std::array<EquipmentField, 5> EQUIPMENT_FIELDS;

}  // namespace grimspire
