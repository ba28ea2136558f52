/*
 * Runs the inventory menu: it lists the classes of INVENTORY_CLASSES and a relics line, reads a
 * key, opens the page it names and draws the menu again when that page returns. A key that names
 * nothing goes back to the caller.
 */
#include "pages.hpp"

namespace grimspire {

namespace {
constexpr char RELICS_KEY = '9';
}

void run_inventory_screen(Session& session) {
    // The end of input, met here or on a page opened from here, leaves this menu as well.
    while (!session.console.out_of_lines()) {
        write_slot_heading(session, "Inventory", SHORT_RULE);
        for (const InventoryClass& item_class : INVENTORY_CLASSES) {
            write_formatted(session.console, "%c. View %s\n", item_class.key, item_class.title);
        }
        write_formatted(session.console, "%c. View Relics\n\n", RELICS_KEY);
        write_line(session.console, "Select an inventory class or press enter to return.");
        const char choice = read_choice(session.console, NO_CHOICE);

        // Tested before the table, so a class given this same key would be listed but could not be
        // opened.
        if (choice == RELICS_KEY) {
            show_relics_screen(session);
            continue;
        }
        // Stays null when no class has the key, which is how a bare Enter leaves.
        const InventoryClass* chosen = nullptr;
        for (const InventoryClass& item_class : INVENTORY_CLASSES) {
            if (item_class.key == choice) {
                chosen = &item_class;
            }
        }
        if (chosen == nullptr) {
            return;
        }
        run_item_list_screen(session, *chosen);
    }
}

}  // namespace grimspire
