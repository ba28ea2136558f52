// The terminal side of the program: where input comes from and output goes, the buffered console
// every screen writes to and reads from, the checked templates, and the one-line-per-choice rule.
// It knows nothing of save files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace grimspire {

// Where the user's answers come from: standard input, or a script held in memory.
class InputSource {
  public:
    virtual ~InputSource() = default;
    // Delivers up to `buffer.size()` bytes, waiting for them if need be; 0 at the end of input.
    virtual std::size_t read_some(std::span<char> buffer) = 0;
};

// Where everything the session shows goes: standard output or error, or a string.
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    // Writes all of `bytes` or throws WriteFailure.
    virtual void write_all(std::string_view bytes) = 0;
    // The descriptor the bytes are written to, -1 for none: a caller that opened a file to read
    // asks what it is, and must not write into that file.
    virtual int descriptor() const { return -1; }
};

// Output that could not be written; `error_number` is the system's errno.
struct WriteFailure {
    int error_number;
};

class DescriptorInput final : public InputSource {
  public:
    explicit DescriptorInput(int descriptor) : descriptor_(descriptor) {}
    // A read that fails (a closed descriptor included) is the end of input; a non-blocking
    // descriptor with nothing to read yet is waited for.
    std::size_t read_some(std::span<char> buffer) override;

  private:
    int descriptor_;
};

class DescriptorOutput final : public OutputSink {
  public:
    explicit DescriptorOutput(int descriptor) : descriptor_(descriptor) {}
    // A non-blocking descriptor without room is waited for.
    void write_all(std::string_view bytes) override;
    int descriptor() const override { return descriptor_; }

  private:
    int descriptor_;
};

class StringInput final : public InputSource {
  public:
    explicit StringInput(std::string text) : text_(std::move(text)) {}
    std::size_t read_some(std::span<char> buffer) override;

  private:
    std::string text_;
    std::size_t position_ = 0;
};

class StringOutput final : public OutputSink {
  public:
    void write_all(std::string_view bytes) override { text_.append(bytes); }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// A choice is the last character of a line; NO_CHOICE stands for none.
inline constexpr char NO_CHOICE = '\0';

// Buffers both directions. Output goes out when the buffer fills, at the end of the session and
// before any read that may wait for input, so a program driving this one through pipes sees each
// prompt before it has to answer, and a script read in one go is answered in one write.
class Console {
  public:
    // Both fit in the heap the C library sets up at start, so that a session makes no call into
    // the kernel to grow the heap and none to shrink it at its end: every call counts at
    // start-up (bench/run.py, open and exit).
    static constexpr std::size_t INPUT_BUFFER_SIZE = std::size_t{16} * 1024;
    static constexpr std::size_t OUTPUT_BUFFER_SIZE = std::size_t{32} * 1024;

    Console(InputSource& input, OutputSink& output);

    // Appends `text` to the buffer; text that does not fit in what is left of it goes out at
    // once, right behind it. What fits is copied here, inline, since a page is appended in pieces
    // of a few bytes each and this is the per-piece path (bench/run.py, the full tour).
    void append(std::string_view text) {
        if (text.size() <= OUTPUT_BUFFER_SIZE - output_used_) {
            std::memcpy(output_buffer_.get() + output_used_, text.data(), text.size());
            output_used_ += text.size();
        } else {
            append_past_buffer(text);
        }
    }
    void append(std::size_t count, char c) {
        if (count <= OUTPUT_BUFFER_SIZE - output_used_) {
            std::memset(output_buffer_.get() + output_used_, c, count);
            output_used_ += count;
        } else {
            for (; count > 0; --count) {
                push_back(c);
            }
        }
    }
    void push_back(char c) {
        if (output_used_ == OUTPUT_BUFFER_SIZE) {
            flush();
        }
        output_buffer_[output_used_++] = c;
    }
    void flush();

    // Whether a read has found no line left: the end of input ends the session as Exit does, so
    // every menu returns once it is set. It is a state, not an exception, because it is how most
    // scripted sessions end, and the first exception a program throws is not cheap.
    bool out_of_lines() const { return out_of_lines_; }
    void found_no_line() { out_of_lines_ = true; }

