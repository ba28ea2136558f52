#include "command_line.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "text/layout.hpp"

namespace grimspire {

#ifndef GRIMSPIRE_INSPECT_VERSION
#error "GRIMSPIRE_INSPECT_VERSION comes from the project's VERSION in CMakeLists.txt"
#endif

// The header's extern declarations give this and USAGE_TEXT external linkage; without them a const
// at namespace scope would be visible in this source file alone. The version macro has to be a
// string literal, since it is joined to its neighbours at compile time.
const std::string_view VERSION_LINE = "grimspire-inspect " GRIMSPIRE_INSPECT_VERSION "\n";

namespace {

// The help's text before and after its option block, which put_usage writes from OPTIONS. The
// usage lines follow the order of Mode, and each names the options that belong to its mode (the
// manual page's test holds them to OPTIONS).
constexpr std::string_view USAGE_HEAD =
    "Usage: grimspire-inspect [--width N] [--] SAVE\n"
    "       grimspire-inspect --json [--] SAVE\n"
    "       grimspire-inspect --jsonl | --csv [--saves-from FILE [--null]]\n"
    "                         [--] SAVE...\n"
    "       grimspire-inspect --diff [--files K,L] [--json | --jsonl] [--width N]\n"
    "                         [--saves-from FILE [--null]] [--] OLD NEW...\n"
    "       grimspire-inspect --watch [--files K,L] [--jsonl] [--width N] [--] SAVE\n"
    "       grimspire-inspect --help | -h | --version\n"
    "\n"
    "Reads SAVE, a save file of eight slots (files), and never writes to it. With\n"
    "SAVE alone it shows numbered menus on standard output and reads each answer\n"
    "from standard input. With --jsonl or --csv it writes a record of each save\n"
    "given; with --diff it compares OLD with NEW, and NEW with the next, if any;\n"
    "with --watch, each new version of SAVE with the one before, as it is written.\n"
    "\n"
    "Options (they stand before the paths; the menus ignore what follows SAVE):\n";

constexpr std::string_view USAGE_TAIL =
    "\n"
    "Menus:\n"
    "  main menu    1 select file, 2 stats, 3 equipment, 4 DSS cards, 5 inventory,\n"
    "               6 recalculate checksum, 7 exit\n"
    "  select file  1 to 8: a file in use; when no file is in use, the list says so\n"
    "               and goes back to the main menu at once\n"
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
    "  0  Exit chosen or input ended; --help, --version, or the JSON written; with\n"
    "     --jsonl or --csv, every save read and written\n"
    "  1  no SAVE given; SAVE cannot be opened, is not a regular file, cannot be\n"
    "     positioned, is too short or changed while it was read; the output\n"
    "     cannot be written, or is SAVE itself; with --jsonl or --csv, any save\n"
    "     refused so (the others are still written) or the output failed\n"
    "  2  an unknown option, a --width below 40, --json without SAVE or with\n"
    "     more than one, or options that do not go together\n"
    "With --diff the statuses are those of diff and cmp:\n"
    "  0  nothing compared differs\n"
    "  1  something compared differs\n"
    "  2  any trouble: a usage error, a save cannot be opened or loaded (a chain\n"
    "     ends there), the output cannot be written, or is a save compared\n"
    "With --watch:\n"
    "  0  interrupted by SIGINT (Ctrl-C) or SIGTERM\n"
    "  1  SAVE's folder went away; SAVE cannot be read when the watch starts;\n"
    "     the output cannot be written, or is SAVE itself\n"
    "  2  a usage error, or no watching on this system (Windows)\n"
    "\n"
    "Why a run failed is also said on standard error, on lines that begin\n"
    "\"grimspire-inspect: \".\n";

// Shows `option` as the help and the manual page do: "-h, --help", "--files K,L".
template <typename Put>
constexpr void put_name(const Option& option, Put& put) {
    if (!option.short_name.empty()) {
        put(option.short_name);
        put(", ");
    }
    put(option.name);
    if (option.takes_value()) {
        put(" ");
        put(option.value);
    }
}

// Returns how many columns put_name takes for `option`.
constexpr std::size_t name_width(const Option& option) {
    std::size_t width = 0;
    auto count = [&width](std::string_view piece) { width += piece.size(); };
    put_name(option, count);
    return width;
}

// The column every option's text begins in: two spaces after the widest name, indented by two.
constexpr std::size_t TEXT_COLUMN = [] {
    std::size_t widest = 0;
    for (const Option& option : OPTIONS) {
        widest = std::max(widest, name_width(option));
    }
    return 2 + widest + 2;
}();

template <typename Put>
constexpr void put_spaces(std::size_t count, Put& put) {
    for (std::size_t i = 0; i < count; ++i) {
        put(" ");
    }
}

// Writes the whole help through `put`, piece by piece: once to measure it, once to fill it.
template <typename Put>
constexpr void put_usage(Put& put) {
    put(USAGE_HEAD);
    for (const Option& option : OPTIONS) {
        put("  ");
        put_name(option, put);
        put_spaces(TEXT_COLUMN - 2 - name_width(option), put);
        put(option.summary);
        std::string_view rest = option.more;
        for (auto end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            put(rest.substr(0, end + 1));
            put_spaces(TEXT_COLUMN, put);
            rest.remove_prefix(end + 1);
        }
        put(rest);
        put("\n");
    }
    put(USAGE_TAIL);
}

constexpr std::size_t USAGE_SIZE = [] {
    std::size_t size = 0;
    auto count = [&size](std::string_view piece) { size += piece.size(); };
    put_usage(count);
    return size;
}();

constexpr std::array<char, USAGE_SIZE> USAGE = [] {
    std::array<char, USAGE_SIZE> text{};
    std::size_t at = 0;
    auto copy = [&text, &at](std::string_view piece) {
        for (const char c : piece) {
            text[at++] = c;
        }
    };
    put_usage(copy);
    return text;
}();

// Returns whether every line of `text` ends in a line end within `columns` columns.
constexpr bool lines_fit(std::string_view text, std::size_t columns) {
    for (auto end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        if (end > columns) {
            return false;
        }
        text.remove_prefix(end + 1);
    }
    return text.empty();
}

// At most 79 columns, so that it fits an 80-column terminal.
static_assert(lines_fit({USAGE.data(), USAGE.size()}, 79));

// Returns whether each row holds what the parser and the help rely on: spellings of its own, a
// summary of one line, a rule for every value, a mode, and, when a mode that options choose would
// refuse it, an option that chooses one of its modes, for the refusal to name.
constexpr bool rows_sound() {
    for (const Option& option : OPTIONS) {
        const bool spelt = option.name.starts_with('-') && find_option(option.name) == &option &&
                           (option.short_name.empty() || find_option(option.short_name) == &option);
        const bool summed_up =
            !option.summary.empty() && option.summary.find('\n') == std::string_view::npos;
        const bool value_ruled = option.takes_value() == !option.value_rule.empty();
        bool chosen = (option.modes & SAVE_MODES) == SAVE_MODES || option.modes == INFO_MODE;
        for (const Option& chooser : OPTIONS) {
            chosen = chosen || (chooser.chooses & option.modes & SAVE_MODES) != 0;
        }
        if (!spelt || !summed_up || !value_ruled || !chosen || option.modes == 0) {
            return false;
        }
    }
    return true;
}
static_assert(rows_sound());

// Each file number is one digit, 1 to 8: "1,2".
std::optional<FilePair> file_pair(std::string_view text) {
    const auto number = [](char digit) { return digit >= '1' && digit <= '8'; };
    if (text.size() != 3 || !number(text[0]) || text[1] != ',' || !number(text[2])) {
        return std::nullopt;
    }
    return FilePair{static_cast<std::size_t>(text[0] - '1'),
                    static_cast<std::size_t>(text[2] - '1')};
}

// A number of columns, in decimal digits alone, NARROWEST_WIDTH or more. A number too long to be
// a width any line needs is taken as the widest there is.
std::optional<std::size_t> width_value(std::string_view text) {
    constexpr std::size_t WIDEST = 999'999'999;
    // The iterator form: the web build's C++ library has no std::ranges algorithms.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::size_t width = 0;
    for (const char digit : text) {
        width = std::min(WIDEST, width * 10 + static_cast<std::size_t>(digit - '0'));
    }
    if (width < NARROWEST_WIDTH) {
        return std::nullopt;
    }
    return width;
}

// What the options read so far ask for.
struct Options {
    unsigned mode = MENUS_MODE;                // of the modes the options chose, the last in Mode
    const Option* chooser = nullptr;           // the option that chose it
    std::array<bool, OPTIONS.size()> given{};  // by row
    std::optional<FilePair> files;
    std::optional<std::size_t> width;
    std::optional<std::string> saves_from;

