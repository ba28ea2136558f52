#include "error_lines.hpp"

#include <cstring>
#include <initializer_list>

#include "text/characters.hpp"

namespace grimspire {
namespace {

constexpr std::string_view PROGRAM = "grimspire-inspect: ";

std::string quoted(std::string_view text) {
    std::string quoted_text = "'";
    quoted_text.append(terminal_safe_text(text));
    quoted_text.push_back('\'');
    return quoted_text;
}

// The pieces are appended one by one (here and in quoted): chains of operator+ make g++ 12 warn of
// overlapping copies that cannot happen (-Wrestrict, at -O2).
std::string line(std::initializer_list<std::string_view> pieces) {
    std::string text(PROGRAM);
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    text.push_back('\n');
    return text;
}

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

std::string load_failure_line(std::string_view name, const LoadFailure& failure) {
    const std::string_view doing = failure.seek_failed ? "cannot seek in " : "cannot read ";
    if (failure.error_number != 0) {
        return line({doing, quoted(name), ": ", std::strerror(failure.error_number)});
    }
    if (failure.seek_failed) {
        return line({doing, quoted(name)});
    }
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

std::string usage_error_line(std::string_view problem) {
    return line({problem, " (see 'grimspire-inspect --help')"});
}

std::string unknown_option_line(std::string_view option) {
    return line({"unknown option ", quoted(option), " (see 'grimspire-inspect --help')"});
}

std::string bad_files_line(std::string_view value) {
    return line({"option '--files' needs K,L: two file numbers from 1 to 8, not ", quoted(value),
                 " (see 'grimspire-inspect --help')"});
}

std::string path_after_new_line(std::string_view argument) {
    return line({"option '--diff' takes two save files, and ", quoted(argument),
                 " follows them (see 'grimspire-inspect --help')"});
}

}  // namespace grimspire
