/*
 * Lists the relics with their marks and descriptions, then waits for Enter.
 */
#include "pages.hpp"

namespace grimspire {

void show_relics_screen(Session& session) {
    const SlotRecord& r = current_record(session);
    write_slot_heading(session, "Relics", LONG_RULE);
    for (std::size_t k = 0; k < RELIC_TABLE.size(); ++k) {
        // Row k and owned byte k belong to the same relic; the printed numbers start at 1, so k =
        // 0 shows as "1.".
        write_formatted(session.console, "%d. %-11s [%c]\n   %>%~%s\n", static_cast<int>(k + 1),
                        RELIC_TABLE[k].name, mark_character(r.relics_owned[k] != 0),
                        RELIC_TABLE[k].description);
    }
    write_text(session.console, "\n");
    press_enter_to_return(session);
}

}  // namespace grimspire
