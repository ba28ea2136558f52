#include "error_lines.hpp"

#include <cstring>

#include "terminal/terminal.hpp"

namespace grimspire {
namespace {

constexpr std::string_view PROGRAM = "grimspire-inspect: ";

std::string quoted(std::string_view text) {
    return "'" + terminal_safe_text(text) + "'";
}

std::string line(std::string_view text) {
    return std::string(PROGRAM) + std::string(text) + "\n";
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
    return line("cannot open " + quoted(path) + ": " + std::strerror(error_number));
}

std::string refused_kind_line(std::string_view path, FileKind kind) {
    return line(quoted(path) + " is " + std::string(kind_name(kind)));
}

std::string load_failure_line(std::string_view name, const LoadFailure& failure) {
    if (failure.error_number != 0) {
        return line(std::string(failure.seek_failed ? "cannot seek in " : "cannot read ") +
                    quoted(name) + ": " + std::strerror(failure.error_number));
    }
    if (failure.seek_failed) {
        return line("cannot seek in " + quoted(name));
    }
    return line(quoted(name) + ": " + std::to_string(failure.length_seen) +
                " bytes, a save file holds at least " + std::to_string(SAVE_FILE_SIZE));
}

std::string write_failure_line(int error_number) {
    return line(std::string("cannot write to standard output: ") + std::strerror(error_number));
}

std::string ignored_argument_line(std::string_view argument) {
    return line("ignoring " + quoted(argument) + " after the save file");
}

std::string usage_error_line(std::string_view problem) {
    return line(std::string(problem) + " (see 'grimspire-inspect --help')");
}

std::string unknown_option_line(std::string_view option) {
    return usage_error_line("unknown option " + quoted(option));
}

}  // namespace grimspire
