// grimspire-inspect SAVE on Windows: the entry of main.cpp for a console program. The arguments
// come from the wide command line (wmain), where `main` would get them in the ANSI code page and
// lose every character outside it. There is no sandbox here: the save file is read unconfined.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program/program.hpp"

namespace {

// An argument in UTF-8, the encoding the rest of the program takes text in, and in which the
// messages quote it. A surrogate without its pair, which a Windows name may hold, is written as
// if it were a character (as WTF-8 does): the path comes back as it was when the file is opened,
// and it shows as "?" in a message, as a byte that is no character does on other systems.
std::string utf8_of(const wchar_t* text) {
    std::string utf8;
    for (const wchar_t* at = text; *at != L'\0'; ++at) {
        std::uint32_t point = static_cast<std::uint16_t>(*at);
        const auto next = static_cast<std::uint16_t>(at[1]);
        if (point >= 0xD800 && point <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            point = 0x10000 + ((point - 0xD800) << 10) + (next - 0xDC00);
            ++at;
        }
        const auto byte = [&](std::uint32_t value) { utf8.push_back(static_cast<char>(value)); };
        if (point < 0x80) {
            byte(point);
        } else if (point < 0x800) {
            byte(0xC0 | (point >> 6));
            byte(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            byte(0xE0 | (point >> 12));
            byte(0x80 | ((point >> 6) & 0x3F));
            byte(0x80 | (point & 0x3F));
        } else {
            byte(0xF0 | (point >> 18));
            byte(0x80 | ((point >> 12) & 0x3F));
            byte(0x80 | ((point >> 6) & 0x3F));
            byte(0x80 | (point & 0x3F));
        }
    }
    return utf8;
}

bool is_console(DWORD stream) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

// A console shows the UTF-8 written to it (the names, the quoted paths) as characters while the
// program runs, and is given back the code page it had.
class Utf8Console {
  public:
    Utf8Console() : previous_(GetConsoleOutputCP()) {
        shown_ = (is_console(STD_OUTPUT_HANDLE) || is_console(STD_ERROR_HANDLE)) &&
                 previous_ != CP_UTF8 && SetConsoleOutputCP(CP_UTF8);
    }
    ~Utf8Console() {
        if (shown_) {
            SetConsoleOutputCP(previous_);
        }
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

  private:
    UINT previous_;
    bool shown_ = false;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // In text mode the C runtime would write each "\n" as "\r\n", drop the "\r" of each "\r\n"
    // read and end the input at a Ctrl+Z: the bytes are to be those of other systems.
    for (const int stream : {0, 1, 2}) {
        _setmode(stream, _O_BINARY);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(utf8_of(argv[i]));
    }
    const Utf8Console console;
    grimspire::DescriptorInput input(0);
    grimspire::DescriptorOutput output(1);
    grimspire::DescriptorOutput error(2);
    return grimspire::run_inspector(arguments, input, output, error);
}
