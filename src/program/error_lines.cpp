/*
 * Builds the one-line messages for standard error as strings; nothing here prints them. Each
 * builder passes its pieces to line or usage_line, and both go through line_ending_in, which puts
 * PROGRAM in front and the line end behind. Paths, arguments and option names go through quoted on
 * the way in. Wording for options comes from the OPTIONS table, so a change to a row there changes
 * these messages too. reason_of goes the other way and takes the frame off a finished line.
 */
#include "error_lines.hpp"

#include <cstring>
#include <initializer_list>

#include "text/characters.hpp"

namespace grimspire {
namespace {

// line_ending_in writes this prefix and reason_of strips it, so both must go on using the same
// constant.
constexpr std::string_view PROGRAM = "grimspire-inspect: ";

// The text is made safe for a terminal first and the quote marks are put round the result.
std::string quoted(std::string_view text) {
    std::string quoted_text = "'";
    quoted_text.append(terminal_safe_text(text));
    quoted_text.push_back('\'');
    return quoted_text;
}

// What every line about a command line the program cannot act on ends with.
constexpr std::string_view SEE_HELP = " (see 'grimspire-inspect --help')";

// The pieces are appended one by one (here and in quoted): chains of operator+ make g++ 12 warn of
// overlapping copies that cannot happen (-Wrestrict, at -O2).
std::string line_ending_in(std::string_view ending,
                           std::initializer_list<std::string_view> pieces) {
    // The pieces are views, some of them into temporaries such as a std::to_string result or into
    // strerror's buffer. They are copied into `text` here, before the caller's full expression
    // ends, so the returned string depends on none of them.
    std::string text(PROGRAM);
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    text.append(ending);
    text.push_back('\n');
    return text;
}

std::string line(std::initializer_list<std::string_view> pieces) {
    return line_ending_in({}, pieces);
}

// A line about a command line the program cannot act on, saying where to read how to use it.
std::string usage_line(std::initializer_list<std::string_view> pieces) {
    return line_ending_in(SEE_HELP, pieces);
}

// There is no default case, so a compiler that warns about unhandled enumerators can point out a
// new FileKind. Regular and Other share the wording after the switch.
std::string_view kind_name(FileKind kind) {
    switch (kind) {
        case FileKind::Directory:
            return "a directory";
        case FileKind::CharacterDevice:
            return "a character device";
        case FileKind::BlockDevice:
            return "a block device";
        case FileKind::Pipe:
            return "a pipe";
        case FileKind::Socket:
            return "a socket";
        case FileKind::Regular:
        case FileKind::Other:
            break;
    }
    return "not a regular file";
}

}  // namespace

std::string open_failure_line(std::string_view path, int error_number) {
    return line({"cannot open ", quoted(path), ": ", std::strerror(error_number)});
}

std::string refused_kind_line(std::string_view path, FileKind kind) {
    return line({quoted(path), " is ", kind_name(kind)});
}

std::string replaced_while_opened_line(std::string_view path) {
    return line({quoted(path),
                 " changed while it was read: another file took its place as it was "
                 "opened"});
}

std::string output_into_save_line(std::string_view path) {
    return line({quoted(path), " is also the standard output; nothing was written"});
}

// The order of the tests matters: a system error number gives the most exact reason and comes
// first, then a failed seek without one, then a changed file. What is left is reported as a file
// that is too short.
std::string load_failure_line(std::string_view name, const LoadFailure& failure) {
    const std::string_view doing = failure.seek_failed ? "cannot seek in " : "cannot read ";
    if (failure.error_number != 0) {
        return line({doing, quoted(name), ": ", std::strerror(failure.error_number)});
    }
    if (failure.seek_failed) {
        return line({doing, quoted(name)});
    }
    // This must come before the size message, which would otherwise blame the length of a file
    // that changed during the read.
    if (failure.changed_while_read) {
        return line({quoted(name), " changed while it was read: it was ",
                     std::to_string(failure.length_seen), " bytes long when it was opened"});
    }
    return line({quoted(name), ": ", std::to_string(failure.length_seen),
                 " bytes, a save file holds at least ", std::to_string(SAVE_FILE_SIZE)});
}

std::string write_failure_line(int error_number) {
    return line({"cannot write to standard output: ", std::strerror(error_number)});
}

std::string sandbox_refused_line(int error_number) {
    return line({"cannot enter the sandbox: ", std::strerror(error_number)});
}

std::string ignored_argument_line(std::string_view argument) {
    return line({"ignoring ", quoted(argument), " after the save file"});
}

// `problem` is put in as it stands, without passing through quoted.
std::string usage_error_line(std::string_view problem) {
    return usage_line({problem});
}

std::string unknown_option_line(std::string_view option) {
    return usage_line({"unknown option ", quoted(option)});
}

std::string option_outside_mode_line(const Option& option, const Option* mode_chooser) {
    // An option that chooses a mode itself, or that the menus take, is one the user meant: it is
    // the other option, the one that chose the mode, that it does not go with.
    if (((option.modes & MENUS_MODE) != 0 || option.chooses != 0) && mode_chooser != nullptr) {
        // For example, --width belongs to the menus too, so with --json the line says that
        // '--width' does not go with '--json'.
        return usage_line(
            {"option ", quoted(option.name), " does not go with ", quoted(mode_chooser->name)});
    }
    // An option that chooses no mode and is not for the menus gets the names of the options that
    // would make it valid. For --files, whose modes are COMPARE_MODE and WATCH_MODE, the loop
    // gathers "'--diff' or '--watch'", in table order.
    std::string choosers;
    for (const Option& chooser : OPTIONS) {
        // `chooses` and `modes` are bit sets, so a shared bit means that this row chooses a mode
        // the option belongs to. SAVE_MODES keeps INFO_MODE out of the match.
        if ((chooser.chooses & option.modes & SAVE_MODES) != 0) {
            choosers.append(choosers.empty() ? "" : " or ");
            choosers.append(quoted(chooser.name));
        }
    }
    return usage_line({"option ", quoted(option.name), " needs ", choosers});
}

// Meant for an option that takes a value, since `value` and `value_rule` are empty for the others.
// For --width it reads "needs N: a number of columns, 40 or more".
std::string option_without_value_line(const Option& option) {
    return usage_line(
        {"option ", quoted(option.name), " needs ", option.value, ": ", option.value_rule});
}

std::string bad_option_value_line(const Option& option, std::string_view value) {
    return usage_line({"option ", quoted(option.name), " needs ", option.value, ": ",
                       option.value_rule, ", not ", quoted(value)});
}

std::string option_twice_line(const Option& option) {
    return usage_line({"option ", quoted(option.name), " is given twice"});
}

std::string json_path_after_line(std::string_view argument, bool diff) {
    if (diff) {
        return usage_line({"option '--json' with '--diff' compares two save files, and ",
                           quoted(argument), " follows them; '--jsonl' compares a chain"});
    }
    return usage_line({"option '--json' takes one save file, and ", quoted(argument),
                       " follows it; '--jsonl' takes many"});
}

std::string options_clash_line(const Option& option, const Option& other) {
    return usage_line({"option ", quoted(option.name), " does not go with ", quoted(other.name)});
}

std::string too_few_to_compare_line() {
    return usage_line({"option '--diff' needs two save files, OLD and NEW"});
}

std::string standard_stream_line(std::string_view path, bool error) {
    return line({quoted(path), error ? " is the standard error" : " is the standard output"});
}

std::string list_open_failure_line(std::string_view list, int error_number) {
    return line(
        {"cannot open the list of saves ", quoted(list), ": ", std::strerror(error_number)});
}

// At most the first 40 bytes of `start` are shown, cut before quoting; substr takes a shorter
// `start` whole.
std::string path_too_long_line(std::string_view list, std::string_view start, std::size_t limit) {
    return line({"a path in ", quoted(list), " is longer than ", std::to_string(limit),
                 " bytes, skipped: ", quoted(start.substr(0, 40)), "..."});
}

// Returns a view into `line`, so the string behind it must outlive the result. Each end is
// stripped only if present: "grimspire-inspect: 'a' is a pipe" and its line end become "'a' is a
// pipe".
std::string_view reason_of(std::string_view line) {
    if (line.starts_with(PROGRAM)) {
        line.remove_prefix(PROGRAM.size());
    }
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    return line;
}

std::string watch_path_after_save_line(std::string_view argument) {
    return usage_line(
        {"option '--watch' takes one save file, and ", quoted(argument), " follows it"});
}

// The platform's wording is picked when the program is compiled, not when it runs.
std::string watch_unavailable_line(std::string_view path) {
#if defined(_WIN32)
    constexpr std::string_view here = "on Windows";
#else
    constexpr std::string_view here = "on this system";
#endif
    return line({"cannot watch ", quoted(path), ": watching a save is not available ", here});
}

std::string folder_watch_failed_line(std::string_view path, int error_number) {
    return line({"cannot watch the folder of ", quoted(path), ": ", std::strerror(error_number)});
}

std::string watch_failed_line(std::string_view path, int error_number) {
    return line({"cannot watch ", quoted(path), " any longer: ", std::strerror(error_number)});
}

std::string folder_gone_line(std::string_view path) {
    return line({"the folder of ", quoted(path), " went away: the watch ends"});
}

}  // namespace grimspire
