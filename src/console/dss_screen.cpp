/*
 * Shows which DSS cards the current slot owns and opens a page for the card whose key is typed.
 * Each round prints the overview and turns the answer into a row from 1 to 20, where 0 means
 * leave. That one number selects both the ownership mark and the text in CARD_TABLE.
 */
#include "console/screens.hpp"

namespace grimspire {
namespace {

constexpr std::size_t FIRST_ACTION_ROW = 11;

// Rows count from 1 but cards_owned from 0, so row 11 reads cards_owned[10]. Row 0 must not be
// passed, as row - 1 would wrap round.
int card_mark(const SlotRecord& r, std::size_t row) {
    return mark_character(r.cards_owned[row - 1] != 0);
}

// Keys follow the overview's columns: 1..9 and A are the action cards (rows 11..20), B..K the
// attribute cards (rows 1..10). Returns 0 for a key that names no card.
std::size_t card_row_for_key(char key) {
    if (key >= '1' && key <= '9') {
        // '1' gives 11 - 1 + 1 = 11 and '9' gives 19, which leaves row 20 for 'A'.
        return FIRST_ACTION_ROW - 1 + static_cast<std::size_t>(key - '0');
    }
    if (key == 'A') {
        return 20;
    }
    if (key >= 'B' && key <= 'K') {
        // 'B' gives 1 and 'K' gives 10. Lower-case letters match nothing here, so the caller
        // converts the key first.
        return static_cast<std::size_t>(key - 'A');
    }
    return 0;
}

// The row indexes the table unchecked, so the caller must have ruled out 0.
void show_card_page(Session& session, std::size_t row) {
    const CardEntry& card = CARD_TABLE[row];
    if (row >= FIRST_ACTION_ROW) {
        write_formatted(session.console,
                        "\nAction Card - %s\n"
                        "------------------------------------------------------------\n"
                        "%s\n\n",
                        card.name.data(), card.description.data());
    } else {
        write_formatted(session.console,
                        "\nAttribute Card - %s\n"
                        "------------------------------------------------------------\n"
                        "%s\n\n",
                        card.name.data(), card.description.data());
    }
    press_enter_to_return(session);
}

}  // namespace

void run_dss_screen(Session& session) {
    // The end of input, met here or on a page opened from here, leaves this menu as well.
    while (!session.console.out_of_lines()) {
        // The marks are passed line by line, action card before attribute card (11, 1, 12, 2 and
        // so on), in step with the placeholders.
        const SlotRecord& r = current_record(session);
        write_formatted(session.console,
                        "\nFile %d: %s - Owned DSS Cards\n"
                        "------------------------------------------------------------\n"
                        "1. Mercury: %c      B. Salamander:  %c\n"
                        "2. Venus:   %c      C. Serpent:     %c\n"
                        "3. Jupiter: %c      D. Mandragora:  %c\n"
                        "4. Mars:    %c      E. Golem:       %c\n"
                        "5. Diana:   %c      F. Cockatrice:  %c\n"
                        "6. Apollo:  %c      G. Manticore:   %c\n"
                        "7. Neptune: %c      H. Griffin:     %c\n"
                        "8. Saturn:  %c      I. Thunderbird: %c\n"
                        "9. Uranus:  %c      J. Unicorn:     %c\n"
                        "A. Pluto:   %c      K. Black Dog:   %c\n"
                        "\n",
                        current_slot_number(session), shown_name(r).c_str(),  //
                        card_mark(r, 11), card_mark(r, 1), card_mark(r, 12), card_mark(r, 2),
                        card_mark(r, 13), card_mark(r, 3), card_mark(r, 14), card_mark(r, 4),
                        card_mark(r, 15), card_mark(r, 5), card_mark(r, 16), card_mark(r, 6),
                        card_mark(r, 17), card_mark(r, 7), card_mark(r, 18), card_mark(r, 8),
                        card_mark(r, 19), card_mark(r, 9), card_mark(r, 20), card_mark(r, 10));
        write_line(session.console, "Enter a character for more info or press enter to return.");
        // The last character of the line decides, so "12" opens Venus, row 12. An empty line
        // yields NO_CHOICE, which gives row 0 and leaves the screen, as does an unknown key.
        const std::size_t row =
            card_row_for_key(upper_case(read_choice(session.console, NO_CHOICE)));
        if (row == 0) {
            return;
        }
        show_card_page(session, row);
    }
}

}  // namespace grimspire
