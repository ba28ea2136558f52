#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "program/program.hpp"
#include "support/printf_text.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire {
namespace {

using testing::printf_text;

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

}  // namespace
}  // namespace grimspire
