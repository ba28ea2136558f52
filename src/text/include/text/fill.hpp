// Filling a template that was taken apart while compiling: each literal run and each field is
// appended in turn to `Out`, which is anything with append(text), append(count, c) and
// push_back(c) (a std::string, the terminal's console). An output that lays lines out for a width
// (text/layout.hpp) is also given the template's marks, and its text fields apart from its
// literal text. The whole fill is here, in the header, so that each kind of output gets it
// compiled for itself, with no call between the pieces.
#pragma once

#include <array>
#include <cstddef>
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
void append_escaped_literal(Out& out, const char* text, std::size_t length) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != '%') {
            continue;
        }
        out.append(std::string_view(text + run, i - run));
        ++i;  // the escape's second byte
        if (text[i] == '%') {
            out.push_back('%');
        } else if constexpr (LaysOutLines<Out>) {
            out.mark(text[i]);
        }
        run = i + 1;
    }
    out.append(std::string_view(text + run, length - run));
}

template <typename Out>
void append_literal(Out& out, const char* text, const Piece& piece) {
    if (!piece.literal_has_escapes) {
        out.append(std::string_view(text, piece.literal_length));
        return;
    }
    append_escaped_literal(out, text, piece.literal_length);
}

template <typename Out>
void append_pieces(Out& out, const char* text, std::span<const Piece> pieces,
                   const Argument* arguments) {
    for (const Piece& piece : pieces) {
        append_literal(out, text, piece);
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
        ++arguments;
    }
}

}  // namespace grimspire::text_format
