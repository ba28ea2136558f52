#include "console/console_io.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace grimspire {
namespace {

// The choices that successive reads return for `input`; the list ends where input ends.
std::vector<char> choices_read(const std::string& input, char start, std::size_t reads) {
    std::istringstream in(input);
    std::ostringstream out;
    Console console{in, out};
    std::vector<char> choices;
    char choice = start;
    try {
        for (std::size_t i = 0; i < reads; ++i) {
            choice = read_choice(console, start == NO_CHOICE ? NO_CHOICE : choice);
            choices.push_back(choice);
        }
    } catch (const InputEnded&) {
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
        SCOPED_TRACE(testing::PrintToString(c.input));
        EXPECT_EQ(choices_read(c.input, NO_CHOICE, 5), c.choices);
    }
}

TEST(ReadChoiceTest, AnEmptyLineKeepsTheCurrentChoice) {
    std::istringstream in("\n\r\n6\n");
    std::ostringstream out;
    Console console{in, out};
    EXPECT_EQ(read_choice(console, '3'), '3');
    EXPECT_EQ(read_choice(console, '3'), '3');
    EXPECT_EQ(read_choice(console, '3'), '6');
    EXPECT_THROW(read_choice(console, '6'), InputEnded);
}

TEST(ReadChoiceTest, WaitForEnterConsumesAWholeLineAndEndsWithInput) {
    std::istringstream in("anything at all\r\n\nlast");
    std::ostringstream out;
    Console console{in, out};
    wait_for_enter(console);
    EXPECT_EQ(read_choice(console, NO_CHOICE), NO_CHOICE);
    wait_for_enter(console);
    EXPECT_THROW(wait_for_enter(console), InputEnded);
}

TEST(ReadChoiceTest, AReadFlushesWhatWasWrittenFirst) {
    // An output stream with its own buffer, to see what has been flushed by the time of a read.
    struct CountingBuffer : std::stringbuf {
        int syncs = 0;
        int sync() override {
            ++syncs;
            return std::stringbuf::sync();
        }
    } counting;
    std::ostream counted(&counting);
    std::istringstream in("1\n");
    Console console{in, counted};
    write_line(console, "prompt");
    read_choice(console, NO_CHOICE);
    EXPECT_EQ(counting.syncs, 1);
    EXPECT_EQ(counting.str(), "prompt\n");
}

TEST(ShownNameTest, ControlCharactersBecomeQuestionMarks) {
    struct Case {
        std::string decoded;
        std::string shown;
    };
    const Case cases[] = {
        {"QUILL", "QUILL"},
        {"\x1b[2J", "?[2J"},
        {std::string("\x01\x1f\x7f\x80\x9f", 5), "?????"},
        {"\x20\x7e\xa0\xff", "\x20\x7e\xa0\xff"},
    };
    for (const Case& c : cases) {
        SlotRecord record;
        record.in_use = 1;
        std::copy(c.decoded.begin(), c.decoded.end(), record.name.begin());
        EXPECT_EQ(shown_name(record), c.shown) << testing::PrintToString(c.decoded);
    }
}

TEST(FormatTextTest, FillsPlaceholdersExactly) {
    EXPECT_EQ(format_text("%02d:%02d:%02d", 0, 0, -1), "00:00:-1");
    EXPECT_EQ(format_text("[%s]", ""), "[]");
    EXPECT_EQ(format_text("%s", std::string(5000, 'x').c_str()).size(), 5000u);
}

}  // namespace
}  // namespace grimspire
