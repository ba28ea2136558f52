// A small writer for JSON with a fixed schema: keys and values are written in order, laid out with
// two-space indentation so that two documents compare line by line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace grimspire {

// Texts are 8-bit characters; each byte is written as the code point of the same value (0xE9 is
// U+00E9), in UTF-8, and every control character as an escape.
void append_json_string(std::string& out, std::string_view text);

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

}  // namespace grimspire
