// Text from outside made safe to show.
#include "text/characters.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace grimspire {
namespace {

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
