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
// for a width (text/layout.hpp) where a line too long for it may break. Marks that stand beside a
// placeholder go with it and cost the fill nothing; a literal with marks in its text is written in
// the two runs around them.
namespace text_format {

inline constexpr char BREAK_MARK = '|';  // a cell ends here, with the ", " or spaces that follow
inline constexpr char LABEL_MARK = '>';  // the row's label ends here: the line goes on under it
inline constexpr char PROSE_MARK = '~';  // prose from here to the template's line end

// Each mark as a bit of a piece's marks.
constexpr std::uint8_t mark_bit(char mark) {
    return mark == BREAK_MARK ? 1 : mark == LABEL_MARK ? 2 : mark == PROSE_MARK ? 4 : 0;
}
inline constexpr std::array<char, 3> MARKS = {BREAK_MARK, LABEL_MARK, PROSE_MARK};

// One placeholder and the literal text before it; a template's last piece is only text.
struct Piece {
    std::uint16_t literal_length = 0;  // template bytes before the placeholder, to be written
    // The bytes from there to the next literal: the placeholder, its '%' included, and the marks
    // just before and just after it.
    std::uint8_t placeholder_length = 0;
    std::uint8_t width = 0;
    char conversion = '\0';             // 'd', 'c' or 's'; none in the last piece
    std::uint8_t marks_before : 4 = 0;  // the mark_bit()s of the marks just before the placeholder
    std::uint8_t marks_after : 4 = 0;   // and just after it
    // Marks that stand together in the literal's text: so many, from `inner_marks_at` on.
    std::uint8_t inner_marks_at = 0;
    std::uint8_t inner_marks : 3 = 0;
    std::uint8_t left_aligned : 1 = 0;
    std::uint8_t always_signed : 1 = 0;
    std::uint8_t zero_padded : 1 = 0;
    // The literal holds "%%", which stands for one '%', or marks in more than one place of its
    // text, and is read escape by escape.
    std::uint8_t literal_escaped : 1 = 0;
};
static_assert(sizeof(Piece) == 8,
              "a template holds a piece for each placeholder, built at each call");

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
        constexpr std::size_t NO_MARKS = SIZE_MAX;
        std::size_t piece = 0;
        std::size_t literal_start = 0;
        std::size_t at = 0;
        // The marks seen in the literal since its last text, from `marks_start` to `at`.
        std::size_t marks_start = NO_MARKS;
        std::uint8_t marks = 0;
        const std::size_t end = N - 1;
        while (at < end) {
            const std::uint8_t mark = at + 1 < end && text[at] == '%'
                                          ? text_format::mark_bit(text[at + 1])
                                          : std::uint8_t{0};
            if (mark != 0 && at == literal_start && piece > 0 && marks_start == NO_MARKS) {
                // Just after a placeholder, the mark goes with it.
                text_format::Piece& before = pieces_[piece - 1];
                before.marks_after = static_cast<std::uint8_t>(before.marks_after | mark) & 0xF;
                before.placeholder_length = placeholder_length(before.placeholder_length + 2u);
                at = literal_start = at + 2;
                continue;
            }
            if (mark != 0) {
                marks_start = marks_start == NO_MARKS ? at : marks_start;
                marks = static_cast<std::uint8_t>(marks | mark);
                at += 2;
                continue;
            }
            if (marks_start != NO_MARKS && (text[at] != '%' || text[at + 1] == '%')) {
                // Marks with the literal's text after them stand in its text.
                add_inner_marks(pieces_[piece], marks_start - literal_start, at - marks_start);
                marks_start = NO_MARKS;
                marks = 0;
            }
            if (text[at] != '%') {
                ++at;
                continue;
            }
            if (at + 1 < end && text[at + 1] == '%') {
                pieces_[piece].literal_escaped = 1;
                at += 2;
                continue;
            }
            if (piece == sizeof...(Args)) {
                throw "the template has more placeholders than arguments";
            }
            text_format::Piece& p = pieces_[piece];
            const std::size_t placeholder_start = marks_start == NO_MARKS ? at : marks_start;
            p.literal_length = literal_length(placeholder_start - literal_start);
            p.marks_before = marks & 0xF;
            marks_start = NO_MARKS;
            marks = 0;
            std::size_t cursor = at + 1;
            for (;; ++cursor) {
                if (text[cursor] == '-') {
                    p.left_aligned = 1;
                } else if (text[cursor] == '+') {
                    p.always_signed = 1;
                } else if (text[cursor] == '0') {
                    p.zero_padded = 1;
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
            p.placeholder_length = placeholder_length(cursor + 1 - placeholder_start);
            at = literal_start = cursor + 1;
            ++piece;
        }
        if (piece != sizeof...(Args)) {
            throw "the template has fewer placeholders than arguments";
        }
        if (marks_start != NO_MARKS) {
            add_inner_marks(pieces_[piece], marks_start - literal_start, at - marks_start);
        }
        pieces_[piece].literal_length = literal_length(at - literal_start);
    }

    const char* text() const { return text_; }
    std::span<const text_format::Piece> pieces() const { return pieces_; }

  private:
    // Notes marks of `length` bytes that stand `at` bytes into the literal of `p`: a second place
    // of them makes it a literal read escape by escape.
    static consteval void add_inner_marks(text_format::Piece& p, std::size_t at,
                                          std::size_t length) {
        if (p.inner_marks != 0 || at > UINT8_MAX || length / 2 > 7) {
            p.literal_escaped = 1;
            return;
        }
        p.inner_marks_at = static_cast<std::uint8_t>(at);
        p.inner_marks = static_cast<std::uint8_t>(length / 2) & 7;
    }

    static consteval std::uint8_t placeholder_length(std::size_t length) {
        if (length > UINT8_MAX) {
            throw "a placeholder and the marks beside it are at most 255 bytes";
        }
        return static_cast<std::uint8_t>(length);
    }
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
