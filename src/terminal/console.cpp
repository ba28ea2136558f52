#include "terminal/terminal.hpp"

namespace grimspire {

// The emscripten C++ library lacks make_unique_for_overwrite; a plain new[] of char leaves the
// bytes uninitialised just the same.
Console::Console(InputSource& input, OutputSink& output)
    : input_(input),
      output_(output),
      input_buffer_(new char[INPUT_BUFFER_SIZE]),
      output_buffer_(new char[OUTPUT_BUFFER_SIZE]) {}

void Console::append_past_buffer(std::string_view text) {
    // Everything written so far goes out with the text, so nothing waits behind a full buffer.
    flush();
    output_.write_all(text);
}

void Console::flush() {
    if (output_used_ > 0) {
        output_.write_all(std::string_view(output_buffer_.get(), output_used_));
        output_used_ = 0;
    }
}

bool Console::refill() {
    if (input_ended_) {
        return false;
    }
    // About to wait for input: whatever is on screen, the prompt included, must be seen first.
    flush();
    input_position_ = 0;
    input_end_ = input_.read_some(std::span<char>(input_buffer_.get(), INPUT_BUFFER_SIZE));
    input_ended_ = input_end_ == 0;
    return !input_ended_;
}

void write_text(Console& console, std::string_view text) {
    console.append(text);
}

void write_line(Console& console, std::string_view text) {
    console.append(text);
    console.push_back('\n');
}

char read_choice(Console& console, char current) {
    char choice = current;
    bool read_anything = false;
    for (;;) {
        const int c = console.next_byte();
        if (c < 0) {
            if (!read_anything) {
                console.found_no_line();
                return NO_CHOICE;
            }
            return choice;
        }
        read_anything = true;
        if (c == '\n') {
            return choice;
        }
        if (c == '\r' && console.peek_byte() == '\n') {
            continue;
        }
        choice = static_cast<char>(c);
    }
}

void wait_for_enter(Console& console) {
    read_choice(console, NO_CHOICE);
}

char upper_case(char choice) {
    return choice >= 'a' && choice <= 'z' ? static_cast<char>(choice - 'a' + 'A') : choice;
}

char mark_character(bool owned) {
    return owned ? 'X' : ' ';
}

}  // namespace grimspire
