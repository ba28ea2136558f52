/*
 * Holds what the pages share: finding the selected slot, heading a page with its number and name,
 * and ending it with a wait for Enter.
 */
#include "pages.hpp"

namespace grimspire {

const SlotRecord& current_record(const Session& session) {
    // current_slot must already be a valid index into slots; it counts from 0.
    return session.image.slots[session.image.current_slot];
}

int current_slot_number(const Session& session) {
    return static_cast<int>(session.image.current_slot) + 1;
}

void write_slot_heading(Session& session, std::string_view title, std::string_view rule) {
    write_formatted(session.console, "\nFile %d: %s - %s\n", current_slot_number(session),
                    shown_name(current_record(session)), title);
    write_rule(session.console, rule);
}

void press_enter_to_return(Session& session) {
    write_line(session.console, "Press enter to return.");
    wait_for_enter(session.console);
}

}  // namespace grimspire
