/*
 * Prints one page with the current slot's equipped cards, armor and two arms, then waits for
 * enter. The values come ready to show from shown_equipment; this code only sets their order and
 * layout. Bonuses are printed with their sign in at least four columns, so 5 appears as "  +5" and
 * 0 as "  +0".
 */
#include "console/screens.hpp"

namespace grimspire {

void show_equipment_screen(Session& session) {
    const SlotRecord& r = current_record(session);
    // Names are bound by position, so their order must follow that of the members shown_equipment
    // returns. They refer to one object held until the function ends, which keeps the c_str()
    // pointers below valid while the page is written.
    const auto [action, attribute, armor, arm_1, arm_2] = shown_equipment(r);

    // The action card comes first on the page, though the slot stores the attribute card first.
    write_formatted(session.console,
                    "\nFile %d: %s - Current Equipment\n"
                    "------------------------------------------------------------\n"
                    "Action Card    = %s\n\"%s\"\n"
                    "Attribute Card = %s\n\"%s\"\n"
                    "Armor: %s\n* %s\n* STR: %+4d, DEF: %+4d, INT: %+4d, LCK: %+4d, Rarity: %d\n"
                    "Arm 1: %s\n* %s\n* STR: %+4d, DEF: %+4d, INT: %+4d, LCK: %+4d, Rarity: %d\n"
                    "Arm 2: %s\n* %s\n* STR: %+4d, DEF: %+4d, INT: %+4d, LCK: %+4d, Rarity: %d\n"
                    "\n",
                    current_slot_number(session), shown_name(r).c_str(),         //
                    action.name.c_str(), action.description.data(),              //
                    attribute.name.c_str(), attribute.description.data(),        //
                    armor.name.c_str(), armor.entry.description.data(),          //
                    armor.entry.str, armor.entry.def, armor.entry.intelligence,  //
                    armor.entry.lck, armor.entry.rarity,                         //
                    arm_1.name.c_str(), arm_1.entry.description.data(),          //
                    arm_1.entry.str, arm_1.entry.def, arm_1.entry.intelligence,  //
                    arm_1.entry.lck, arm_1.entry.rarity,                         //
                    arm_2.name.c_str(), arm_2.entry.description.data(),          //
                    arm_2.entry.str, arm_2.entry.def, arm_2.entry.intelligence,  //
                    arm_2.entry.lck, arm_2.entry.rarity);
    press_enter_to_return(session);
}

}  // namespace grimspire
