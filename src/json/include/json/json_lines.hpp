// The JSON Lines records (--jsonl): one compact line for each save, read or refused, carrying the
// path it was given by (doc/grimspire-inspect.schema.json describes them).
#pragma once

#include <string>
#include <string_view>

#include "save/save_image.hpp"

namespace grimspire {

// Appends text from outside (a path, a reason) as a JSON string: each valid UTF-8 character kept,
// JSON's escapes for '"', '\\' and the controls that have one, and a \uXXXX escape for every
// other character that a terminal would act on or that hides or reorders text (the characters
// terminal_safe_text shows as '?'), so that the line shows safely and still holds the text
// exactly. Each byte that is part of no valid character becomes U+FFFD. Returns whether every
// byte was part of a valid character.
bool append_json_outside_text(std::string& out, std::string_view text);

// Appends the member `"KEY":PATH` and, only when PATH is not valid UTF-8, `,"KEY_hex":HEX`,
// PATH's bytes as lower-case hexadecimal, so that a reader gets back the exact bytes.
void append_json_path_member(std::string& out, std::string_view key, std::string_view path);

// Appends `{"path":P,"slots":[...]}` and a newline: `slots` holds the values the dump (--json)
// writes, in its order, without a space or a line break.
void append_save_record(std::string& out, std::string_view path, const SaveImage& image);

// Appends `{"path":P,"error":E}` and a newline, E being the line standard error gets for the
// save without the program's name before it or the newline after it.
void append_refusal_record(std::string& out, std::string_view path, std::string_view reason);

// Appends the dump's array of slots alone, as the save record holds it.
void append_compact_slots(std::string& out, const SaveImage& image);

}  // namespace grimspire
