// The JSON dump (--json): every slot of a save image as one document, for scripts. With it, the
// writer it is written with and the values as it writes them, for the program's other documents
// that show a slot's values (the comparison of two saves).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "save/save_image.hpp"

namespace grimspire {

// The whole document, its last line ended by a newline.
std::string json_dump_text(const SaveImage& image);

// Texts are 8-bit characters; each byte is written as the code point of the same value (0xE9 is
// U+00E9), in UTF-8, and every control character as an escape.
void append_json_string(std::string& out, std::string_view text);

// A small writer for JSON with a fixed schema: keys and values are written in order, laid out with
// two-space indentation so that two documents compare line by line.
class JsonWriter {
  public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // Names the member the next value or container is.
    void key(std::string_view name);
    void number(std::int64_t value);
    void boolean(bool value);
    void string(std::string_view text);
    void null();

  private:
    void open(char bracket);
    void close(char bracket);
    // Starts a value: after its key, or on a line of its own inside an array or object.
    void start_value();
    void new_line();

    std::string& out_;
    // For each open container, whether anything has been written into it yet.
    std::vector<bool> container_has_members_;
    bool after_key_ = false;
};

// A slot's values as the dump writes them, each one value (after its key, or in an array).
// `play_time`: {"frames": N, "text": "HH:MM:SS"}.
void write_play_time_value(JsonWriter& json, std::int32_t frames);
// An entry of `equipment`: {"stored": B, "name": "..."}.
void write_equipped_value(JsonWriter& json, std::uint8_t stored, std::string_view name);
// `checksum`: {"stored": S, "calculated": C, "matches": M}.
void write_checksum_value(JsonWriter& json, const SlotRecord& record);
// What names item `id` (1 to 54) in `items`: the members "id", "name" and "class", written into
// the object the caller has opened.
void write_item_members(JsonWriter& json, std::size_t id);

}  // namespace grimspire
