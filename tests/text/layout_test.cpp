// Lines laid out for a width: where each kind of line breaks, and the marks a template hands over.
#include "text/layout.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "support/printf_text.hpp"
#include "text/fill.hpp"
#include "text/format.hpp"

namespace grimspire {
namespace {

// Fills `format` into a layout for `width` and returns what it laid out.
template <typename... Args>
std::string laid_out(std::size_t width, Template<std::type_identity_t<Args>...> format,
                     const Args&... arguments) {
    // The argument types are deduced from the values alone, since type_identity_t keeps the
    // template out of deduction and lets a literal convert to it. A template without placeholders,
    // such as a rule, makes this an array of size zero.
    const std::array<text_format::Argument, sizeof...(Args)> values{
        text_format::argument(arguments)...};
    LineLayout layout(width);
    text_format::append_pieces(layout, format.text(), format.pieces(), values.data());
    // This comes after the last piece and before the text is read, so a template need not end in a
    // newline.
    layout.end_unfinished_line();
    return layout.laid_out();
}

// The marks as these cases use them: "%>" sets the column where continued lines start, "%|" is a
// place where the line may break, and "%~" starts prose, which may break at its spaces.
TEST(LayoutTest, EachKindOfLineBreaksAsItsMarksSay) {
    struct Case {
        const char* what;
        std::size_t width;
        // Already laid out when the table is built, so the loop below only compares.
        std::string text;
        std::string expected;
    };
    // The label takes 13 columns and the whole row 59, so 59 is the last width that keeps one line
    // and 58 moves LCK down. At 40 the indent of 13 leaves 27 columns and is kept; at 30 it would
    // leave 17, and the continued lines start two spaces in instead. The mark stands before the
    // comma, yet the comma stays on the upper line and only the space is dropped.
    const auto stats = [](std::size_t width) {
        return laid_out(width, "Base Stats:  %>STR = %4d%|, DEF = %4d%|, INT = %4d%|, LCK = %4d\n",
                        98, 77, 64, 31);
    };
    // At 40 the first three cells end at column 34 and LCK with its comma would reach 45, so it
    // goes down, indented by the two columns of "* ".
    const auto bonuses = [](std::size_t width) {
        return laid_out(width,
                        "* %>STR: %+4d%|, DEF: %+4d%|, INT: %+4d%|, LCK: %+4d%|, Rarity: %d\n", -10,
                        550, -10, -10, 5);
    };
    // The text arrives through a placeholder, so this also shows that prose breaks at spaces
    // inside a filled-in value.
    const auto prose = [](std::size_t width, const char* text) {
        return laid_out(width, "%~%s\n", text);
    };
    // Prose breaks before the word that would pass the width: "Warning! The calculated value 157"
    // is 33 columns, and a space and "doesn't" would make 41 of 40. A line may fill the width, as
    // the one ending in "or press" does with exactly 40. A newline inside a value leaves prose on,
    // while the template's own newline ends it, so the HP line stays whole at 32 columns in a
    // width of 30. Dashes are cut only when the template writes them; 47 from a value pass a width
    // of 40 untouched.
    const Case cases[] = {
        {"a row that fits", 59, stats(59),
         "Base Stats:  STR =   98, DEF =   77, INT =   64, LCK =   31\n"},
        {"a row without a width", 0, stats(0),
         "Base Stats:  STR =   98, DEF =   77, INT =   64, LCK =   31\n"},
        {"a row one column too long", 58, stats(58),
         "Base Stats:  STR =   98, DEF =   77, INT =   64,\n"
         "             LCK =   31\n"},
        {"a row at 40, under its label", 40, stats(40),
         "Base Stats:  STR =   98, DEF =   77,\n"
         "             INT =   64, LCK =   31\n"},
        {"a row whose label leaves too little room, two spaces in", 30, stats(30),
         "Base Stats:  STR =   98,\n"
         "  DEF =   77, INT =   64,\n"
         "  LCK =   31\n"},
        {"a row under a label of two", 40, bonuses(40),
         "* STR:  -10, DEF: +550, INT:  -10,\n"
         "  LCK:  -10, Rarity: 5\n"},
        {"cells that end in spaces lose them at the break", 20,
         laid_out(20, "HP: %d%|  MP: %d%|  Hearts: %d/%d\n", 612, 240, 87, 150),
         "HP: 612  MP: 240\n"
         "Hearts: 87/150\n"},
        {"no break where none is marked, however long the line", 20,
         laid_out(20, "Elapsed time: %s, and more words\n", "07:48:17"),
         "Elapsed time: 07:48:17, and more words\n"},
        {"prose at the last space that fits", 40,
         prose(40,
               "Warning! The calculated value 157 doesn't match the original checksum value of 0. "
               "Using this file will erase your save games!"),
         "Warning! The calculated value 157\n"
         "doesn't match the original checksum\n"
         "value of 0. Using this file will erase\n"
         "your save games!\n"},
        {"prose that fills the line exactly", 40,
         prose(40, "Enter a character for more info or press enter to return."),
         "Enter a character for more info or press\n"
         "enter to return.\n"},
        {"a word longer than the room stands alone", 40,
         prose(40, "cannot open /a/path/much/longer/than/the/line/is/wide/at/all.sav now"),
         "cannot open\n"
         "/a/path/much/longer/than/the/line/is/wide/at/all.sav\n"
         "now\n"},
        {"prose under a label", 40,
         laid_out(40, "Description: %>%~%s\n", "Strength increases greatly while equipped."),
         "Description: Strength increases greatly\n"
         "             while equipped.\n"},
        {"a leading space is no place to break", 28,
         prose(28, " lightning. Has the power of Electricity."),
         " lightning. Has the power of\n"
         "Electricity.\n"},
        {"a description of two lines goes on as prose, and the line after it does not", 30,
         laid_out(30, "%~\"%s\"\nHP: %d  MP: %d, and the rest of it\n",
                  "The Serpent is said to be a dragon swimming in the sea.\n Has the power of Ice.",
                  1, 2),
         "\"The Serpent is said to be a\n"
         "dragon swimming in the sea.\n"
         " Has the power of Ice.\"\n"
         "HP: 1  MP: 2, and the rest of it\n"},
        {"a rule, a line of the template's own dashes, is cut to the width", 40,
         laid_out(40, "Title\n------------------------------------------------------------\n"),
         "Title\n" + std::string(40, '-') + "\n"},
        {"a rule that fits stays", 50,
         laid_out(50, "--------------------------------------------------\n"),
         std::string(50, '-') + "\n"},
        {"dashes a field writes are no rule, but a word", 40,
         laid_out(40, "%s\n", std::string(47, '-')), std::string(47, '-') + "\n"},
        {"a cell marked where it ends, not after its separator", 30,
         laid_out(30, "%>A = %d, %|B = %d, %|C = %d, %|D = %d\n", 1000, 2000, 3000, 4000),
         "A = 1000, B = 2000, C = 3000,\n"
         "D = 4000\n"},
        {"a character of two bytes is one column", 12,
         laid_out(12, "%>%s %|%s\n", "\xC3\xA9t\xC3\xA9 abcdef", "ghij"),
         "\xC3\xA9t\xC3\xA9 abcdef\n"
         "ghij\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text, c.expected);
    }
}

// The marks write nothing: a marked template makes the text the same template without them makes,
// as printf fills it.
TEST(LayoutTest, MarksWriteNothingWhereNoWidthIsSet) {
    // The expected side is the same template with its marks taken out by hand, since printf does
    // not know them. The line of dashes must also come through unchanged.
    EXPECT_EQ(format_text("%>LV: %d%|  EXP: %d, %|%~and %s%%\n--\n", 42, 123456, "more"),
              testing::printf_text("LV: %d  EXP: %d, and %s%%\n--\n", 42, 123456, "more"));
    // Marks take no argument, so the values still meet their placeholders when marks stand between
    // them, side by side or next to the end: both sides give "a7, b   !".
    EXPECT_EQ(format_text("%~%s%>%|%d%|%~, %-4s%|!", "a", 7, "b"),
              testing::printf_text("%s%d, %-4s!", "a", 7, "b"));
    // Only the "%%" in the middle writes anything; the marks touching it must not take either of
    // its percent signs.
    EXPECT_EQ(format_text("%|%|%%%>"), "%");
}

TEST(LayoutTest, ProseLinesOfAText) {
    // Breaks after 36 columns, as "savefile" would bring the line to 45.
    EXPECT_EQ(laid_out_prose("Error: couldn't seek to position for savefile 0\n", 40),
              "Error: couldn't seek to position for\nsavefile 0\n");
    // The first line is exactly 40 columns. Both newlines at the end survive, so the blank line
    // after the message is kept.
    EXPECT_EQ(laid_out_prose("Error: couldn't open the indicated input file.\n\n", 40),
              "Error: couldn't open the indicated input\nfile.\n\n");
    // A width of 0 means no limit, not a line with no room.
    EXPECT_EQ(laid_out_prose("one two three four five six", 0), "one two three four five six");
    // "no line end" is 11 columns and "at" would make 14. The text has no newline at its end, and
    // none is added.
    EXPECT_EQ(laid_out_prose("no line end at all here", 12), "no line end\nat all here");
}

TEST(LayoutTest, ColumnsCountCharactersNotBytes) {
    EXPECT_EQ(columns_of(""), 0u);
    EXPECT_EQ(columns_of("abc"), 3u);
    // Five bytes but three columns: each accented letter is two bytes in UTF-8.
    EXPECT_EQ(columns_of("\xC3\xA9t\xC3\xA9"), 3u);
    EXPECT_EQ(columns_of("\xC2\xA0\xC3\xBF"), 2u);
}

}  // namespace
}  // namespace grimspire
