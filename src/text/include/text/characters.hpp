// Characters as the program writes them: the control characters, UTF-8, text from outside made
// safe to show, and bytes as hexadecimal digits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace grimspire {

// C0 controls, DEL and the C1 controls (0x80..0x9F), which some terminals act on as a single byte.
inline bool is_control_character(unsigned char c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Text from outside (a path, an argument) as a terminal or the web page may show it: each
// character of valid UTF-8 kept, but every control (C0, DEL, and C1 whether a lone byte or
// encoded), every bidirectional control (Unicode's Bidi_Control set: U+061C, U+200E, U+200F,
// U+202A..U+202E, U+2066..U+2069), the line and paragraph separators (U+2028, U+2029), the
// characters that show as nothing (U+00AD, U+200B, U+2060, U+FEFF) and every byte that is not
// part of a valid character becomes "?", so that no escape sequence gets through, nothing
// reorders or breaks the rest of the line and nothing in it hides.
std::string terminal_safe_text(std::string_view text);

// The length of the valid UTF-8 character at the start of `text`, or 0 if none starts there
// (overlong forms, surrogates and values past U+10FFFF are not valid), and the value of such a
// character of `length` bytes.
std::size_t utf8_character_length(std::string_view text);
char32_t utf8_code_point(std::string_view text, std::size_t length);

// Whether terminal_safe_text hides character `c`: the controls and every character it names.
bool is_hidden_character(char32_t c);

// Character value `c` (0..255) as UTF-8: one byte up to 0x7F, two from 0x80.
void append_utf8(std::string& out, unsigned char c);

// Returns the two lower-case hexadecimal digits of `byte`, the high one first.
constexpr std::array<char, 2> hex_digits(std::uint8_t byte) {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    return {DIGITS[byte >> 4], DIGITS[byte & 0x0F]};
}

}  // namespace grimspire
