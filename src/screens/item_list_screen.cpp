#include "pages.hpp"

namespace grimspire {
namespace {

// Items are labelled 1..9, then A, B and so on.
char item_label(std::size_t position) {
    return position <= 9 ? static_cast<char>('0' + position)
                         : static_cast<char>('A' + (position - 10));
}

// The id a key names, or 0 when it names none; ids past the class are checked by the caller.
std::size_t item_id_for_key(char key, std::size_t first_id) {
    if (key >= '1' && key <= '9') {
        return first_id + static_cast<std::size_t>(key - '1');
    }
    if (key >= 'A' && key <= 'Z') {
        return first_id + 9 + static_cast<std::size_t>(key - 'A');
    }
    return 0;
}

void show_item_page(Session& session, std::size_t id) {
    const ItemEntry& item = ITEM_TABLE[id];
    write_formatted(session.console,
                    "\nItem - %s [%2d]\n"
                    "------------------------------------------------------------\n"
                    "Description: %>%~%s\n"
                    "STR: %+4d%|, DEF: %+4d%|, INT: %+4d%|, LCK: %+4d%|, Rarity: %d\n\n",
                    item.name, current_record(session).item_counts[id], item.description, item.str,
                    item.def, item.intelligence, item.lck, item.rarity);
    press_enter_to_return(session);
}

}  // namespace

void run_item_list_screen(Session& session, const InventoryClass& item_class) {
    // The end of input, met here or on a page opened from here, leaves this menu as well.
    while (!session.console.out_of_lines()) {
        const SlotRecord& r = current_record(session);
        write_slot_heading(session, item_class.title, SHORT_RULE);
        for (std::size_t id = item_class.first_id; id <= item_class.last_id; ++id) {
            write_formatted(session.console, "%c. %-17s [%2d]\n",
                            item_label(id - item_class.first_id + 1), ITEM_TABLE[id].name,
                            r.item_counts[id]);
        }
        write_text(session.console, "\n");
        write_line(session.console, "Select an inventory item or press enter to return.");

        const char key = upper_case(read_choice(session.console, NO_CHOICE));
        const std::size_t id = item_id_for_key(key, item_class.first_id);
        if (id == 0 || id > item_class.last_id) {
            return;
        }
        show_item_page(session, id);
    }
}

}  // namespace grimspire
