#include "console/console_io.hpp"

#include <cstdarg>
#include <cstdio>

namespace grimspire {
namespace {

std::string vformat_text(const char* format, std::va_list arguments) GRIMSPIRE_PRINTF_FORMAT(1, 0);

std::string vformat_text(const char* format, std::va_list arguments) {
    std::va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.pop_back();
    return text;
}

bool is_control_character(unsigned char c) {
    return (c >= 0x01 && c <= 0x1F) || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

}  // namespace

void write_text(Console& console, std::string_view text) {
    console.output.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void write_line(Console& console, std::string_view text) {
    write_text(console, text);
    write_text(console, "\n");
}

void write_formatted(Console& console, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    write_text(console, vformat_text(format, arguments));
    va_end(arguments);
}

std::string format_text(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = vformat_text(format, arguments);
    va_end(arguments);
    return text;
}

void flush_output(Console& console) {
    console.output.flush();
}

char read_choice(Console& console, char current) {
    // Whatever is on screen, the prompt included, must reach a program reading through a pipe
    // before this one waits for its answer.
    flush_output(console);
    char choice = current;
    bool read_anything = false;
    for (;;) {
        const int c = console.input.get();
        if (c == std::char_traits<char>::eof()) {
            if (!read_anything) {
                throw InputEnded{};
            }
            return choice;
        }
        read_anything = true;
        if (c == '\n') {
            return choice;
        }
        if (c == '\r' && console.input.peek() == '\n') {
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
        if (is_control_character(static_cast<unsigned char>(c))) {
            c = '?';
        }
    }
    return name;
}

}  // namespace grimspire
