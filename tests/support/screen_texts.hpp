// Texts that several screens share, written out the way a user sees them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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
