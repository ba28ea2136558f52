// The console front end: the session entry that main and the tests call, and the conventions
// every screen shares for writing text and reading one line at a time.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "save/save_image.hpp"

#if defined(__GNUC__) || defined(__clang__)
#define GRIMSPIRE_PRINTF_FORMAT(format_index, first_argument) \
    __attribute__((format(printf, format_index, first_argument)))
#else
#define GRIMSPIRE_PRINTF_FORMAT(format_index, first_argument)
#endif

namespace grimspire {

// Runs the whole program: `arguments` are those after the program name (the first is the save
// file's path, the rest are ignored). Returns the exit status.
int run_inspector(const std::vector<std::string>& arguments, std::istream& input,
                  std::ostream& output);

// Loads the already opened save file and runs the menus until Exit or the end of input.
int run_loaded_session(std::istream& save_file, std::istream& input, std::ostream& output);

// A choice is the last character of a line; NO_CHOICE stands for none.
inline constexpr char NO_CHOICE = '\0';

struct Console {
    std::istream& input;
    std::ostream& output;
};

// Thrown by the reads when standard input has ended; the session then ends as after Exit.
struct InputEnded {};

void write_text(Console& console, std::string_view text);
void write_line(Console& console, std::string_view text);
void write_formatted(Console& console, const char* format, ...) GRIMSPIRE_PRINTF_FORMAT(2, 3);
std::string format_text(const char* format, ...) GRIMSPIRE_PRINTF_FORMAT(1, 2);
void flush_output(Console& console);

// Reads one line and returns its last character, or `current` for an empty line. A carriage
// return just before the newline is dropped. A last line without a newline still counts.
char read_choice(Console& console, char current);

// Reads and discards one line.
void wait_for_enter(Console& console);

char upper_case(char choice);
char mark_character(bool owned);

// The slot's name made safe for a terminal: control characters are shown as '?'.
std::string shown_name(const SlotRecord& record);

}  // namespace grimspire
