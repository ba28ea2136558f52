/*
 * Prints the whole relic table for the current slot, owned or not, with a mark taken from the
 * slot's flag at the same index, then waits for Enter.
 */
#include "console/screens.hpp"

namespace grimspire {

void show_relics_screen(Session& session) {
    const SlotRecord& r = current_record(session);
    write_formatted(session.console,
                    "\nFile %d: %s - Relics\n"
                    "------------------------------------------------------------\n",
                    current_slot_number(session), shown_name(r).c_str());
    for (std::size_t k = 0; k < RELIC_TABLE.size(); ++k) {
        // A %s placeholder accepts only a C string, hence the copies for c_str().
        const std::string name(RELIC_TABLE[k].name);
        const std::string description(RELIC_TABLE[k].description);
        write_formatted(session.console, "%d. %-11s [%c]\n   %s\n", static_cast<int>(k + 1),
                        name.c_str(), mark_character(r.relics_owned[k] != 0), description.c_str());
    }
    write_text(session.console, "\n");
    press_enter_to_return(session);
}

}  // namespace grimspire
