// The terminal side of the program: where input comes from and output goes, the buffered console
// every screen writes to and reads from, the checked templates written to it, the width the
// screens are laid out for, and the one-line-per-choice rule. It knows nothing of save files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "text/format.hpp"
#include "text/layout.hpp"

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
    // The columns of the terminal window the bytes show in, asked anew at each call, so that a
    // window resized since is followed: none where they show in no terminal, 0 for a terminal
    // that does not say.
    virtual std::optional<std::size_t> columns() const { return std::nullopt; }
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
    std::optional<std::size_t> columns() const override;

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

// The width the screens are laid out for: none, so that every line is written as it is; a number
// of columns given; or the terminal's, asked before each screen.
struct ScreenWidth {
    enum class Source : std::uint8_t { None, Given, Terminal };
    Source source = Source::None;
    std::size_t columns = 0;  // when Given: at least NARROWEST_WIDTH

    static ScreenWidth given(std::size_t columns) { return {Source::Given, columns}; }
    static ScreenWidth terminal() { return {Source::Terminal, 0}; }
};

// Returns the width to lay out for on a terminal of `columns` (0: it does not say): its own, but
// not fewer than NARROWEST_WIDTH columns; 0 for none.
std::size_t terminal_width(std::size_t columns);

// Returns the width to lay out for on `output` as `width` says, asked now: 0 for none.
std::size_t width_now(const ScreenWidth& width, const OutputSink& output);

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

    Console(InputSource& input, OutputSink& output, ScreenWidth width = {});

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
            write_out();
        }
        output_buffer_[output_used_++] = c;
    }
    // Writes out everything appended so far, a line not yet ended included.
    void flush();

    // Where the lines go to be laid out for the width of this screen, or null when they are
    // written as they are: the screens' writes check it once each, and then append their pieces
    // here, or to the console itself.
    LineLayout* layout() { return layout_; }
    // Writes out what the layout has laid out.
    void take_laid_out();
    // A new screen begins, after an answer was read: the terminal's width is asked again, if the
    // screens follow it.
    void begin_screen() {
        if (width_.source == ScreenWidth::Source::Terminal) {
            follow_terminal();
        }
    }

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
    void write_out();
    void lay_out_for(std::size_t width);
    void follow_terminal();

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
    ScreenWidth width_;
    // Made only for a session that lays its screens out; layout_ points at it while it does.
    std::unique_ptr<LineLayout> layout_storage_;
    LineLayout* layout_ = nullptr;
};

// These write text that holds no marks: write_text as it is, each line of it left whole;
// write_prose with every line prose; write_line the same and a line end after it; write_rule a
// rule of dashes and its line end.
void write_text(Console& console, std::string_view text);
void write_prose(Console& console, std::string_view text);
void write_line(Console& console, std::string_view text);
void write_rule(Console& console, std::string_view rule);

// Reads one line and returns its last character, or `current` for an empty line. A carriage
// return just before the newline is dropped. A last line without a newline still counts. With no
// line left it returns NO_CHOICE and the console is out_of_lines().
char read_choice(Console& console, char current);

// Reads and discards one line.
void wait_for_enter(Console& console);

char upper_case(char choice);
char mark_character(bool owned);

// Fills the template's pieces into the console, each field from its argument.
namespace text_format {
void write_pieces(Console& console, const char* text, std::span<const Piece> pieces,
                  const Argument* arguments);
}  // namespace text_format

// Writes the template with its placeholders filled from `arguments`.
template <typename... Args>
void write_formatted(Console& console, Template<std::type_identity_t<Args>...> format,
                     const Args&... arguments) {
    const std::array<text_format::Argument, sizeof...(Args)> values{
        text_format::argument(arguments)...};
    text_format::write_pieces(console, format.text(), format.pieces(), values.data());
}

}  // namespace grimspire
