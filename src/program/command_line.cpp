#include "command_line.hpp"

namespace grimspire {

#ifndef GRIMSPIRE_INSPECT_VERSION
#error "GRIMSPIRE_INSPECT_VERSION comes from the project's VERSION in CMakeLists.txt"
#endif

const std::string_view VERSION_LINE = "grimspire-inspect " GRIMSPIRE_INSPECT_VERSION "\n";

const std::string_view USAGE_TEXT =
    "Usage: grimspire-inspect [--] SAVE\n"
    "       grimspire-inspect --json [--] SAVE\n"
    "       grimspire-inspect --help | -h | --version\n"
    "\n"
    "Reads SAVE, a save file of eight slots (files), and never writes to it. With SAVE alone it\n"
    "shows numbered menus on standard output and reads each answer from standard input.\n"
    "\n"
    "Options (they stand before SAVE; arguments after SAVE are ignored):\n"
    "  --json       write every file of SAVE as JSON on standard output; no menus, no input\n"
    "  -h, --help   show this text\n"
    "  --version    show the program's version\n"
    "  --           the next argument is SAVE, even when it begins with '-'\n"
    "\n"
    "Menus:\n"
    "  main menu    1 select file, 2 stats, 3 equipment, 4 DSS cards, 5 inventory,\n"
    "               6 recalculate checksum, 7 exit\n"
    "  select file  1 to 8: a file in use\n"
    "  DSS cards    1 to 9 and A: the action cards, B to K: the attribute cards\n"
    "  inventory    1 to 8: an item class, 9: relics; in a class, 1 to 9, A, B, ...: an item\n"
    "  other pages  an empty line, or a key that names nothing there, goes back\n"
    "\n"
    "Input: each menu reads one line and acts on its last character (\"12\" chooses 2),\n"
    "letters in either case; lines may end in LF or CR LF. The end of input ends the program\n"
    "as Exit does.\n"
    "\n"
    "Exit status:\n"
    "  0  Exit chosen or input ended; --help, --version, or the JSON written\n"
    "  1  no SAVE given; SAVE cannot be opened, positioned or is too short; the output\n"
    "     cannot be written\n"
    "  2  an unknown option, or --json without SAVE\n";

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    using enum CommandLine::Action;
    bool json = false;
    for (auto at = arguments.begin(); at != arguments.end(); ++at) {
        const std::string& argument = *at;
        if (argument == "--") {
            ++at;
            if (at == arguments.end()) {
                break;
            }
            return {json ? JsonDump : Menus, *at};
        }
        if (argument == "--help" || argument == "-h") {
            return {Help, {}};
        }
        if (argument == "--version") {
            return {Version, {}};
        }
        if (argument == "--json") {
            json = true;
        } else if (argument.starts_with('-') && argument != "-") {
            return {UnknownOption, argument};
        } else {
            return {json ? JsonDump : Menus, argument};
        }
    }
    return {json ? JsonWithoutPath : NoSavePath, {}};
}

}  // namespace grimspire
