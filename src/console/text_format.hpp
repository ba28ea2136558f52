// The printf subset the screens' templates use, written straight into an output buffer.
#pragma once

#include <cstdarg>
#include <string>

#include "console/console_io.hpp"

namespace grimspire {

// Appends `format` with its placeholders filled: %d and %c, %s, and the flags '-', '+' and '0'
// with a field width, as printf fills them.
void append_formatted(std::string& out, const char* format, std::va_list arguments)
    GRIMSPIRE_PRINTF_FORMAT(2, 0);

}  // namespace grimspire
