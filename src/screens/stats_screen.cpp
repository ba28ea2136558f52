/*
 * Prints the current slot's progress and its stat block on one page, then waits for Enter. The
 * progress values come straight from the decoded slot, except the play time, which play_time_text
 * formats; the stat block is read through stat_value.
 */
#include "pages.hpp"
#include "slot_view/slot_view.hpp"

namespace grimspire {

void show_stats_screen(Session& session) {
    const SlotRecord& r = current_record(session);
    // Shortens the sixteen lookups below; the int return type is what the %4d conversions take.
    const auto stat = [&r](Stat s, StatSource source) -> int { return stat_value(r, s, source); };
    using enum Stat;
    using enum StatSource;
    write_slot_heading(session, "Stats", LONG_RULE);
    // Eight arguments fill the lines down to Subweapon, then each stat row takes four from one
    // source, so a new row needs its four arguments at the matching place.
    write_formatted(session.console,
                    "Elapsed time: %s\n"
                    "LV: %d%|  EXP: %d\n"
                    "HP: %d%|  MP: %d%|  Hearts: %d/%d%|  Subweapon: %d\n"
                    "\n"
                    "Base Stats:  %>STR = %4d%|, DEF = %4d%|, INT = %4d%|, LCK = %4d\n"
                    "Equip Stats: %>STR = %4d%|, DEF = %4d%|, INT = %4d%|, LCK = %4d\n"
                    "DSS Stats:   %>STR = %4d%|, DEF = %4d%|, INT = %4d%|, LCK = %4d\n"
                    "???? Stats:  %>STR = %4d%|, DEF = %4d%|, INT = %4d%|, LCK = %4d\n"
                    "\n",
                    play_time_text(r.play_time), r.level, r.experience, r.hp, r.mp, r.hearts,
                    r.max_hearts, r.subweapon,                                               //
                    stat(STR, Base), stat(DEF, Base), stat(INT, Base), stat(LCK, Base),      //
                    stat(STR, Equip), stat(DEF, Equip), stat(INT, Equip), stat(LCK, Equip),  //
                    stat(STR, DSS), stat(DEF, DSS), stat(INT, DSS), stat(LCK, DSS),          //
                    stat(STR, Unnamed), stat(DEF, Unnamed), stat(INT, Unnamed), stat(LCK, Unnamed));
    press_enter_to_return(session);
}

}  // namespace grimspire
