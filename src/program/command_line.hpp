// What the command line asks for. Options stand before the save file's path; whatever follows
// the path is ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace grimspire {

struct CommandLine {
    enum class Action {
        Menus,          // the interactive program on `argument`
        JsonDump,       // --json: every slot of `argument` as JSON
        Help,           // --help or -h
        Version,        // --version
        NoSavePath,     // nothing names a save file
        UnknownOption,  // `argument` is the option not understood
        JsonWithoutPath,
    };
    Action action;
    std::string argument;
    std::vector<std::string> ignored = {};  // what follows the save file's path
};

CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The --help text: synopsis, options, the menus' keys, the input rule and the exit statuses.
extern const std::string_view USAGE_TEXT;

// The --version line, the version being the project's in CMakeLists.txt.
extern const std::string_view VERSION_LINE;

}  // namespace grimspire
