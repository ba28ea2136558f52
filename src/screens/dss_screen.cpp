#include "pages.hpp"

namespace grimspire {
namespace {

constexpr std::size_t CARDS_PER_COLUMN = 10;

char card_mark(const SlotRecord& r, std::size_t row) {
    return mark_character(r.cards_owned[row - 1] != 0);
}

// The overview's keys: 1..9 and A name the action cards (rows 11..20) in the left column, B..K
// the attribute cards (rows 1..10) in the right one.
char action_card_key(std::size_t line) {
    return line <= 9 ? static_cast<char>('0' + line) : 'A';
}
char attribute_card_key(std::size_t line) {
    return static_cast<char>('A' + line);
}

// Returns 0 for a key that names no card.
std::size_t card_row_for_key(char key) {
    for (std::size_t line = 1; line <= CARDS_PER_COLUMN; ++line) {
        if (key == action_card_key(line)) {
            return FIRST_ACTION_CARD_ROW - 1 + line;
        }
        if (key == attribute_card_key(line)) {
            return line;
        }
    }
    return 0;
}

void show_card_page(Session& session, std::size_t row) {
    const CardEntry& card = CARD_TABLE[row];
    if (row >= FIRST_ACTION_CARD_ROW) {
        write_formatted(session.console, "\nAction Card - %s\n", card.name);
    } else {
        write_formatted(session.console, "\nAttribute Card - %s\n", card.name);
    }
    write_rule(session.console, LONG_RULE);
    write_formatted(session.console, "%~%s\n\n", card.description);
    press_enter_to_return(session);
}

// Names are followed by their colon and padded, so that the marks of each column line up.
std::string with_colon(std::string_view name) {
    std::string label(name);
    label.push_back(':');
    return label;
}

}  // namespace

void run_dss_screen(Session& session) {
    // The end of input, met here or on a page opened from here, leaves this menu as well.
    while (!session.console.out_of_lines()) {
        const SlotRecord& r = current_record(session);
        write_slot_heading(session, "Owned DSS Cards", LONG_RULE);
        for (std::size_t line = 1; line <= CARDS_PER_COLUMN; ++line) {
            const std::size_t action_row = FIRST_ACTION_CARD_ROW - 1 + line;
            write_formatted(session.console, "%c. %-8s %c%|      %c. %-12s %c\n",
                            action_card_key(line), with_colon(CARD_TABLE[action_row].name),
                            card_mark(r, action_row), attribute_card_key(line),
                            with_colon(CARD_TABLE[line].name), card_mark(r, line));
        }
        write_text(session.console, "\n");
        write_line(session.console, "Enter a character for more info or press enter to return.");
        const std::size_t row =
            card_row_for_key(upper_case(read_choice(session.console, NO_CHOICE)));
        if (row == 0) {
            return;
        }
        show_card_page(session, row);
    }
}

}  // namespace grimspire
