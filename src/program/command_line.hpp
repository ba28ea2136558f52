// What the command line asks for. Options stand before the paths of the saves; whatever follows
// the menus' save file is ignored, and nothing may follow the dump's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comparison/comparison.hpp"
#include "program/options.hpp"

namespace grimspire {

struct CommandLine {
    enum class Action {
        Menus,          // the interactive program on `argument`
        JsonDump,       // --json: every slot of `argument` as JSON
        Batch,          // --jsonl or --csv: a record for each of `paths`, and of the list's
        Compare,        // --diff: `argument` (OLD) against `new_path` (NEW), or a chain
        Help,           // --help or -h
        Version,        // --version
        NoSavePath,     // nothing names a save file
        UnknownOption,  // `argument` is the option not understood
        JsonWithoutPath,
        OptionOutsideMode,   // `option` given where `chooser` chose a mode it does not belong to
        OptionWithoutValue,  // `option`, which takes a value, last
        BadOptionValue,      // `option` followed by `argument`, which is no value of it
        OptionTwice,         // `option`, which takes a value, after itself
        DiffWithoutPaths,    // --diff with one path or none
        JsonPathAfter,       // `argument` follows the one save (two with --diff) --json takes
        OptionsClash,        // `option` given with `chooser`, which it does not go with
        NullWithoutList,     // --null without --saves-from
        Watch,               // --watch: `argument` watched
        WatchWithoutPath,
        WatchPathAfterSave,  // `argument` follows the watched save
    };
    Action action;
    std::string argument;
    std::vector<std::string> ignored = {};  // what follows the save file's path
    std::string new_path = {};
    // Every path after the options, in their order: those of a batch or of a chain.
    std::vector<std::string> paths = {};
    bool json = false;        // with --diff: the comparison as JSON
    bool json_lines = false;  // --jsonl
    bool csv = false;
    std::optional<std::string> saves_from = std::nullopt;  // the list of further paths
    bool null_separated = false;                           // --null
    std::optional<FilePair> files = std::nullopt;
    std::optional<std::size_t> width = std::nullopt;  // --width: the screens' columns
    const Option* option = nullptr;                   // the option a usage error is about
    const Option* chooser = nullptr;                  // the option that chose the mode, if one did
};

CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The --help text: synopsis, options, the menus' keys, the input rule and the exit statuses.
extern const std::string_view USAGE_TEXT;

// The --version line, the version being the project's in CMakeLists.txt.
extern const std::string_view VERSION_LINE;

}  // namespace grimspire
