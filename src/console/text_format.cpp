#include "console/text_format.hpp"

#include <charconv>
#include <cstring>

namespace grimspire {
namespace {

struct Placeholder {
    bool left_aligned = false;
    bool always_signed = false;
    bool zero_padded = false;
    std::size_t width = 0;
    char conversion = '\0';
};

// Reads the placeholder after a '%'; returns where the format goes on.
const char* parse_placeholder(const char* at, Placeholder& placeholder) {
    for (;; ++at) {
        if (*at == '-') {
            placeholder.left_aligned = true;
        } else if (*at == '+') {
            placeholder.always_signed = true;
        } else if (*at == '0') {
            placeholder.zero_padded = true;
        } else {
            break;
        }
    }
    while (*at >= '0' && *at <= '9') {
        placeholder.width = placeholder.width * 10 + static_cast<std::size_t>(*at - '0');
        ++at;
    }
    placeholder.conversion = *at;
    return *at == '\0' ? at : at + 1;
}

// `Out` is the console or a string: anything with append(text, length), append(count, c) and
// push_back(c).
template <typename Out>
void append_padded(Out& out, const Placeholder& placeholder, const char* text, std::size_t length) {
    const std::size_t padding = placeholder.width > length ? placeholder.width - length : 0;
    if (padding > 0 && !placeholder.left_aligned) {
        out.append(padding, ' ');
    }
    out.append(text, length);
    if (padding > 0 && placeholder.left_aligned) {
        out.append(padding, ' ');
    }
}

// Sign, zeros and digits are laid out in a small field, as printf puts them, and go out in one
// piece; only a width wider than the field has its zeros written separately.
template <typename Out>
void append_number(Out& out, const Placeholder& placeholder, int value) {
    constexpr std::size_t FIELD = 24;
    constexpr std::size_t MOST_DIGITS = 10;
    char field[FIELD];
    char* const end = field + FIELD;
    // The magnitude as unsigned, so that the most negative int has one too.
    const unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char* const digits = end - MOST_DIGITS;
    const char* const digits_end = std::to_chars(digits, end, magnitude).ptr;
    const auto digit_count = static_cast<std::size_t>(digits_end - digits);
    const char sign = value < 0 ? '-' : placeholder.always_signed ? '+' : '\0';
    const std::size_t length = digit_count + (sign != '\0' ? 1 : 0);
    const std::size_t zeros =
        placeholder.zero_padded && !placeholder.left_aligned && placeholder.width > length
            ? placeholder.width - length
            : 0;
    if (zeros > FIELD - MOST_DIGITS - 1) {  // wider than any template asks for
        if (sign != '\0') {
            out.push_back(sign);
        }
        out.append(zeros, '0');
        out.append(digits, digit_count);
        return;
    }
    // Right-aligned in the field, so that sign and zeros go in front of the digits.
    char* start = end - digit_count;
    std::memmove(start, digits, digit_count);
    start -= zeros;
    std::memset(start, '0', zeros);
    if (sign != '\0') {
        *--start = sign;
    }
    append_padded(out, placeholder, start, static_cast<std::size_t>(end - start));
}

template <typename Out>
void format_into(Out& out, const char* format, std::va_list arguments) {
    const char* at = format;
    for (;;) {
        // The literal text up to the next placeholder goes in with one copy.
        const char* const percent = std::strchr(at, '%');
        if (percent == nullptr) {
            out.append(at, std::strlen(at));
            return;
        }
        out.append(at, static_cast<std::size_t>(percent - at));
        Placeholder placeholder;
        at = parse_placeholder(percent + 1, placeholder);
        switch (placeholder.conversion) {
            case 'd':
                append_number(out, placeholder, va_arg(arguments, int));
                break;
            case 's': {
                const char* const text = va_arg(arguments, const char*);
                append_padded(out, placeholder, text, std::strlen(text));
                break;
            }
            case 'c': {
                const char character = static_cast<char>(va_arg(arguments, int));
                append_padded(out, placeholder, &character, 1);
                break;
            }
            case '%':
                out.push_back('%');
                break;
            default:
                // No template uses another conversion; the compiler checks every call.
                break;
        }
    }
}

}  // namespace

void write_formatted_list(Console& console, const char* format, std::va_list arguments) {
    format_into(console, format, arguments);
}

void append_formatted(std::string& out, const char* format, std::va_list arguments) {
    format_into(out, format, arguments);
}

}  // namespace grimspire
