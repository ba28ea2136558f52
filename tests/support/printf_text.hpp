// printf itself, the reference for the placeholders the templates use.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace grimspire::testing {

// Returns what printf writes for `format` and its arguments, up to 255 bytes of it.
inline std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string printf_text(const char* format, ...) {
    char text[256];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace grimspire::testing
