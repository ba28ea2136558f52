/*
 * Runs a menu that is redrawn on each pass for the current slot and reads one character as the
 * choice. That character either opens the relics page or is looked up among the keys of
 * INVENTORY_CLASSES, and the matching entry is passed on to the item list screen.
 */
#include "console/screens.hpp"

namespace grimspire {

void run_inventory_screen(Session& session) {
    // The end of input, met here or on a page opened from here, leaves this menu as well.
    while (!session.console.out_of_lines()) {
        write_formatted(session.console,
                        "\nFile %d: %s - Inventory\n"
                        "--------------------------------------------------\n"
                        "1. View Armor\n"
                        "2. View Robes\n"
                        "3. View Clothes\n"
                        "4. View Armbands\n"
                        "5. View Paired Armbands\n"
                        "6. View Rings\n"
                        "7. View Odd Rings\n"
                        "8. View Usable Items\n"
                        "9. View Relics\n"
                        "\n",
                        current_slot_number(session), shown_name(current_record(session)).c_str());
        write_line(session.console, "Select an inventory class or press enter to return.");
        const char choice = read_choice(session.console, NO_CHOICE);

        // Relics have a page of their own rather than an item list, so this choice is settled
        // before the lookup below.
        if (choice == '9') {
            show_relics_screen(session);
            continue;
        }
        const InventoryClass* chosen = nullptr;
        for (const InventoryClass& item_class : INVENTORY_CLASSES) {
            if (item_class.key == choice) {
                chosen = &item_class;
            }
        }
        // A character that matches no class key also lands here, so a mistyped choice leaves the
        // menu too.
        if (chosen == nullptr) {
            return;
        }
        run_item_list_screen(session, *chosen);
    }
}

}  // namespace grimspire
