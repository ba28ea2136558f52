/*
 * Appends JSON to a string the caller owns, in the order the calls come, without building a tree
 * first. Every key, value and opening bracket goes through start_value, which chooses the comma
 * and line break from shared state: a flag for a key awaiting its value, and a stack with one
 * entry per open container. Each close pops that stack, so it needs an earlier open to match.
 */
#include "json/json_writer.hpp"

#include <array>
#include <charconv>

#include "json_escapes.hpp"
#include "text/characters.hpp"

namespace grimspire {
namespace {

constexpr std::size_t INDENT_WIDTH = 2;  // spaces per level of nesting

void append_hex(std::string& out, std::uint8_t byte) {
    const std::array<char, 2> digits = hex_digits(byte);
    out.append(digits.data(), digits.size());
}

template <typename Number>
void append_number(std::string& out, Number value) {
    char digits[24];  // the most an integer of 64 bits takes, its sign too
    // No terminating zero is written, so result.ptr marks the end; -9223372036854775808, the
    // longest value, takes 20 characters.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (const std::string_view escape = json_short_escape(byte); !escape.empty()) {
            out.append(escape);
        } else if (is_control_character(byte)) {
            out.append("\\u00");
            append_hex(out, byte);
        } else {
            append_utf8(out, byte);  // the character of the same number, as the screens show it
        }
    }
    out.push_back('"');
}

void JsonWriter::key(std::string_view name) {
    start_value();
    append_json_string(out_, name);
    out_.append(compact_ ? ":" : ": ");
    // Makes the next start_value add nothing, which keeps the value on its key's line.
    after_key_ = true;
}

void JsonWriter::write_number(std::int64_t value) {
    start_value();
    append_number(out_, value);
}

void JsonWriter::write_number(std::uint64_t value) {
    start_value();
    append_number(out_, value);
}

void JsonWriter::boolean(bool value) {
    start_value();
    out_.append(value ? "true" : "false");
}

void JsonWriter::string(std::string_view text) {
    start_value();
    append_json_string(out_, text);
}

void JsonWriter::hex(std::span<const std::uint8_t> bytes) {
    start_value();
    out_.push_back('"');
    for (const std::uint8_t byte : bytes) {
        append_hex(out_, byte);
    }
    out_.push_back('"');
}

void JsonWriter::null() {
    start_value();
    out_.append("null");
}

void JsonWriter::open(char bracket) {
    // Must precede the push: the comma and indentation belong to the parent container.
    start_value();
    out_.push_back(bracket);
    container_has_members_.push_back(false);
}

void JsonWriter::close(char bracket) {
    const bool had_members = container_has_members_.back();
    // Popped before new_line, which indents by the stack's size: closing an array inside an object
    // leaves one entry, so the bracket gets 2 spaces, level with the array's key.
    container_has_members_.pop_back();
    // An empty container closes right after it opened: [].
    if (had_members) {
        new_line();
    }
    out_.push_back(bracket);
}

void JsonWriter::start_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (container_has_members_.empty()) {
        return;  // the document's top level
    }
    if (container_has_members_.back()) {
        out_.push_back(',');
    }
    container_has_members_.back() = true;
    new_line();
}

void JsonWriter::new_line() {
    if (compact_) {
        return;
    }
    out_.push_back('\n');
    out_.append(INDENT_WIDTH * container_has_members_.size(), ' ');
}

}  // namespace grimspire
