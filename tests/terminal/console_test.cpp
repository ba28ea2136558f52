#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "program/program.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire {
namespace {

// The choices that successive reads return for `input`; the list ends where input ends.
std::vector<char> choices_read(const std::string& input, char start, std::size_t reads) {
    StringInput in(input);
    StringOutput out;
    Console console(in, out);
    std::vector<char> choices;
    char choice = start;
    for (std::size_t i = 0; i < reads; ++i) {
        choice = read_choice(console, start == NO_CHOICE ? NO_CHOICE : choice);
        if (console.out_of_lines()) {
            EXPECT_EQ(choice, NO_CHOICE) << "the end of input chooses nothing";
            break;
        }
        choices.push_back(choice);
    }
    return choices;
}

TEST(ReadChoiceTest, TheLastCharacterOfEachLineCounts) {
    struct Case {
        std::string input;
        std::vector<char> choices;
    };
    const Case cases[] = {
        {"7\n", {'7'}},
        {"12\n", {'2'}},
        {"x7\n", {'7'}},
        {"abc\n", {'c'}},
        {"5 \n", {' '}},
        {"\n", {NO_CHOICE}},
        {"3\n\n4\n", {'3', NO_CHOICE, '4'}},
        {"2\r\n", {'2'}},     // CR LF ends a line like LF
        {"2\r\r\n", {'\r'}},  // only the carriage return before the newline is dropped
        {"\r\n", {NO_CHOICE}},
        {"2\r5\n", {'5'}},
        {"\r2\n", {'2'}},
        {"9", {'9'}},  // a last line without a newline still counts
        {"1\n9", {'1', '9'}},
        {"8\r", {'\r'}},  // a carriage return with no newline after it is a character
        {"", {}},         // end of input at once
        {"4\n", {'4'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        EXPECT_EQ(choices_read(c.input, NO_CHOICE, 5), c.choices);
    }
}

TEST(ReadChoiceTest, AnEmptyLineKeepsTheCurrentChoice) {
    StringInput in("\n\r\n6\n");
    StringOutput out;
    Console console(in, out);
    EXPECT_EQ(read_choice(console, '3'), '3');
    EXPECT_EQ(read_choice(console, '3'), '3');
    EXPECT_EQ(read_choice(console, '3'), '6');
    EXPECT_FALSE(console.out_of_lines());
    // The end of input is no choice, not the current one again.
    EXPECT_EQ(read_choice(console, '6'), NO_CHOICE);
    EXPECT_TRUE(console.out_of_lines());
}

TEST(ReadChoiceTest, WaitForEnterConsumesAWholeLineAndEndsWithInput) {
    StringInput in("anything at all\r\n\nlast");
    StringOutput out;
    Console console(in, out);
    wait_for_enter(console);
    EXPECT_EQ(read_choice(console, NO_CHOICE), NO_CHOICE);
    wait_for_enter(console);
    EXPECT_FALSE(console.out_of_lines());
    wait_for_enter(console);
    EXPECT_TRUE(console.out_of_lines());
}

// Input that arrives one line per read, as from a person typing, and notes what had been written
// by the time each read had to wait.
class TypedLines final : public InputSource {
  public:
    TypedLines(std::vector<std::string> lines, const StringOutput& screen)
        : lines_(std::move(lines)), screen_(screen) {}
    std::size_t read_some(std::span<char> buffer) override {
        seen_at_each_wait.push_back(screen_.text());
        if (next_ == lines_.size()) return 0;
        const std::string& line = lines_[next_++];
        std::copy(line.begin(), line.end(), buffer.begin());
        return line.size();
    }
    std::vector<std::string> seen_at_each_wait;

  private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    const StringOutput& screen_;
};

TEST(ConsoleOutputTest, EverythingWrittenIsOutBeforeAReadWaits) {
    StringOutput screen;
    TypedLines typed({"1\n", "2\n3\n"}, screen);
    Console console(typed, screen);
    write_line(console, "first prompt");
    EXPECT_EQ(screen.text(), "") << "nothing goes out before it must";
    EXPECT_EQ(read_choice(console, NO_CHOICE), '1');
    write_line(console, "second prompt");
    EXPECT_EQ(read_choice(console, NO_CHOICE), '2');
    // The answer to this one is already buffered: no need to write before reading it.
    write_line(console, "third prompt");
    EXPECT_EQ(read_choice(console, NO_CHOICE), '3');
    write_line(console, "last words");
    EXPECT_EQ(read_choice(console, NO_CHOICE), NO_CHOICE);
    EXPECT_TRUE(console.out_of_lines());
    EXPECT_EQ(
        typed.seen_at_each_wait,
        (std::vector<std::string>{"first prompt\n", "first prompt\nsecond prompt\n",
                                  "first prompt\nsecond prompt\nthird prompt\nlast words\n"}));
}

TEST(ConsoleOutputTest, AFullBufferGoesOutWithoutWaitingForARead) {
    StringOutput screen;
    StringInput no_input("");
    Console console(no_input, screen);
    const std::string block(1000, 'x');
    std::size_t written = 0;
    while (screen.text().empty() && written < 1024 * 1024) {
        write_text(console, block);
        written += block.size();
    }
    EXPECT_FALSE(screen.text().empty()) << "a megabyte was held back";
    EXPECT_EQ(screen.text(), std::string(written, 'x'));
}

TEST(ConsoleOutputTest, ALineEndThatMeetsAFullBufferComesOutAfterIt) {
    StringOutput screen;
    StringInput no_input("");
    Console console(no_input, screen);
    const std::string filling(Console::OUTPUT_BUFFER_SIZE, 'y');
    write_text(console, filling);
    write_line(console, "");
    EXPECT_EQ(screen.text(), filling);
    console.flush();
    EXPECT_EQ(screen.text(), filling + "\n");
}

// A sink that fails as a full disk does, after taking `capacity` bytes.
class FullDisk final : public OutputSink {
  public:
    explicit FullDisk(std::size_t capacity) : capacity_(capacity) {}
    void write_all(std::string_view bytes) override {
        ++writes;
        if (bytes.size() > capacity_) throw WriteFailure{ENOSPC};
        capacity_ -= bytes.size();
    }
    int writes = 0;

  private:
    std::size_t capacity_;
};

TEST(ConsoleOutputTest, AFailedWriteEndsTheSessionWithoutReadingFurther) {
    const auto save = fixture::demo_save().bytes();
    const testing::TempSaveFile file(save);
    // Each line is a main-menu choice; a session that went on reading would ask for more.
    StringOutput screen;
    TypedLines typed({"2\n", "\n", "7\n"}, screen);
    FullDisk disk(10);
    StringOutput error;
    EXPECT_EQ(run_inspector({file.path()}, typed, disk, error), 1);
    EXPECT_EQ(error.text(),
              "grimspire-inspect: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(disk.writes, 1);
    EXPECT_EQ(typed.seen_at_each_wait.size(), 0u);

    // With standard error full as well there is nowhere to say it; the status still tells.
    StringInput answers("7\n");
    FullDisk full_output(0);
    FullDisk full_error(0);
    EXPECT_EQ(run_inspector({file.path()}, answers, full_output, full_error), 1);
    EXPECT_EQ(full_error.writes, 1);
}

// printf itself is the reference for the placeholders the templates use.
std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* format, ...) {
    char text[256];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

#define EXPECT_AS_PRINTF(...) EXPECT_EQ(format_text(__VA_ARGS__), printf_text(__VA_ARGS__))

TEST(FormatTextTest, FillsEveryPlaceholderAsPrintfDoes) {
    const int numbers[] = {0,
                           1,
                           -1,
                           5,
                           -5,
                           9,
                           10,
                           -10,
                           99,
                           100,
                           -100,
                           999,
                           1000,
                           -999,
                           -1000,
                           12345,
                           -12345,
                           65535,
                           255,
                           32767,
                           -32768,
                           2147483647,
                           -2147483647 - 1};
    for (int n : numbers) {
        SCOPED_TRACE(n);
        EXPECT_AS_PRINTF("%d", n);
        EXPECT_AS_PRINTF("[%4d]", n);
        EXPECT_AS_PRINTF("[%+4d]", n);
        EXPECT_AS_PRINTF("[%2d]", n);
        EXPECT_AS_PRINTF("%02d:%02d:%02d", n, n % 3600, n % 60);
    }
    for (const char* text : {"", "a", "Leather Armor", "Intelligence Ring", "Strength Armband!!"}) {
        SCOPED_TRACE(text);
        EXPECT_AS_PRINTF("[%s]", text);
        EXPECT_AS_PRINTF("[%-17s]", text);
        EXPECT_AS_PRINTF("[%-11s]", text);
    }
    for (int c : {int{'X'}, int{' '}, int{'A'}, 0xFF}) {
        EXPECT_AS_PRINTF("%c. [%c]", c, c);
    }
    EXPECT_AS_PRINTF("100%% of %s\n", "it");
    // A percent sign as the template's last two bytes, after a placeholder and alone.
    EXPECT_AS_PRINTF("%d%%", 50);
    EXPECT_AS_PRINTF("%%");
}

TEST(FormatTextTest, LongTextsAreNotCut) {
    EXPECT_EQ(format_text("%s", std::string(5000, 'x').c_str()).size(), 5000u);
    EXPECT_EQ(format_text("%02d:%02d:%02d", 0, 0, -1), "00:00:-1");
}

// The console's buffer may end anywhere in a template: in a literal run, in a padded field, in a
// number. Whichever part goes out first, the whole text arrives once and in order.
TEST(FormatTextTest, ATemplateTheBufferEndCutsThroughComesOutWhole) {
#define CUT_TEMPLATE "%c. %-17s [%2d]%+4d|%05d|%s, and a literal run of more than sixteen bytes\n"
    const std::string long_name(40, 'n');
    const std::string text =
        printf_text(CUT_TEMPLATE, 'A', "Leather Armor", 7, -3, 42, long_name.c_str());
    for (std::size_t room = 0; room <= text.size() + 1; ++room) {
        SCOPED_TRACE(room);
        StringInput no_input("");
        StringOutput screen;
        Console console(no_input, screen);
        const std::string filler(Console::OUTPUT_BUFFER_SIZE - room, '.');
        write_text(console, filler);
        write_formatted(console, CUT_TEMPLATE, 'A', "Leather Armor", 7, -3, 42, long_name.c_str());
        console.flush();
        EXPECT_EQ(screen.text(), filler + text);
    }
#undef CUT_TEMPLATE
}

// Each row's text and what it shows as: a "?" for every byte outside a valid character and for
// every character that a terminal obeys or that reorders the line; every other character kept.
TEST(TerminalSafeTextTest, KeepsValidCharactersAndShowsEverythingElseAsQuestionMarks) {
    struct Row {
        std::string_view text;
        std::string_view shown;
    };
    const Row rows[] = {
        {"plain name.sav", "plain name.sav"},
        {"", ""},
        // Overlong forms of '/' and of U+0000.
        {"\xc0\xaf", "??"},
        {"\xc1\xbf", "??"},
        {"\xe0\x80\xaf", "???"},
        {"\xf0\x80\x80\xaf", "????"},
        {"\xc0\x80", "??"},
        // Surrogates, and values past U+10FFFF.
        {"\xed\xa0\x80", "???"},
        {"\xed\xbf\xbf", "???"},
        {"\xf4\x90\x80\x80", "????"},
        {"\xf5\x80\x80\x80", "????"},
        {"\xff\xfe", "??"},
        // A bad second, third or fourth byte: the lead and what came before the bad byte are
        // "?", and the bad byte is read again on its own, so an ESC there is still caught.
        {"\xc3z", "?z"},
        // Just past either end of the range each byte after the lead may take, and at either
        // end: the second byte after each kind of lead (E0, ED, F0 and F4 narrow its range), then
        // the third and the fourth.
        {"\xc3\x7f", "??"},
        {"\xc3\x80\xc3\xbf", "\xc3\x80\xc3\xbf"},
        {"\xc3\xc0", "??"},
        {"\xe2\x7f\x80", "???"},
        {"\xe2\x80\x80\xe2\xbf\xbf", "\xe2\x80\x80\xe2\xbf\xbf"},
        {"\xe2\xc0\x80", "???"},
        {"\xe0\x9f\xbf", "???"},
        {"\xe0\xa0\x80\xe0\xbf\xbf", "\xe0\xa0\x80\xe0\xbf\xbf"},
        {"\xe0\xc0\x80", "???"},
        {"\xed\x7f\x80", "???"},
        {"\xed\x80\x80\xed\x9f\xbf", "\xed\x80\x80\xed\x9f\xbf"},
        {"\xf1\x7f\x80\x80", "????"},
        {"\xf1\x80\x80\x80\xf1\xbf\xbf\xbf", "\xf1\x80\x80\x80\xf1\xbf\xbf\xbf"},
        {"\xf1\xc0\x80\x80", "????"},
        {"\xf0\x8f\xbf\xbf", "????"},
        {"\xf0\x90\x80\x80\xf0\xbf\xbf\xbf", "\xf0\x90\x80\x80\xf0\xbf\xbf\xbf"},
        {"\xf0\xc0\x80\x80", "????"},
        {"\xf4\x7f\x80\x80", "????"},
        {"\xf4\x80\x80\x80\xf4\x8f\xbf\xbf", "\xf4\x80\x80\x80\xf4\x8f\xbf\xbf"},
        {"\xe2\x82\x7f", "???"},
        {"\xe2\x82\x80\xe2\x82\xbf", "\xe2\x82\x80\xe2\x82\xbf"},
        {"\xe2\x82\xc0", "???"},
        {"\xf0\x9f\x7f\x80", "????"},
        {"\xf0\x9f\x80\x80\xf0\x9f\xbf\x80", "\xf0\x9f\x80\x80\xf0\x9f\xbf\x80"},
        {"\xf0\x9f\xc0\x80", "????"},
        {"\xf0\x9f\x98\x7f", "????"},
        {"\xf0\x9f\x98\x80\xf0\x9f\x98\xbf", "\xf0\x9f\x98\x80\xf0\x9f\x98\xbf"},
        {"\xf0\x9f\x98\xc0", "????"},
        {"\xe2z", "?z"},
        {"\xe2\x82z", "??z"},
        {"\xf0\x9f\x98z", "???z"},
        {"\xe2\x82\x1b[2J", "???[2J"},
        {"\xf0\x9f\x1b[2J", "???[2J"},
        // A sequence cut short by the end of the text.
        {"a\xc3", "a?"},
        {"a\xe2\x82", "a??"},
        {"a\xf0\x9f\x98", "a???"},
        // Controls: C0, DEL, C1 as a lone byte and as UTF-8; U+00A0 is the first kept after them.
        {"\x1b[2J\x07\x7f", "?[2J??"},
        {"\x9b"
         "31m",
         "?31m"},
        {"\xc2\x80", "?"},
        {"\xc2\x9f", "?"},
        {"\xc2\xa0", "\xc2\xa0"},
        // Valid characters of 2, 3 and 4 bytes, up to the last value there is.
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        // Unicode's Bidi_Control set: U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069.
        {"x\xd8\x9cy", "x?y"},
        {"a\xe2\x80\x8e"
         "b",
         "a?b"},
        {"\xe2\x80\x8f", "?"},
        {"\xe2\x80\xaa", "?"},
        {"\xe2\x80\xab", "?"},
        {"\xe2\x80\xac", "?"},
        {"\xe2\x80\xad", "?"},
        {"a\xe2\x80\xae"
         "b.sav",
         "a?b.sav"},
        {"\xe2\x81\xa6", "?"},
        {"\xe2\x81\xa7", "?"},
        {"\xe2\x81\xa8", "?"},
        {"\xe2\x81\xa9", "?"},
        // The line and paragraph separators, which break the line, and what shows as nothing:
        // the soft hyphen, the zero-width space, the word joiner and the byte order mark.
        {"a\xe2\x80\xa8"
         "b",
         "a?b"},
        {"\xe2\x80\xa9", "?"},
        {"a\xc2\xad"
         "b",
         "a?b"},
        {"\xe2\x80\x8b", "?"},
        {"\xe2\x81\xa0", "?"},
        {"\xef\xbb\xbf"
         "a.sav",
         "?a.sav"},
        // Their neighbours on either side stay: U+00AC, U+00AE, U+061B, U+061D, U+200A, U+200C,
        // U+200D, U+2010, U+2027, U+202F, U+205F, U+2061, U+2065, U+206A, U+FEFE, U+FF00.
        {"\xc2\xac", "\xc2\xac"},
        {"\xc2\xae", "\xc2\xae"},
        {"\xd8\x9b", "\xd8\x9b"},
        {"\xd8\x9d", "\xd8\x9d"},
        {"\xe2\x80\x8a", "\xe2\x80\x8a"},
        {"\xe2\x80\x8c", "\xe2\x80\x8c"},
        {"\xe2\x80\x8d", "\xe2\x80\x8d"},
        {"\xe2\x80\x90", "\xe2\x80\x90"},
        {"\xe2\x80\xa7", "\xe2\x80\xa7"},
        {"\xe2\x80\xaf", "\xe2\x80\xaf"},
        {"\xe2\x81\x9f", "\xe2\x81\x9f"},
        {"\xe2\x81\xa1", "\xe2\x81\xa1"},
        {"\xe2\x81\xa5", "\xe2\x81\xa5"},
        {"\xe2\x81\xaa", "\xe2\x81\xaa"},
        {"\xef\xbb\xbe", "\xef\xbb\xbe"},
        {"\xef\xbc\x80", "\xef\xbc\x80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::string(row.text)));
        EXPECT_EQ(terminal_safe_text(row.text), row.shown);
    }
}

}  // namespace
}  // namespace grimspire
