// Text helpers the screens and the JSON dump share: the printf subset the screens' templates use,
// written straight into the output buffer, and which characters a terminal takes as controls.
#pragma once

#include <cstdarg>
#include <string>

#include "console/console_io.hpp"

namespace grimspire {

// Write `format` with its placeholders filled: %d and %c, %s, and the flags '-', '+' and '0'
// with a field width, as printf fills them.
void write_formatted_list(Console& console, const char* format, std::va_list arguments)
    GRIMSPIRE_PRINTF_FORMAT(2, 0);
void append_formatted(std::string& out, const char* format, std::va_list arguments)
    GRIMSPIRE_PRINTF_FORMAT(2, 0);

// C0 controls, DEL and the C1 controls (0x80..0x9F), which some terminals act on as a single byte.
inline bool is_control_character(unsigned char c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace grimspire
