// The lines the program writes to standard error: each begins with the program's name, names
// the file or argument it is about, made safe for a terminal, and gives the reason.
#pragma once

#include <cstddef>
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
// `argument` follows the one save --json writes (the two it compares with `diff`).
std::string json_path_after_line(std::string_view argument, bool diff);
// Says that `option` and `other` were given together, and do not go together.
std::string options_clash_line(const Option& option, const Option& other);
// --diff given fewer than two saves, counting those of its list.
std::string too_few_to_compare_line();

// Why a save of a batch or a chain is refused: it is the standard output (or, with `error`, the
// standard error) that the records go to.
std::string standard_stream_line(std::string_view path, bool error);
// The list of saves named `list` cannot be opened.
std::string list_open_failure_line(std::string_view list, int error_number);
// A path in the list is longer than `limit` bytes, and is skipped; `start` is its beginning.
std::string path_too_long_line(std::string_view list, std::string_view start, std::size_t limit);

// A line's reason, as a record of a refused save carries it: without the program's name before
// it and the line end after it.
std::string_view reason_of(std::string_view line);

// --watch's save followed by `argument`.
std::string watch_path_after_save_line(std::string_view argument);
// The save at `path` cannot be watched on this system.
std::string watch_unavailable_line(std::string_view path);
// The folder of the save at `path` cannot be watched from the start, or any longer.
std::string folder_watch_failed_line(std::string_view path, int error_number);
std::string watch_failed_line(std::string_view path, int error_number);
// The folder of the save at `path` was removed, moved or unmounted, which ends the watch.
std::string folder_gone_line(std::string_view path);

}  // namespace grimspire
