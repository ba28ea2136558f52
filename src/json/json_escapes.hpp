// JSON's short escapes, which both of the program's JSON writers use.
#pragma once

#include <string_view>

namespace grimspire {

// JSON's short escape of `c`, or an empty text where it has none; every other control character
// goes out as \u00XX.
constexpr std::string_view json_short_escape(char32_t c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return {};
    }
}

}  // namespace grimspire
