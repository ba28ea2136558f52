#include "command_line.hpp"

namespace grimspire {

#ifndef GRIMSPIRE_INSPECT_VERSION
#error "GRIMSPIRE_INSPECT_VERSION comes from the project's VERSION in CMakeLists.txt"
#endif

const std::string_view VERSION_LINE = "grimspire-inspect " GRIMSPIRE_INSPECT_VERSION "\n";

// At most 79 columns, so that it fits an 80-column terminal.
const std::string_view USAGE_TEXT =
    "Usage: grimspire-inspect [--] SAVE\n"
    "       grimspire-inspect --json [--] SAVE\n"
    "       grimspire-inspect --help | -h | --version\n"
    "\n"
    "Reads SAVE, a save file of eight slots (files), and never writes to it. With\n"
    "SAVE alone it shows numbered menus on standard output and reads each answer\n"
    "from standard input.\n"
    "\n"
    "Options (they stand before SAVE; arguments after SAVE are ignored):\n"
    "  --json       write every file of SAVE as JSON on standard output;\n"
    "               no menus, no input\n"
    "  -h, --help   show this text\n"
    "  --version    show the program's version\n"
    "  --           the next argument is SAVE, even when it begins with '-'\n"
    "\n"
    "Menus:\n"
    "  main menu    1 select file, 2 stats, 3 equipment, 4 DSS cards, 5 inventory,\n"
    "               6 recalculate checksum, 7 exit\n"
    "  select file  1 to 8: a file in use\n"
    "  DSS cards    1 to 9 and A: the action cards, B to K: the attribute cards\n"
    "  inventory    1 to 8: an item class, 9: relics;\n"
    "               in a class, 1 to 9, A, B, ...: an item\n"
    "  other pages  an empty line, or a key that names nothing there, goes back\n"
    "\n"
    "Input: each menu reads one line and acts on its last character (\"12\"\n"
    "chooses 2), letters in either case; lines may end in LF or CR LF. The end of\n"
    "input ends the program as Exit does.\n"
    "\n"
    "Exit status:\n"
    "  0  Exit chosen or input ended; --help, --version, or the JSON written\n"
    "  1  no SAVE given; SAVE cannot be opened, is not a regular file, cannot be\n"
    "     positioned, is too short or changed while it was read; the output\n"
    "     cannot be written, or is SAVE itself\n"
    "  2  an unknown option, or --json without SAVE\n"
    "\n"
    "Why a run failed is also said on standard error, on lines that begin\n"
    "\"grimspire-inspect: \".\n";

namespace {

CommandLine with_save_path(bool json, std::vector<std::string>::const_iterator path,
                           std::vector<std::string>::const_iterator end) {
    using enum CommandLine::Action;
    return {json ? JsonDump : Menus, *path, {path + 1, end}};
}

}  // namespace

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
            return with_save_path(json, at, arguments.end());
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
            return with_save_path(json, at, arguments.end());
        }
    }
    return {json ? JsonWithoutPath : NoSavePath, {}};
}

}  // namespace grimspire
