// Every option the command line takes, in one table: the parser recognises options by it, the
// option block of --help is written from it, and the tests hold the manual page and the bash
// completion to it. An option is added as one row here and its handling in the parser.
#pragma once

#include <array>
#include <string_view>

namespace grimspire {

// The ways the program runs, each one line of the help's usage, in this order. An option belongs
// to the modes it may be given in; the options that choose a mode say which.
enum Mode : unsigned {
    MENUS_MODE = 1,    // SAVE alone: the menus
    DUMP_MODE = 2,     // --json SAVE
    BATCH_MODE = 4,    // --jsonl or --csv SAVE...: a record for each save
    COMPARE_MODE = 8,  // --diff OLD NEW...: each save compared with the next
    WATCH_MODE = 16,   // --watch SAVE: each new version compared with the one before
    INFO_MODE = 32,    // --help or --version: a text, and no save read
};
inline constexpr std::array ALL_MODES = {MENUS_MODE,   DUMP_MODE,  BATCH_MODE,
                                         COMPARE_MODE, WATCH_MODE, INFO_MODE};
inline constexpr unsigned SAVE_MODES =
    MENUS_MODE | DUMP_MODE | BATCH_MODE | COMPARE_MODE | WATCH_MODE;

enum class OptionId {
    Json,
    JsonLines,
    Csv,
    Diff,
    Watch,
    Files,
    Width,
    SavesFrom,
    Null,
    Help,
    Version,
    EndOfOptions
};

// A row of the table. The members without a default must be given.
struct Option {
    OptionId id;
    std::string_view name;             // the long spelling, "--files"
    std::string_view short_name = {};  // "-h", or none; the help shows it first
    // The name of the value the option takes, as the help and the manual page show it after the
    // option, or none; and what the value must be, as the line that refuses one says.
    std::string_view value = {};
    std::string_view value_rule = {};
    unsigned modes;        // the Mode values it belongs to
    unsigned chooses = 0;  // the mode it chooses, if any; of several chosen, the last in Mode wins
    // Its row in --help: the summary, one line that the manual page's entry opens with too, then
    // the rest of the row, with a '\n' wherever the help breaks the line.
    std::string_view summary;
    std::string_view more = {};

    constexpr bool takes_value() const { return !value.empty(); }
};

inline constexpr std::array OPTIONS = {
    Option{.id = OptionId::Json,
           .name = "--json",
           .modes = DUMP_MODE | COMPARE_MODE,
           .chooses = DUMP_MODE,
           .summary = "write every file of SAVE as JSON on standard output",
           .more = ";\nno menus, no input; one SAVE alone (see --jsonl for more);\n"
                   "with --diff, the comparison of OLD and NEW as JSON"},
    Option{.id = OptionId::JsonLines,
           .name = "--jsonl",
           .modes = BATCH_MODE | COMPARE_MODE | WATCH_MODE,
           .chooses = BATCH_MODE,
           .summary = "write one line of JSON for each SAVE, in the order given",
           .more = ":\nits path and its files as --json has them, or why it was\n"
                   "refused; with --diff, a line for each pair compared;\n"
                   "with --watch, a line for each change"},
    Option{.id = OptionId::Csv,
           .name = "--csv",
           .modes = BATCH_MODE,
           .chooses = BATCH_MODE,
           .summary = "write CSV: a header, then a row for each file of each SAVE",
           .more = "\n(eight a save), or one row for a save refused"},
    Option{.id = OptionId::Diff,
           .name = "--diff",
           .modes = COMPARE_MODE,
           .chooses = COMPARE_MODE,
           .summary = "show what changed from OLD to NEW",
           .more = ":\nin each file, the fields that changed, then every other\n"
                   "byte that differs; then the header's bytes that differ;\n"
                   "with more saves, each compared with the next, each pair\n"
                   "headed by its two paths"},
    Option{.id = OptionId::Watch,
           .name = "--watch",
           .modes = WATCH_MODE,
           .chooses = WATCH_MODE,
           .summary = "show each change to SAVE as it is written",
           .more = ",\nheaded by the time, until interrupted or its folder goes\n"
                   "away; nothing may follow SAVE"},
    Option{.id = OptionId::Files,
           .name = "--files",
           .value = "K,L",
           .value_rule = "two file numbers from 1 to 8",
           .modes = COMPARE_MODE | WATCH_MODE,
           .summary = "with --diff, compare OLD's file K with NEW's file L alone",
           .more = "\n(each 1 to 8; OLD and NEW may be the same save)"},
    Option{.id = OptionId::Width,
           .name = "--width",
           .value = "N",
           .value_rule = "a number of columns, 40 or more",
           .modes = MENUS_MODE | COMPARE_MODE | WATCH_MODE,
           .summary = "lay the screens out for N columns (40 or more)",
           .more = ";\nwithout it, a terminal's own width, none for a pipe or a\nfile"},
    Option{.id = OptionId::SavesFrom,
           .name = "--saves-from",
           .value = "FILE",
           .value_rule = "a file that lists the saves, or - for standard input",
           .modes = BATCH_MODE | COMPARE_MODE,
           .summary = "read the paths of the saves from FILE, one a line",
           .more = " (- for\nstandard input), before those after the options"},
    Option{.id = OptionId::Null,
           .name = "--null",
           .modes = BATCH_MODE | COMPARE_MODE,
           .summary = "FILE's paths end in a zero byte, as find -print0 ends them",
           .more = "\n(instead of a line end)"},
    Option{.id = OptionId::Help,
           .name = "--help",
           .short_name = "-h",
           .modes = INFO_MODE,
           .chooses = INFO_MODE,
           .summary = "show this text"},
    Option{.id = OptionId::Version,
           .name = "--version",
           .modes = INFO_MODE,
           .chooses = INFO_MODE,
           .summary = "show the program's version"},
    Option{.id = OptionId::EndOfOptions,
           .name = "--",
           .modes = SAVE_MODES,
           .summary = "the next argument is a path, even when it begins with '-'"},
};

// Returns the option spelt `argument`, or null when no option is.
constexpr const Option* find_option(std::string_view argument) {
    for (const Option& option : OPTIONS) {
        if (argument == option.name ||
            (!option.short_name.empty() && argument == option.short_name)) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace grimspire