    bool has(OptionId id) const {
        for (std::size_t row = 0; row < OPTIONS.size(); ++row) {
            if (OPTIONS[row].id == id) {
                return given[row];
            }
        }
        return false;
    }
};

const Option& option_of(OptionId id) {
    for (const Option& option : OPTIONS) {
        if (option.id == id) {
            return option;
        }
    }
    return OPTIONS.back();  // every id has its row
}

// Returns the usage error `action` about `option`.
CommandLine about_option(CommandLine::Action action, const Option& option,
                         std::string argument = {}) {
    CommandLine command{action, std::move(argument)};
    command.option = &option;
    return command;
}

// Returns the first option in the table that was given but does not belong to the mode chosen,
// or null.
const Option* outside_mode(const Options& options) {
    for (std::size_t row = 0; row < OPTIONS.size(); ++row) {
        if (options.given[row] && (OPTIONS[row].modes & options.mode) == 0) {
            return &OPTIONS[row];
        }
    }
    return nullptr;
}

CommandLine outside_its_mode(const Options& options, const Option& outside) {
    CommandLine command = about_option(CommandLine::Action::OptionOutsideMode, outside);
    command.chooser = options.chooser;
    return command;
}

// Returns the usage error of two options given together that ask for two forms of one output, or
// for a list of saves where one or two are all there can be; nullopt when there is none.
std::optional<CommandLine> clash(const Options& options) {
    using enum OptionId;
    const std::array<std::array<OptionId, 2>, 3> clashes = {
        {{Json, JsonLines}, {JsonLines, Csv}, {Json, SavesFrom}}};
    for (const auto& [one, other] : clashes) {
        if (options.has(one) && options.has(other)) {
            CommandLine command = about_option(CommandLine::Action::OptionsClash, option_of(one));
            command.chooser = &option_of(other);
            return command;
        }
    }
    if (options.has(Null) && !options.has(SavesFrom)) {
        return about_option(CommandLine::Action::NullWithoutList, option_of(Null));
    }
    return std::nullopt;
}

// Returns what the command line asks for, [`path`, `end`) being its arguments after the options,
// the paths of the saves.
CommandLine with_paths(const Options& options, std::vector<std::string>::const_iterator path,
                       std::vector<std::string>::const_iterator end) {
    using enum CommandLine::Action;
    if (const Option* outside = outside_mode(options)) {
        return outside_its_mode(options, *outside);
    }
    if (auto clashing = clash(options)) {
        return std::move(*clashing);
    }
    const auto count = end - path;
    if (options.mode == BATCH_MODE) {
        CommandLine command{Batch, {}};
        command.paths.assign(path, end);
        command.json_lines = options.has(OptionId::JsonLines);
        command.csv = options.has(OptionId::Csv);
        command.saves_from = options.saves_from;
        command.null_separated = options.has(OptionId::Null);
        return command;
    }
    if (options.mode == COMPARE_MODE) {
        const bool json = options.has(OptionId::Json);
        if (count < 2 && !options.saves_from) {
            return {DiffWithoutPaths, {}};
        }
        if (json && count > 2) {
            CommandLine command = about_option(JsonPathAfter, option_of(OptionId::Json), path[2]);
            command.chooser = options.chooser;
            return command;
        }
        CommandLine command{Compare, count > 0 ? path[0] : std::string()};
        command.new_path = count > 1 ? path[1] : std::string();
        command.paths.assign(path, end);
        command.json = json;
        command.json_lines = options.has(OptionId::JsonLines);
        command.files = options.files;
        command.width = options.width;
        command.saves_from = options.saves_from;
        command.null_separated = options.has(OptionId::Null);
        return command;
    }
    if (options.mode == WATCH_MODE) {
        if (count == 0) {
            return {WatchWithoutPath, {}};
        }
        if (count > 1) {
            return {WatchPathAfterSave, path[1]};
        }
        CommandLine command{Watch, *path};
        command.json_lines = options.has(OptionId::JsonLines);
        command.files = options.files;
        command.width = options.width;
        return command;
    }
    if (count == 0) {
        return {options.mode == DUMP_MODE ? JsonWithoutPath : NoSavePath, {}};
    }
    if (options.mode == DUMP_MODE) {
        if (count > 1) {
            return about_option(JsonPathAfter, option_of(OptionId::Json), path[1]);
        }
        return {JsonDump, *path};
    }
    CommandLine command{Menus, *path, {path + 1, end}};
    command.width = options.width;
    return command;
}

}  // namespace

const std::string_view USAGE_TEXT{USAGE.data(), USAGE.size()};

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    using enum CommandLine::Action;
    Options options;
    for (auto at = arguments.begin(); at != arguments.end(); ++at) {
        const Option* option = find_option(*at);
        if (option == nullptr) {
            if (at->starts_with('-') && *at != "-") {
                return {UnknownOption, *at};
            }
            return with_paths(options, at, arguments.end());
        }
        // A second value would silently take the place of the first one asked for.
        bool& given = options.given[static_cast<std::size_t>(option - OPTIONS.data())];
        if (given && option->takes_value()) {
            return about_option(OptionTwice, *option);
        }
        given = true;
        if (option->chooses > options.mode) {
            options.mode = option->chooses;
            options.chooser = option;
        }
        std::string_view value;
        if (option->takes_value()) {
            ++at;
            if (at == arguments.end()) {
                return about_option(OptionWithoutValue, *option);
            }
            value = *at;
        }
        switch (option->id) {
            case OptionId::Help:
                return {Help, {}};
            case OptionId::Version:
                return {Version, {}};
            case OptionId::Json:
            case OptionId::JsonLines:
            case OptionId::Csv:
            case OptionId::Diff:
            case OptionId::Watch:
            case OptionId::Null:
                break;  // each is a form of output, or a mode, which `given` holds
            case OptionId::SavesFrom:
                options.saves_from = std::string(value);
                break;
            case OptionId::Files:
                options.files = file_pair(value);
                if (!options.files) {
                    return about_option(BadOptionValue, *option, std::string(value));
                }
                break;
            case OptionId::Width:
                options.width = width_value(value);
                if (!options.width) {
                    return about_option(BadOptionValue, *option, std::string(value));
                }
                break;
            case OptionId::EndOfOptions:
                return with_paths(options, at + 1, arguments.end());
        }
    }
    return with_paths(options, arguments.end(), arguments.end());
}

}  // namespace grimspire