    // The next input byte, or -1 at the end of input.
    int next_byte() {
        return input_position_ < input_end_ || refill()
                   ? static_cast<unsigned char>(input_buffer_[input_position_++])
                   : -1;
    }
    int peek_byte() {
        return input_position_ < input_end_ || refill()
                   ? static_cast<unsigned char>(input_buffer_[input_position_])
                   : -1;
    }

  private:
    bool refill();
    void append_past_buffer(std::string_view text);

    InputSource& input_;
    OutputSink& output_;
    // Both buffers are left uninitialised: only the bytes a read delivers or a write puts there
    // are ever looked at, so a short session touches a page or two of each.
    std::unique_ptr<char[]> input_buffer_;
    std::size_t input_position_ = 0;
    std::size_t input_end_ = 0;
    bool input_ended_ = false;
    bool out_of_lines_ = false;
    std::unique_ptr<char[]> output_buffer_;
    std::size_t output_used_ = 0;
};

void write_text(Console& console, std::string_view text);
void write_line(Console& console, std::string_view text);

// Reads one line and returns its last character, or `current` for an empty line. A carriage
// return just before the newline is dropped. A last line without a newline still counts. With no
// line left it returns NO_CHOICE and the console is out_of_lines().
char read_choice(Console& console, char current);

// Reads and discards one line.
void wait_for_enter(Console& console);

char upper_case(char choice);
char mark_character(bool owned);

// C0 controls, DEL and the C1 controls (0x80..0x9F), which some terminals act on as a single byte.
inline bool is_control_character(unsigned char c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Text from outside (a path, an argument) as a terminal or the web page may show it: each
// character of valid UTF-8 kept, but every control (C0, DEL, and C1 whether a lone byte or
// encoded), every bidirectional control (Unicode's Bidi_Control set: U+061C, U+200E, U+200F,
// U+202A..U+202E, U+2066..U+2069), the line and paragraph separators (U+2028, U+2029), the
// characters that show as nothing (U+00AD, U+200B, U+2060, U+FEFF) and every byte that is not
// part of a valid character becomes "?", so that no escape sequence gets through, nothing
// reorders or breaks the rest of the line and nothing in it hides.
std::string terminal_safe_text(std::string_view text);

// Character value `c` (0..255) as UTF-8: one byte up to 0x7F, two from 0x80.
void append_utf8(std::string& out, unsigned char c);

// Templates: printf-style format strings with the few placeholders the screens use (%d, %c and
// %s, the flags '-', '+' and '0' and a field width, and %% for a percent sign), filled as printf
// fills them. Each template is taken apart while compiling and checked against its arguments
// there: a placeholder without an argument of its kind does not compile.
namespace text_format {

// One placeholder and the literal text before it; a template's last piece is only text.
struct Piece {
    std::uint16_t literal_length = 0;     // template bytes before the placeholder
    std::uint8_t placeholder_length = 0;  // the placeholder's own bytes, its '%' included
    std::uint8_t width = 0;
    char conversion = '\0';  // 'd', 'c' or 's'; none in the last piece
    bool left_aligned = false;
    bool always_signed = false;
    bool zero_padded = false;
    bool literal_has_percent = false;  // the literal holds "%%", which stands for one '%'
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

void write_pieces(Console& console, const char* text, std::span<const Piece> pieces,
                  const Argument* arguments);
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
            if (at + 1 < end && text[at + 1] == '%') {
                pieces_[piece].literal_has_percent = true;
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

// Writes the template with its placeholders filled from `arguments`, or returns it as a text.
template <typename... Args>
void write_formatted(Console& console, Template<std::type_identity_t<Args>...> format,
                     const Args&... arguments) {
    const std::array<text_format::Argument, sizeof...(Args)> values{
        text_format::argument(arguments)...};
    text_format::write_pieces(console, format.text(), format.pieces(), values.data());
}
template <typename... Args>
std::string format_text(Template<std::type_identity_t<Args>...> format, const Args&... arguments) {
    const std::array<text_format::Argument, sizeof...(Args)> values{
        text_format::argument(arguments)...};
    return text_format::format_pieces(format.text(), format.pieces(), values.data());
}

}  // namespace grimspire
