// The lines the program writes to standard error: each begins with the program's name, names
// the file or argument it is about, made safe for a terminal, and gives the reason.
#pragma once

#include <string>
#include <string_view>

#include "program/options.hpp"
#include "save/save_image.hpp"

namespace grimspire {

std::string open_failure_line(std::string_view path, int error_number);
// Why a file that opened is refused before a byte of it is read; `kind` is not Regular.
std::string refused_kind_line(std::string_view path, FileKind kind);
// The path named a regular file when it was looked at and another file when it was opened.
std::string replaced_while_opened_line(std::string_view path);
// Standard output is the save file itself, so nothing was written to it.
std::string output_into_save_line(std::string_view path);
std::string load_failure_line(std::string_view name, const LoadFailure& failure);
std::string write_failure_line(int error_number);
// The kernel has a sandbox but would not take the program's.
std::string sandbox_refused_line(int error_number);
std::string ignored_argument_line(std::string_view argument);
// A command line the program cannot act on, and where to read how to use it.
std::string usage_error_line(std::string_view problem);
std::string unknown_option_line(std::string_view option);
// Says that `option` was given without an option that chooses a mode it belongs to, and names
// those options; or, for an option that belongs to the menus too, which no option chooses, that
// it does not go with `chooser`, the option that chose the mode.
std::string option_outside_mode_line(const Option& option, const Option* chooser);
// Says that `option` came last with no value after it, and what its value must be.
std::string option_without_value_line(const Option& option);
// Says that `value` after `option` is not what its value must be.
std::string bad_option_value_line(const Option& option, std::string_view value);
// Says that `option`, which takes a value, was given a second time.
std::string option_twice_line(const Option& option);
// --diff's two paths followed by `argument`.
std::string path_after_new_line(std::string_view argument);
// --watch's save followed by `argument`.
std::string watch_path_after_save_line(std::string_view argument);

}  // namespace grimspire
