// The writer every JSON document of the program is written with: the dump, the comparison of two
// saves and the web page's details.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace grimspire {

// Texts are 8-bit characters; each byte is written as the code point of the same value (0xE9 is
// U+00E9), in UTF-8, and every control character as an escape.
void append_json_string(std::string& out, std::string_view text);

// What JsonWriter writes as a JSON number: an integer of any width, but not a bool or a char,
// which are not numbers to a reader.
template <typename T>
concept JsonInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

// A small writer for JSON with a fixed schema: keys and values are written in order.
class JsonWriter {
  public:
    // Indented puts each member and element on a line of its own, two spaces deeper for each
    // level, so that two documents compare line by line; Compact writes no space and no line
    // break, for a document that only a program reads.
    enum class Layout { Indented, Compact };

    explicit JsonWriter(std::string& out, Layout layout = Layout::Indented)
        : out_(out), compact_(layout == Layout::Compact) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // Names the member the next value or container is.
    void key(std::string_view name);
    template <JsonInteger T>
    void number(T value) {
        if constexpr (std::is_signed_v<T>) {
            write_number(static_cast<std::int64_t>(value));
        } else {
            write_number(static_cast<std::uint64_t>(value));
        }
    }
    void boolean(bool value);
    void string(std::string_view text);
    void null();
    // Writes `bytes` as one text of two lower-case hexadecimal digits a byte.
    void hex(std::span<const std::uint8_t> bytes);

    // Writes a member: its key, then its value. A truth value must be a bool, so that a text
    // never becomes one.
    template <JsonInteger T>
    void member(std::string_view name, T value) {
        key(name);
        number(value);
    }
    void member(std::string_view name, std::string_view text) {
        key(name);
        string(text);
    }
    template <std::same_as<bool> T>
    void member(std::string_view name, T value) {
        key(name);
        boolean(value);
    }

  private:
    void write_number(std::int64_t value);
    void write_number(std::uint64_t value);
    void open(char bracket);
    void close(char bracket);
    // Starts a value: after its key, or on a line of its own inside an array or object.
    void start_value();
    void new_line();

    std::string& out_;
    bool compact_;
    // For each open container, whether anything has been written into it yet.
    std::vector<bool> container_has_members_;
    bool after_key_ = false;
};

}  // namespace grimspire
