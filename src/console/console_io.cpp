/*
 * Buffers output and input for the screens, and reads the one-character answers to their menus.
 * Text gathers in pending_output_ until wrote() finds 64 KiB or more there, or until refill()
 * flushes it before a read. Helpers that append straight to output_buffer() must therefore call
 * wrote() afterwards, as write_line and write_formatted do.
 */
#include "console/console_io.hpp"

#include <cstdarg>

#include "console/text_format.hpp"

namespace grimspire {
namespace {

constexpr std::size_t INPUT_BUFFER_SIZE = std::size_t{64} * 1024;
constexpr std::size_t OUTPUT_BUFFER_SIZE = std::size_t{64} * 1024;

}  // namespace

Console::Console(InputSource& input, OutputSink& output)
    : input_(input), output_(output), input_buffer_(INPUT_BUFFER_SIZE) {
    pending_output_.reserve(OUTPUT_BUFFER_SIZE);
}

void Console::write(std::string_view text) {
    pending_output_.append(text);
    wrote();
}

void Console::wrote() {
    if (pending_output_.size() >= OUTPUT_BUFFER_SIZE) {
        flush();
    }
}

void Console::flush() {
    if (!pending_output_.empty()) {
        // Cleared only after write_all returns: if it throws, the text is still pending.
        output_.write_all(pending_output_);
        pending_output_.clear();
    }
}

bool Console::refill() {
    // Once a read has delivered nothing, the source is not asked again.
    if (input_ended_) {
        return false;
    }
    // About to wait for input: whatever is on screen, the prompt included, must be seen first.
    flush();
    input_position_ = 0;
    input_end_ = input_.read_some(input_buffer_);
    input_ended_ = input_end_ == 0;
    return !input_ended_;
}

void write_text(Console& console, std::string_view text) {
    console.write(text);
}

void write_line(Console& console, std::string_view text) {
    std::string& out = console.output_buffer();
    out.append(text).push_back('\n');
    console.wrote();
}

void write_formatted(Console& console, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    append_formatted(console.output_buffer(), format, arguments);
    va_end(arguments);
    console.wrote();
}

std::string format_text(const char* format, ...) {
    std::string text;
    std::va_list arguments;
    va_start(arguments, format);
    append_formatted(text, format, arguments);
    va_end(arguments);
    return text;
}

// "ab\n" gives 'b', and "\n" or "\r\n" gives `current`. Input that ends before any byte throws
// InputEnded.
char read_choice(Console& console, char current) {
    char choice = current;
    bool read_anything = false;
    for (;;) {
        const int c = console.next_byte();
        if (c < 0) {
            if (!read_anything) {
                throw InputEnded{};
            }
            return choice;
        }
        read_anything = true;
        if (c == '\n') {
            return choice;
        }
        // Elsewhere in a line a carriage return counts as a character. The peek may refill the
        // buffer, which is harmless as `c` is already a copy.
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

std::string shown_name(const SlotRecord& record) {
    std::string name = slot_name(record);
    for (char& c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed.
        if (is_control_character(static_cast<unsigned char>(c))) {
            c = '?';
        }
    }
    return name;
}

}  // namespace grimspire
