// The console front end: the session entry that main and the tests call, and the conventions
// every screen shares for writing text and reading one line at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_format.hpp"
#include "save/save_image.hpp"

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
};

// Output that could not be written; `error_number` is the system's errno.
struct WriteFailure {
    int error_number;
};

class DescriptorInput final : public InputSource {
  public:
    explicit DescriptorInput(int descriptor) : descriptor_(descriptor) {}
    // A read that fails (a closed descriptor included) is the end of input.
    std::size_t read_some(std::span<char> buffer) override;

  private:
    int descriptor_;
};

class DescriptorOutput final : public OutputSink {
  public:
    explicit DescriptorOutput(int descriptor) : descriptor_(descriptor) {}
    void write_all(std::string_view bytes) override;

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

// Runs the whole program: `arguments` are those after the program name, options first, then the
// save file's path; what follows the path is ignored. Returns the exit status.
int run_inspector(const std::vector<std::string>& arguments, InputSource& input, OutputSink& output,
                  OutputSink& error);

// Loads the already opened save file and writes every slot to `output` as one JSON document. A
// load failure writes its message to `error` and nothing to `output`, with status 1.
int run_json_dump(SaveFile& save_file, OutputSink& output, OutputSink& error);

// Loads the already opened save file and runs the menus until Exit or the end of input.
int run_loaded_session(SaveFile& save_file, InputSource& input, OutputSink& output,
                       OutputSink& error);

// A choice is the last character of a line; NO_CHOICE stands for none.
inline constexpr char NO_CHOICE = '\0';

// Buffers both directions. Output goes out when the buffer fills, at the end of the session and
// before any read that may wait for input, so a program driving this one through pipes sees each
// prompt before it has to answer, and a script read in one go is answered in one write.
class Console {
  public:
    static constexpr std::size_t INPUT_BUFFER_SIZE = std::size_t{64} * 1024;
    static constexpr std::size_t OUTPUT_BUFFER_SIZE = std::size_t{64} * 1024;

    Console(InputSource& input, OutputSink& output);

    // Text that does not fit in what is left of the buffer goes out at once, right behind it.
    void append(const char* text, std::size_t length) {
        if (length <= OUTPUT_BUFFER_SIZE - output_used_) {
            std::memcpy(output_buffer_.get() + output_used_, text, length);
            output_used_ += length;
        } else {
            write_through(text, length);
        }
    }
    void push_back(char c) {
        if (output_used_ == OUTPUT_BUFFER_SIZE) {
            flush();
        }
        output_buffer_[output_used_++] = c;
    }
    void flush();

    // For a writer that fills the buffer in place: the free part of the buffer, and where what it
    // filled ends.
    std::span<char> free_output() {
        return {output_buffer_.get() + output_used_, OUTPUT_BUFFER_SIZE - output_used_};
    }
    void output_filled_to(const char* end) {
        output_used_ = static_cast<std::size_t>(end - output_buffer_.get());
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
    void write_through(const char* text, std::size_t length);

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

// Reads one line and returns its last character, or `current` for an empty line. A carriage
// return just before the newline is dropped. A last line without a newline still counts. With no
// line left it returns NO_CHOICE and the console is out_of_lines().
char read_choice(Console& console, char current);

// Reads and discards one line.
void wait_for_enter(Console& console);

char upper_case(char choice);
char mark_character(bool owned);

// The slot's name made safe for a terminal: control characters are shown as '?'.
std::string shown_name(const SlotRecord& record);

}  // namespace grimspire
