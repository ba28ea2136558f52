/*
 * Drives the program's top menu. Each pass prints the choices and the selected slot's number,
 * reads one key and calls the page for it; the page works on the same session and returns here. A
 * slot picked under 1 is therefore the one that later pages read.
 */
#include "pages.hpp"

namespace grimspire {

void run_main_menu(Session& session) {
    Console& console = session.console;
    // The end of input, where nothing more can be chosen, ends the menu as Exit does; a page it
    // comes in returns at once.
    while (!console.out_of_lines()) {
        write_line(console,
                   "\nGrimspire Save RAM Inspector\n"
                   "--------------------------------------------------\n"
                   "1. Select file\n"
                   "2. View stats\n"
                   "3. View current equipment\n"
                   "4. View DSS\n"
                   "5. View inventory\n"
                   "6. Recalculate file checksum\n"
                   "7. Exit\n");
        write_formatted(console, "Current file selected: #%d\n", current_slot_number(session));

        const char choice = read_choice(console, NO_CHOICE);
        // Tested again after the read, as the input may end there; without it the fallback choice
        // would go on to the switch and could be reported as a bad choice before the goodbye.
        if (choice == '7' || console.out_of_lines()) {
            break;
        }
        switch (choice) {
            case '1':
                select_file_screen(session);
                break;
            case '2':
                show_stats_screen(session);
                break;
            case '3':
                show_equipment_screen(session);
                break;
            case '4':
                run_dss_screen(session);
                break;
            case '5':
                run_inventory_screen(session);
                break;
            case '6':
                show_checksum_screen(session);
                break;
            // An empty line is no way out here, unlike in the inventory menu: only 7 or the end of
            // input leaves.
            default:
                write_line(console, "Bad choice, try again.\n\n");
                break;
        }
    }
    write_line(console, "Bye!\n");
}

}  // namespace grimspire
