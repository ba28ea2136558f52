// Makes text from outside safe to show, character by character.
#include "text/characters.hpp"

#include <array>
#include <cstddef>

namespace grimspire {

std::size_t utf8_character_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // the range of the byte after the lead
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

char32_t utf8_code_point(std::string_view text, std::size_t length) {
    constexpr std::array<unsigned char, 5> LEAD_BITS = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = static_cast<unsigned char>(text[0]) & LEAD_BITS[length];
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
    }
    return value;
}

namespace {

// The characters that would make a quoted name say something else than it holds: the marks,
// embeddings, overrides and isolates of Unicode's Bidi_Control set reorder the text around them (a
// name holding U+202E would show the rest of its line reversed), U+2028 and U+2029 break the line,
// and the soft hyphen, the zero-width space, the word joiner and the byte order mark show as
// nothing at all.
bool hides_or_reorders_text(char32_t c) {
    return c == 0x00AD || c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || c == 0x2060 || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF;
}

}  // namespace

bool is_hidden_character(char32_t c) {
    return (c <= 0xFF && is_control_character(static_cast<unsigned char>(c))) ||
           hides_or_reorders_text(c);
}

std::string terminal_safe_text(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8_character_length(text);
        if (length == 0) {
            safe.push_back('?');
            text.remove_prefix(1);
            continue;
        }
        if (is_hidden_character(utf8_code_point(text, length))) {
            safe.push_back('?');
        } else {
            safe.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return safe;
}

void append_utf8(std::string& out, unsigned char c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace grimspire
