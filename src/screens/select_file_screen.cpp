#include <algorithm>

#include "pages.hpp"

namespace grimspire {

void select_file_screen(Session& session) {
    Console& console = session.console;
    const auto& slots = session.image.slots;
    // Unlike the other menus this one keeps its choice, so an empty line repeats the last one.
    char choice = NO_CHOICE;
    // The iterator form: the web build's C++ library has no std::ranges algorithms.
    const bool any_in_use =
        std::any_of(slots.begin(), slots.end(), [](const SlotRecord& slot) { return slot.in_use; });
    for (;;) {
        write_formatted(console,
                        "\nChoose a file\n"
                        "--------------------------------------------------\n"
                        "1. %s\n2. %s\n3. %s\n4. %s\n5. %s\n6. %s\n7. %s\n8. %s\n\n",
                        shown_name_or_no_file(slots[0]), shown_name_or_no_file(slots[1]),
                        shown_name_or_no_file(slots[2]), shown_name_or_no_file(slots[3]),
                        shown_name_or_no_file(slots[4]), shown_name_or_no_file(slots[5]),
                        shown_name_or_no_file(slots[6]), shown_name_or_no_file(slots[7]));
        write_formatted(console, "Current file selected: #%d\n", current_slot_number(session));
        // No answer could pick a file here, so the list says why and goes back at once rather
        // than hold the player until the input ends.
        if (!any_in_use) {
            write_line(console, "No file in this save is in use.\n\n");
            return;
        }

        choice = read_choice(console, choice);
        if (console.out_of_lines()) {
            return;
        }
        if (choice >= '1' && choice <= '8') {
            const auto index = static_cast<std::size_t>(choice - '1');
            if (slots[index].in_use) {
                session.image.current_slot = index;
                return;
            }
            write_line(console, "This file doesn't exist, pick a different one.\n\n");
        } else {
            write_line(console, "Bad choice, try again.\n\n");
        }
    }
}

}  // namespace grimspire
