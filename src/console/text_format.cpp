#include "console/text_format.hpp"

#include <cstring>

#include "console/console_io.hpp"

namespace grimspire::text_format {
namespace {

// The first and the last N bytes of a run of N to 2N bytes, which between them cover it. Both are
// read before either is written, and each copy has a fixed size, so it compiles to a load and a
// store.
template <std::size_t N>
[[gnu::always_inline]] inline void copy_ends(char* to, const char* from, std::size_t length) {
    char head[N];
    char tail[N];
    std::memcpy(head, from, N);
    std::memcpy(tail, from + length - N, N);
    std::memcpy(to, head, N);
    std::memcpy(to + length - N, tail, N);
}

// Most pieces are a few bytes long, and a call to memcpy costs more than such a copy. Nothing
// outside [from, from + length) is read.
[[gnu::always_inline]] inline void copy_bytes(char* to, const char* from, std::size_t length) {
    if (length > 16) {
        std::memcpy(to, from, length);
    } else if (length >= 8) {
        copy_ends<8>(to, from, length);
    } else if (length >= 4) {
        copy_ends<4>(to, from, length);
    } else if (length > 0) {
        const char first = from[0];
        const char middle = from[length / 2];
        const char last = from[length - 1];
        to[0] = first;
        to[length / 2] = middle;
        to[length - 1] = last;
    }
}

// Fills the console's buffer in place. The free part of the buffer is held in two local
// pointers, which the compiler keeps in registers; the console's own count would be reloaded
// after every byte stored through a char pointer.
class BufferWriter {
  public:
    static constexpr std::size_t SHORT = 16;

    explicit BufferWriter(Console& console) : console_(console) { take_free_output(); }
    void finish() { console_.output_filled_to(put_); }

    [[gnu::always_inline]] void append(const char* text, std::size_t length) {
        if (length <= room()) {
            copy_bytes(put_, text, length);
            put_ += length;
        } else {
            overflow(text, length);
        }
    }
    [[gnu::always_inline]] void append(std::size_t count, char c) {
        if (count <= SHORT && SHORT <= room()) {
            std::memset(put_, c, SHORT);  // the bytes past `count` are free space still
            put_ += count;
        } else {
            fill(count, c);
        }
    }
    [[gnu::always_inline]] void push_back(char c) {
        if (put_ == limit_) {
            overflow(&c, 1);
        } else {
            *put_++ = c;
        }
    }

  private:
    std::size_t room() const { return static_cast<std::size_t>(limit_ - put_); }
    void take_free_output() {
        const std::span<char> free = console_.free_output();
        put_ = free.data();
        limit_ = free.data() + free.size();
    }
    // The console sends the full buffer and the text on, and the writer starts on the empty one.
    [[gnu::noinline]] void overflow(const char* text, std::size_t length) {
        finish();
        console_.append(text, length);
        take_free_output();
    }
    [[gnu::noinline]] void fill(std::size_t count, char c) {
        for (; count > 0; --count) {
            push_back(c);
        }
    }

    Console& console_;
    char* put_ = nullptr;
    char* limit_ = nullptr;
};

// `Out` is a BufferWriter or a string: anything with append(text, length), append(count, c) and
// push_back(c).
template <typename Out>
[[gnu::always_inline]] inline void append_padded(Out& out, const Piece& piece, const char* text,
                                                 std::size_t length) {
    const std::size_t padding = piece.width > length ? piece.width - length : 0;
    if (padding > 0 && !piece.left_aligned) {
        out.append(padding, ' ');
    }
    out.append(text, length);
    if (padding > 0 && piece.left_aligned) {
        out.append(padding, ' ');
    }
}

// Digits, zeros and sign are laid out from the right in a small field, as printf puts them, and
// go out in one piece.
template <typename Out>
[[gnu::always_inline]] inline void append_number(Out& out, const Piece& piece, int value) {
    constexpr std::size_t FIELD = 255 + 1 + 10;  // the widest zeros, a sign, the most digits
    char field[FIELD];
    char* const end = field + FIELD;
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
        const std::size_t zeros = piece.width - length;
        start -= zeros;
        std::memset(start, '0', zeros);
    }
    if (sign != '\0') {
        *--start = sign;
    }
    append_padded(out, piece, start, static_cast<std::size_t>(end - start));
}

template <typename Out>
[[gnu::always_inline]] inline void append_literal(Out& out, const char* text, const Piece& piece) {
    if (!piece.literal_has_percent) {
        out.append(text, piece.literal_length);
        return;
    }
    for (std::size_t i = 0; i < piece.literal_length; ++i) {
        out.push_back(text[i]);
        if (text[i] == '%') {
            ++i;  // "%%" is one '%'
        }
    }
}

template <typename Out>
[[gnu::always_inline]] inline void append_pieces(Out& out, const char* text,
                                                 std::span<const Piece> pieces,
                                                 const Argument* arguments) {
    for (const Piece& piece : pieces) {
        append_literal(out, text, piece);
        text += piece.literal_length + piece.placeholder_length;
        switch (piece.conversion) {
            case 'd':
                append_number(out, piece, arguments->number);
                break;
            case 's':
                append_padded(out, piece, arguments->text, std::strlen(arguments->text));
                break;
            case 'c': {
                const char character = static_cast<char>(arguments->number);
                append_padded(out, piece, &character, 1);
                break;
            }
            default:  // the last piece
                return;
        }
        ++arguments;
    }
}

}  // namespace

void write_pieces(Console& console, const char* text, std::span<const Piece> pieces,
                  const Argument* arguments) {
    BufferWriter writer(console);
    append_pieces(writer, text, pieces, arguments);
    writer.finish();
}

std::string format_pieces(const char* text, std::span<const Piece> pieces,
                          const Argument* arguments) {
    std::string formatted;
    append_pieces(formatted, text, pieces, arguments);
    return formatted;
}

}  // namespace grimspire::text_format
