// Templates that do not fit their arguments; template_check.cmake compiles this
// file once for each MISTAKE and expects the compiler to stop with the template's own message.
// MISTAKE 0 is a template that fits, so that a failure of the others is the check's and not the
// file's.
#include <cstdint>
#include <string>

#include "terminal/terminal.hpp"

void templates(grimspire::Console& console) {
    using grimspire::write_formatted;
    [[maybe_unused]] const std::string text = "a text";
#if MISTAKE == 0
    write_formatted(console, "%c. %-17s [%2d] %+4d %02d %s\n", 'A', "name", std::uint8_t{7}, -3, 5,
                    text);
#elif MISTAKE == 1
    write_formatted(console, "File %d\n", "one");
#elif MISTAKE == 2
    write_formatted(console, "Name: %s\n", 1);
#elif MISTAKE == 3
    write_formatted(console, "%d of %d\n", 1);
#elif MISTAKE == 4
    write_formatted(console, "%d\n", 1, 2);
#elif MISTAKE == 5
    write_formatted(console, "%x\n", 255);
#elif MISTAKE == 6
    write_formatted(console, "%d\n", std::int64_t{1});
#elif MISTAKE == 7
    write_formatted(console, "%d\n", 1.5);
#elif MISTAKE == 8
    write_formatted(console, "%c\n", text);
#elif MISTAKE == 9
    write_formatted(console, "%999d\n", 1);
#elif MISTAKE == 10
    write_formatted(console, "Key: %d\n", 'A');
#elif MISTAKE == 11
    write_formatted(console, "%1/d\n", 5);  // the byte before '0' in a width
#elif MISTAKE == 12
    write_formatted(console, "%1:d\n", 5);  // the byte after '9'
#endif
}
