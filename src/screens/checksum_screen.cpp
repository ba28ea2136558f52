/*
 * Recomputes the current slot's checksum and prints it, with a warning when the stored one
 * differs, then waits for Enter.
 */
#include "pages.hpp"

namespace grimspire {

void show_checksum_screen(Session& session) {
    const SlotRecord& record = current_record(session);
    // Calculated afresh from the slot's raw bytes on each visit; both numbers are only shown, and
    // nothing is stored back.
    const int computed = slot_checksum(record.raw);
    const int stored = record.stored_checksum;
    if (computed == stored) {
        write_formatted(session.console, "\n%~The file checksum value is %d.\n\n", computed);
    } else {
        write_formatted(session.console,
                        "\n%~Warning! The calculated value %d doesn't match the original checksum "
                        "value of %d. Using this file will erase your save games!\n\n",
                        computed, stored);
    }
    press_enter_to_return(session);
}

}  // namespace grimspire
