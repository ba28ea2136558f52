// The templates, filled as printf fills the same format string.
#include "text/format.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/printf_text.hpp"

namespace grimspire {
namespace {

using testing::printf_text;

// The arguments are pasted into both calls, so printf itself supplies the expected text and each
// argument is evaluated twice; pass nothing with a side effect.
#define EXPECT_AS_PRINTF(...) EXPECT_EQ(format_text(__VA_ARGS__), printf_text(__VA_ARGS__))

TEST(FormatTextTest, FillsEveryPlaceholderAsPrintfDoes) {
    // The values lie around a width of four: 999 is padded, 1000 fills it and -1000 runs over. The
    // smallest int is a subtraction because 2147483648 alone is too large for an int.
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
        // A remainder keeps the sign of n, so -12345 gives "-12345:-1545:-45"; the width is a
        // minimum that counts the sign and cuts nothing.
        EXPECT_AS_PRINTF("%02d:%02d:%02d", n, n % 3600, n % 60);
    }
    // "Intelligence Ring" fills 17 columns exactly and the last text is one longer, so neither
    // gets padding there.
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
    // The minus sign takes one of the two columns, which leaves no room for a zero.
    EXPECT_EQ(format_text("%02d:%02d:%02d", 0, 0, -1), "00:00:-1");
}

}  // namespace
}  // namespace grimspire
