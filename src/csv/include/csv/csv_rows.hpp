// The CSV form of many saves (--csv): RFC 4180, UTF-8, every record ended by CR LF. A header, then
// eight rows for each save read (one for each file, 1 to 8) or one row for a save refused, under
// the dump's names for the values, nested keys joined by dots.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "save/save_image.hpp"

namespace grimspire {

// The header row, its CR LF included; written once, first, whatever the saves.
std::string_view csv_header();
// How many fields the header, and so every row, has.
std::size_t csv_column_count();

// Appends the eight rows of the save read from `path`. A field is quoted, its quotes doubled,
// when it holds '"', ',', CR or LF, and only then. The path and the names are written as a
// terminal would be shown them (terminal_safe_text: each hidden character and each byte that is
// part of no valid character as '?'), so that no row holds a control character; the JSON Lines
// records hold the exact bytes. A file not in use has empty fields but the path, the file, in_use
// and the checksum's.
void append_csv_rows(std::string& out, std::string_view path, const SaveImage& image);

// Appends the one row of a save refused: the path and the reason, as the JSON Lines refusal
// record gives it, every other field empty.
void append_csv_refusal_row(std::string& out, std::string_view path, std::string_view reason);

}  // namespace grimspire
