// Texts that several screens share, written out the way a user sees them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fixture/save_fixture.hpp"
#include "save/save_image.hpp"
#include "support/session_runner.hpp"

namespace grimspire::testing {

inline const std::string SHORT_RULE(50, '-');  // under menus and item lists
inline const std::string LONG_RULE(60, '-');   // under every page heading

inline const std::string DSS_PROMPT = "Enter a character for more info or press enter to return.\n";
inline const std::string INVENTORY_PROMPT = "Select an inventory class or press enter to return.\n";
inline const std::string ITEM_PROMPT = "Select an inventory item or press enter to return.\n";

// The file list, `entries` holding what each slot shows: its name, or "no file".
inline std::string file_list(const std::array<std::string, SLOT_COUNT>& entries, int current_file) {
    std::string text = "\nChoose a file\n" + SHORT_RULE + "\n";
    for (std::size_t k = 0; k < entries.size(); ++k) {
        text += std::to_string(k + 1) + ". " + entries[k] + "\n";
    }
    return text + "\nCurrent file selected: #" + std::to_string(current_file) + "\n";
}

// The inventory class menu under `heading`, "File N: NAME".
inline std::string inventory_menu(const std::string& heading) {
    return "\n" + heading + " - Inventory\n" + SHORT_RULE +
           "\n"
           "1. View Armor\n"
           "2. View Robes\n"
           "3. View Clothes\n"
           "4. View Armbands\n"
           "5. View Paired Armbands\n"
           "6. View Rings\n"
           "7. View Odd Rings\n"
           "8. View Usable Items\n"
           "9. View Relics\n\n" +
           INVENTORY_PROMPT;
}

// The DSS card overview under `heading` ("File N: NAME"). `marks` holds the twenty mark characters
// in the order they appear on screen: line by line, the left column's mark and then the right's.
inline std::string dss_overview(const std::string& heading, std::string_view marks) {
    static constexpr std::array<std::string_view, 10> LEFT = {
        "1. Mercury: ", "2. Venus:   ", "3. Jupiter: ", "4. Mars:    ", "5. Diana:   ",
        "6. Apollo:  ", "7. Neptune: ", "8. Saturn:  ", "9. Uranus:  ", "A. Pluto:   "};
    static constexpr std::array<std::string_view, 10> RIGHT = {
        "B. Salamander:  ", "C. Serpent:     ", "D. Mandragora:  ", "E. Golem:       ",
        "F. Cockatrice:  ", "G. Manticore:   ", "H. Griffin:     ", "I. Thunderbird: ",
        "J. Unicorn:     ", "K. Black Dog:   "};
    std::string text = "\n" + heading + " - Owned DSS Cards\n" + LONG_RULE + "\n";
    for (std::size_t line = 0; line < LEFT.size(); ++line) {
        text += std::string(LEFT[line]) + marks.at(2 * line) + "      " + std::string(RIGHT[line]) +
                marks.at(2 * line + 1) + "\n";
    }
    return text + "\n" + DSS_PROMPT;
}

// The relics page under `heading`; `marks` holds the eight mark characters in relic order.
inline std::string relics_page(const std::string& heading, std::string_view marks) {
    static constexpr std::array<std::string_view, 8> RELICS = {
        "1. Dash Boots  [%]\n   Allows user to run fast.\n",
        "2. Double Jump [%]\n   Allows user to jump once again in midair.\n",
        "3. Tackle      [%]\n   Allows user to dash and break stone blocks.\n",
        "4. Kick Boots  [%]\n   Allows user to kick off of vertical walls.\n",
        "5. Heavy Ring  [%]\n   Allows user to push heavy boxes.\n",
        "6. Cleansing   [%]\n   Purifies certain bodies of water.\n",
        "7. Roc Wing    [%]\n   Allows user to jump incredibly high.\n",
        "8. Last Key    [%]\n   Opens the door to Dracula's chambers.\n"};
    std::string text = "\n" + heading + " - Relics\n" + LONG_RULE + "\n";
    for (std::size_t k = 0; k < RELICS.size(); ++k) {
        std::string entry(RELICS[k]);
        entry[entry.find('%')] = marks.at(k);
        text += entry;
    }
    return text + "\n" + PRESS_ENTER;
}

inline std::string checksum_match(int value) {
    return "\nThe file checksum value is " + std::to_string(value) + ".\n\n" + PRESS_ENTER;
}

inline std::string checksum_warning(int computed, int stored) {
    return "\nWarning! The calculated value " + std::to_string(computed) +
           " doesn't match the original checksum value of " + std::to_string(stored) +
           ". Using this file will erase your save games!\n\n" + PRESS_ENTER;
}

// What follows the first occurrence of `marker` in `text` (empty when it never occurs).
inline std::string after_first(const std::string& text, const std::string& marker) {
    const auto at = text.find(marker);
    return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

}  // namespace grimspire::testing
