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
    "       grimspire-inspect --diff [--files K,L] [--json] [--] OLD NEW\n"
    "       grimspire-inspect --help | -h | --version\n"
    "\n"
    "Reads SAVE, a save file of eight slots (files), and never writes to it. With\n"
    "SAVE alone it shows numbered menus on standard output and reads each answer\n"
    "from standard input. With --diff it compares two saves, OLD and NEW.\n"
    "\n"
    "Options (they stand before SAVE; arguments after SAVE are ignored):\n"
    "  --json       write every file of SAVE as JSON on standard output;\n"
    "               no menus, no input; with --diff, the comparison as JSON\n"
    "  --diff       show what changed from OLD to NEW: in each file, the fields\n"
    "               that changed, then every other byte that differs; then the\n"
    "               header's bytes that differ; nothing else may follow NEW\n"
    "  --files K,L  with --diff, compare OLD's file K with NEW's file L alone\n"
    "               (each 1 to 8; OLD and NEW may be the same save)\n"
    "  -h, --help   show this text\n"
    "  --version    show the program's version\n"
    "  --           the next argument is SAVE or OLD, even when it begins with '-'\n"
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
    "With --diff the statuses are those of diff and cmp:\n"
    "  0  nothing compared differs\n"
    "  1  something compared differs\n"
    "  2  any trouble: a usage error, OLD or NEW cannot be opened or loaded,\n"
    "     the output cannot be written, or is OLD or NEW itself\n"
    "\n"
    "Why a run failed is also said on standard error, on lines that begin\n"
    "\"grimspire-inspect: \".\n";

namespace {

// Each file number is one digit, 1 to 8: "1,2".
std::optional<FilePair> file_pair(const std::string& text) {
    const auto number = [](char digit) { return digit >= '1' && digit <= '8'; };
    if (text.size() != 3 || !number(text[0]) || text[1] != ',' || !number(text[2])) {
        return std::nullopt;
    }
    return FilePair{static_cast<std::size_t>(text[0] - '1'),
                    static_cast<std::size_t>(text[2] - '1')};
}

struct Options {
    bool json = false;
    bool diff = false;
    std::optional<FilePair> files;
};

CommandLine with_save_path(const Options& options, std::vector<std::string>::const_iterator path,
                           std::vector<std::string>::const_iterator end) {
    using enum CommandLine::Action;
    if (options.files && !options.diff) {
        return {FilesWithoutDiff, {}};
    }
    if (!options.diff) {
        return {options.json ? JsonDump : Menus, *path, {path + 1, end}};
    }
    if (end - path < 2) {
        return {DiffWithoutPaths, {}};
    }
    if (end - path > 2) {
        return {DiffPathAfterNew, path[2]};
    }
    CommandLine command{Compare, path[0]};
    command.new_path = path[1];
    command.json = options.json;
    command.files = options.files;
    return command;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    using enum CommandLine::Action;
    Options options;
    for (auto at = arguments.begin(); at != arguments.end(); ++at) {
        const std::string& argument = *at;
        if (argument == "--") {
            ++at;
            if (at == arguments.end()) {
                break;
            }
            return with_save_path(options, at, arguments.end());
        }
        if (argument == "--help" || argument == "-h") {
            return {Help, {}};
        }
        if (argument == "--version") {
            return {Version, {}};
        }
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--diff") {
            options.diff = true;
        } else if (argument == "--files") {
            // A second pair would silently take the place of the first one asked for.
            if (options.files) {
                return {FilesTwice, {}};
            }
            ++at;
            if (at == arguments.end()) {
                return {FilesWithoutValue, {}};
            }
            options.files = file_pair(*at);
            if (!options.files) {
                return {BadFiles, *at};
            }
        } else if (argument.starts_with('-') && argument != "-") {
            return {UnknownOption, argument};
        } else {
            return with_save_path(options, at, arguments.end());
        }
    }
    if (options.files && !options.diff) {
        return {FilesWithoutDiff, {}};
    }
    if (options.diff) {
        return {DiffWithoutPaths, {}};
    }
    return {options.json ? JsonWithoutPath : NoSavePath, {}};
}

}  // namespace grimspire
