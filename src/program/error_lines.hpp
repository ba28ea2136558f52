// The lines the program writes to standard error: each begins with the program's name, names
// the file or argument it is about, made safe for a terminal, and gives the reason.
#pragma once

#include <string>
#include <string_view>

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
// --files followed by `value`, which is not two file numbers.
std::string bad_files_line(std::string_view value);
// --diff's two paths followed by `argument`.
std::string path_after_new_line(std::string_view argument);

}  // namespace grimspire
