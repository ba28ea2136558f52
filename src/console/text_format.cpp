#include "console/text_format.hpp"

#include <charconv>
#include <string_view>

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

// `sign` is empty or one character; zeros go between the sign and the digits, as printf does.
void append_padded(std::string& out, const Placeholder& placeholder, std::string_view sign,
                   std::string_view text) {
    const std::size_t length = sign.size() + text.size();
    const std::size_t padding = placeholder.width > length ? placeholder.width - length : 0;
    if (placeholder.left_aligned) {
        out.append(sign).append(text).append(padding, ' ');
    } else if (placeholder.zero_padded) {
        out.append(sign).append(padding, '0').append(text);
    } else {
        out.append(padding, ' ').append(sign).append(text);
    }
}

void append_number(std::string& out, const Placeholder& placeholder, int value) {
    char digits[16];
    // The magnitude as unsigned, so that the most negative int has one too.
    const unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const std::string_view sign = value < 0 ? "-" : placeholder.always_signed ? "+" : "";
    append_padded(out, placeholder, sign, std::string_view(digits, end));
}

}  // namespace

void append_formatted(std::string& out, const char* format, std::va_list arguments) {
    const char* at = format;
    while (*at != '\0') {
        const char* literal = at;
        while (*at != '\0' && *at != '%') {
            ++at;
        }
        out.append(literal, at);
        if (*at == '\0') {
            break;
        }
        Placeholder placeholder;
        at = parse_placeholder(at + 1, placeholder);
        switch (placeholder.conversion) {
            case 'd':
                append_number(out, placeholder, va_arg(arguments, int));
                break;
            case 's':
                append_padded(out, placeholder, "", va_arg(arguments, const char*));
                break;
            case 'c': {
                const char character = static_cast<char>(va_arg(arguments, int));
                append_padded(out, placeholder, "", std::string_view(&character, 1));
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

}  // namespace grimspire
