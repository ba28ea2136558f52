// Templates that do not fit their arguments; template_check.cmake compiles this
// file once for each MISTAKE and expects the compiler to stop with the template's own message.
// MISTAKE 0 is a template that fits, so that a failure of the others is the check's and not the
// file's.
#include <cstdint>
#include <string>

#include "text/format.hpp"

void templates() {
    using grimspire::format_text;
    [[maybe_unused]] const std::string text = "a text";
#if MISTAKE == 0
    format_text("%c. %-17s [%2d] %+4d %02d %s\n", 'A', "name", std::uint8_t{7}, -3, 5, text);
#elif MISTAKE == 1
    format_text("File %d\n", "one");
#elif MISTAKE == 2
    format_text("Name: %s\n", 1);
#elif MISTAKE == 3
    format_text("%d of %d\n", 1);
#elif MISTAKE == 4
    format_text("%d\n", 1, 2);
#elif MISTAKE == 5
    format_text("%x\n", 255);
#elif MISTAKE == 6
    format_text("%d\n", std::int64_t{1});
#elif MISTAKE == 7
    format_text("%d\n", 1.5);
#elif MISTAKE == 8
    format_text("%c\n", text);
#elif MISTAKE == 9
    format_text("%999d\n", 1);
#elif MISTAKE == 10
    format_text("Key: %d\n", 'A');
#elif MISTAKE == 11
    format_text("%1/d\n", 5);  // the byte before '0' in a width
#elif MISTAKE == 12
    format_text("%1:d\n", 5);  // the byte after '9'
#endif
}
