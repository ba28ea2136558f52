// A slot as the program shows it, wherever it shows it: texts that the screens and the JSON dump
// both derive from a decoded slot.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/catalogue.hpp"
#include "save/save_image.hpp"

namespace grimspire {

// The play time as the stats page shows it, "HH:MM:SS" with as many hour digits as it takes.
std::string play_time_text(std::int32_t frames);

// What the slot wears, as the equipment page names it.
struct ShownEquipment {
    ShownCard action;
    ShownCard attribute;
    ShownItem armor;
    ShownItem arm_1;
    ShownItem arm_2;
};
ShownEquipment shown_equipment(const SlotRecord& record);

}  // namespace grimspire
