// Filling a template that was taken apart while compiling: each literal run and each field is
// appended in turn to `Out`, which is anything with append(text), append(count, c) and
// push_back(c) (a std::string, the terminal's console). An output that lays lines out for a width
// (text/layout.hpp) is also given the template's marks, and its text fields apart from its
// literal text. The whole fill is here, in the header, so that each kind of output gets it
// compiled for itself, with no call between the pieces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "text/format.hpp"

namespace grimspire::text_format {

template <typename Out>
concept LaysOutLines = requires(Out& out, char mark, std::string_view text) {
    out.mark(mark);
    out.append_field(text);
};

// Appends `text` to `out`, padded with spaces to the piece's width on the side its alignment
// leaves free. It is inlined into the one loop that fills a template, since it is on the
// per-field path (bench/run.py, the full tour).
template <typename Out>
[[gnu::always_inline]] inline void append_padded(Out& out, const Piece& piece,
                                                 std::string_view text) {
    const std::size_t padding = piece.width > text.size() ? piece.width - text.size() : 0;
    if (padding > 0 && !piece.left_aligned) {
        out.append(padding, ' ');
    }
    if constexpr (LaysOutLines<Out>) {
        out.append_field(text);
    } else {
        out.append(text);
    }
    if (padding > 0 && piece.left_aligned) {
        out.append(padding, ' ');
    }
}

// Appends `value` as the piece says, its digits, zeros and sign laid out from the right in a
// small field, as printf puts them.
template <typename Out>
[[gnu::always_inline]] inline void append_number(Out& out, const Piece& piece, int value) {
    constexpr std::size_t FIELD = 255 + 1 + 10;  // the widest zeros, a sign, the most digits
    std::array<char, FIELD> field;               // only what is laid out below is read
    char* const end = field.data() + FIELD;
    char* start = end;
    // The magnitude as unsigned, so that the most negative int has one too.
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        *--start = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const char sign = value < 0 ? '-' : piece.always_signed ? '+' : '\0';
    const std::size_t length = static_cast<std::size_t>(end - start) + (sign != '\0' ? 1 : 0);
    if (piece.zero_padded && !piece.left_aligned && piece.width > length) {
        for (std::size_t zeros = piece.width - length; zeros > 0; --zeros) {
            *--start = '0';
        }
    }
    if (sign != '\0') {
        *--start = sign;
    }
    append_padded(out, piece, std::string_view(start, static_cast<std::size_t>(end - start)));
}

// A literal with escapes is appended in the runs between them: "%%" is one '%', and a mark is
// handed to an output that lays lines out, and is nothing to any other.
template <typename Out>
void append_escaped_literal(Out& out, std::string_view literal) {
    for (std::size_t escape = literal.find('%'); escape != std::string_view::npos;
         escape = literal.find('%')) {
        out.append(literal.substr(0, escape));
        const char kind = literal[escape + 1];  // an escape is always two bytes of the literal
        if (kind == '%') {
            out.push_back('%');
        } else if constexpr (LaysOutLines<Out>) {
            out.mark(kind);
        }
        literal.remove_prefix(escape + 2);
    }
    out.append(literal);
}

// A literal whose marks stand together in its text is written in the two runs around them, the
// marks handed over between them, with no search for them. It is filled apart from the loop over
// the pieces, which then stays as small as a template without marks needs (bench/run.py, the
// pipes).
template <typename Out>
[[gnu::noinline]] void append_marked_literal(Out& out, std::string_view literal,
                                             const Piece& piece) {
    if (piece.literal_escaped != 0) {
        append_escaped_literal(out, literal);
        return;
    }
    const std::size_t after =
        std::size_t{piece.inner_marks_at} + std::size_t{2} * piece.inner_marks;
    out.append(literal.substr(0, piece.inner_marks_at));
    if constexpr (LaysOutLines<Out>) {
        for (std::size_t at = piece.inner_marks_at; at < after; at += 2) {
            out.mark(literal[at + 1]);
        }
    }
    out.append(literal.substr(after));
}

template <typename Out>
void append_literal(Out& out, const char* text, const Piece& piece) {
    const std::string_view literal(text, piece.literal_length);
    if (piece.literal_escaped != 0 || piece.inner_marks != 0) [[unlikely]] {
        append_marked_literal(out, literal, piece);
        return;
    }
    out.append(literal);
}

// Hands the marks of `bits` (mark_bit) to an output that lays lines out.
template <typename Out>
void hand_marks(Out& out, std::uint8_t bits) {
    if constexpr (LaysOutLines<Out>) {
        for (const char mark : MARKS) {
            if ((bits & mark_bit(mark)) != 0) {
                out.mark(mark);
            }
        }
    }
}

template <typename Out>
void append_pieces(Out& out, const char* text, std::span<const Piece> pieces,
                   const Argument* arguments) {
    for (const Piece& piece : pieces) {
        append_literal(out, text, piece);
        hand_marks(out, piece.marks_before);
        text += piece.literal_length + piece.placeholder_length;
        switch (piece.conversion) {
            case 'd':
                append_number(out, piece, arguments->number);
                break;
            case 's':
                append_padded(out, piece, arguments->text);
                break;
            case 'c': {
                const char character = static_cast<char>(arguments->number);
                append_padded(out, piece, std::string_view(&character, 1));
                break;
            }
            default:  // the last piece
                return;
        }
        hand_marks(out, piece.marks_after);
        ++arguments;
    }
}

}  // namespace grimspire::text_format
