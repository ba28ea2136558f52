// The templates every text of the program is written with, checked while compiling, and the
// filling of one into a text; text/fill.hpp fills one into any other output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace grimspire {

// Templates: printf-style format strings with the few placeholders the screens use (%d, %c and
// %s, the flags '-', '+' and '0' and a field width, and %% for a percent sign), filled as printf
// fills them. Each template is taken apart while compiling and checked against its arguments
// there: a placeholder without an argument of its kind does not compile. A template may also hold
// marks, a '%' and one of the characters below, which write nothing: they tell a screen laid out
// for a width (text/layout.hpp) where a line too long for it may break.
namespace text_format {

inline constexpr char BREAK_MARK = '|';  // a cell of the line ends here, after ", " or spaces
inline constexpr char LABEL_MARK = '>';  // the row's label ends here: the line goes on under it
inline constexpr char PROSE_MARK = '~';  // prose from here to the template's line end
inline constexpr char RULE_MARK = '=';   // the line is a rule of dashes

constexpr bool is_mark(char c) {
    return c == BREAK_MARK || c == LABEL_MARK || c == PROSE_MARK || c == RULE_MARK;
}

// One placeholder and the literal text before it; a template's last piece is only text.
struct Piece {
    std::uint16_t literal_length = 0;     // template bytes before the placeholder
    std::uint8_t placeholder_length = 0;  // the placeholder's own bytes, its '%' included
    std::uint8_t width = 0;
    char conversion = '\0';  // 'd', 'c' or 's'; none in the last piece
    bool left_aligned = false;
    bool always_signed = false;
    bool zero_padded = false;
    // The literal holds "%%", which stands for one '%', or a mark.
    bool literal_has_escapes = false;
};

// An argument as its conversion takes it: numbers and characters as int, texts as views.
struct Argument {
    int number = 0;
    std::string_view text;
};

// What kind of argument a type is: 's' for a text (what converts to std::string_view), 'c' for
// a char, which only %c takes, and 'i' for the other integers that printf would promote to int,
// which %d and %c take.
template <typename T>
consteval char argument_kind() {
    using Type = std::remove_cvref_t<T>;
    if constexpr (std::is_convertible_v<const Type&, std::string_view>) {
        return 's';
    } else if constexpr (std::is_same_v<Type, char> || std::is_same_v<Type, signed char>) {
        return 'c';
    } else if constexpr (std::is_integral_v<Type> && !std::is_same_v<Type, bool> &&
                         sizeof(Type) <= sizeof(int)) {
        return 'i';
    } else {
        return '?';
    }
}

template <typename T>
Argument argument(const T& value) {
    Argument converted;
    if constexpr (argument_kind<T>() == 's') {
        converted.text = value;
    } else if constexpr (argument_kind<T>() == 'c') {
        converted.number = static_cast<unsigned char>(value);  // %c writes it back as that byte
    } else {
        converted.number = static_cast<int>(value);
    }
    return converted;
}

// Returns the pieces of template `text` filled from `arguments`, one for each placeholder.
std::string format_pieces(const char* text, std::span<const Piece> pieces,
                          const Argument* arguments);

}  // namespace text_format

// A template for arguments of the types `Args`. A mistake in it stops the compiler at one of the
// throws below, whose text says what is wrong.
template <typename... Args>
class Template {
  public:
    template <std::size_t N>
    // NOLINTNEXTLINE(google-explicit-constructor): made from the literal at each call
    consteval Template(const char (&text)[N]) : text_(text) {
        constexpr char kinds[] = {text_format::argument_kind<Args>()..., '\0'};
        std::size_t piece = 0;
        std::size_t literal_start = 0;
        std::size_t at = 0;
        const std::size_t end = N - 1;
        while (at < end) {
            if (text[at] != '%') {
                ++at;
                continue;
            }
            if (at + 1 < end && (text[at + 1] == '%' || text_format::is_mark(text[at + 1]))) {
                pieces_[piece].literal_has_escapes = true;
                at += 2;
                continue;
            }
            if (piece == sizeof...(Args)) {
                throw "the template has more placeholders than arguments";
            }
            text_format::Piece& p = pieces_[piece];
            p.literal_length = literal_length(at - literal_start);
            std::size_t cursor = at + 1;
            for (;; ++cursor) {
                if (text[cursor] == '-') {
                    p.left_aligned = true;
                } else if (text[cursor] == '+') {
                    p.always_signed = true;
                } else if (text[cursor] == '0') {
                    p.zero_padded = true;
                } else {
                    break;
                }
            }
            unsigned width = 0;
            for (; text[cursor] >= '0' && text[cursor] <= '9'; ++cursor) {
                width = width * 10 + static_cast<unsigned>(text[cursor] - '0');
                if (width > 255) {
                    throw "a field width is at most 255";
                }
            }
            p.width = static_cast<std::uint8_t>(width);
            p.conversion = text[cursor];
            const char kind = kinds[piece];
            const bool known = p.conversion == 'd' || p.conversion == 'c' || p.conversion == 's';
            if (!known) {
                throw "a placeholder is %d, %c or %s, with the flags '-', '+' or '0' and a width";
            }
            const bool fits = p.conversion == 's'   ? kind == 's'
                              : p.conversion == 'c' ? kind == 'i' || kind == 'c'
                                                    : kind == 'i';
            if (!fits) {
                throw "an argument does not fit its placeholder: %d takes an integer other than a "
                      "char, %c an integer or a char, %s a text";
            }
            p.placeholder_length = static_cast<std::uint8_t>(cursor + 1 - at);
            at = literal_start = cursor + 1;
            ++piece;
        }
        if (piece != sizeof...(Args)) {
            throw "the template has fewer placeholders than arguments";
        }
        pieces_[piece].literal_length = literal_length(at - literal_start);
    }

    const char* text() const { return text_; }
    std::span<const text_format::Piece> pieces() const { return pieces_; }

  private:
    static consteval std::uint16_t literal_length(std::size_t length) {
        if (length > UINT16_MAX) {
            throw "a literal run of a template is at most 65535 bytes";
        }
        return static_cast<std::uint16_t>(length);
    }

    const char* text_;
    std::array<text_format::Piece, sizeof...(Args) + 1> pieces_{};
};

// Returns the template filled from `arguments`, as the text it makes.
template <typename... Args>
std::string format_text(Template<std::type_identity_t<Args>...> format, const Args&... arguments) {
    const std::array<text_format::Argument, sizeof...(Args)> values{
        text_format::argument(arguments)...};
    return text_format::format_pieces(format.text(), format.pieces(), values.data());
}

}  // namespace grimspire
