/*
 * Prints the current slot's two cards and three worn items on one page and waits for Enter.
 * shown_equipment resolves the stored bytes to names and catalogue entries, and a single format
 * call lays them all out.
 */
#include "pages.hpp"
#include "slot_view/slot_view.hpp"

namespace grimspire {

void show_equipment_screen(Session& session) {
    // The binding goes by position, in the member order of ShownEquipment. Armor and the arms
    // share one type, so reordering them there would swap items on the page without a compile
    // error.
    const auto [action, attribute, armor, arm_1, arm_2] = shown_equipment(current_record(session));

    // The action card comes first on the page, though the slot stores the attribute card first.
    // Each item's lines go on under their "* ".
    write_slot_heading(session, "Current Equipment", LONG_RULE);
    // The arguments must follow the format exactly: two for each card, then seven for each item
    // (name, description, four stats, rarity), 25 in all. The %~, %> and %| marks take none.
    write_formatted(session.console,
                    "Action Card    = %s\n\"%~%s\"\n"
                    "Attribute Card = %s\n\"%~%s\"\n"
                    "Armor: %s\n"
                    "* %>%~%s\n"
                    "* %>STR: %+4d%|, DEF: %+4d%|, INT: %+4d%|, LCK: %+4d%|, Rarity: %d\n"
                    "Arm 1: %s\n"
                    "* %>%~%s\n"
                    "* %>STR: %+4d%|, DEF: %+4d%|, INT: %+4d%|, LCK: %+4d%|, Rarity: %d\n"
                    "Arm 2: %s\n"
                    "* %>%~%s\n"
                    "* %>STR: %+4d%|, DEF: %+4d%|, INT: %+4d%|, LCK: %+4d%|, Rarity: %d\n"
                    "\n",
                    action.name, action.description,                             //
                    attribute.name, attribute.description,                       //
                    armor.name, armor.entry.description,                         //
                    armor.entry.str, armor.entry.def, armor.entry.intelligence,  //
                    armor.entry.lck, armor.entry.rarity,                         //
                    arm_1.name, arm_1.entry.description,                         //
                    arm_1.entry.str, arm_1.entry.def, arm_1.entry.intelligence,  //
                    arm_1.entry.lck, arm_1.entry.rarity,                         //
                    arm_2.name, arm_2.entry.description,                         //
                    arm_2.entry.str, arm_2.entry.def, arm_2.entry.intelligence,  //
                    arm_2.entry.lck, arm_2.entry.rarity);
    press_enter_to_return(session);
}

}  // namespace grimspire
