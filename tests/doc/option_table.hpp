// The program's table of options as the documents show it, for the tests that hold each document
// to the table.
#pragma once

#include <string>
#include <vector>

#include "program/program.hpp"

namespace grimspire::testing {

// Every spelling of the options `wanted` picks (all of them without it), in the table's order,
// the short one of each first.
inline std::vector<std::string> option_spellings(bool (*wanted)(const Option&) = nullptr) {
    std::vector<std::string> spelt;
    for (const Option& option : OPTIONS) {
        if (wanted != nullptr && !wanted(option)) continue;
        if (!option.short_name.empty()) spelt.emplace_back(option.short_name);
        spelt.emplace_back(option.name);
    }
    return spelt;
}

// An option as the help and the manual page head its entry: "-h, --help", "--files K,L".
inline std::string shown_name(const Option& option) {
    std::string shown;
    if (!option.short_name.empty()) shown += std::string(option.short_name) + ", ";
    shown += option.name;
    if (option.takes_value()) shown += " " + std::string(option.value);
    return shown;
}

}  // namespace grimspire::testing
