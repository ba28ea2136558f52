// Text written fast at the end of a string, for the writers that run once for each of many saves
// (the JSON Lines records and the CSV rows): room is made once for a whole piece, and the
// constant parts are copied in from tables made once, so that no byte costs a call of its own.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "save/save_image.hpp"

namespace grimspire {

// Writes a piece of at most `room` bytes into a buffer of the thread's own, kept from piece to
// piece, and appends what was written to `out` when it finishes: the room is made once for the
// longest piece, rather than filled for each. The caller makes enough room for the most the
// piece can take; one cursor at a time writes on a thread.
class TextCursor {
  public:
    TextCursor(std::string& out, std::size_t room) : out_(out) {
        std::string& buffer = scratch();
        assert(!in_use_);
        if (buffer.size() < room) {
            buffer.resize(room);
        }
        at_ = buffer.data();
        start_ = at_;
        end_ = at_ + room;
        in_use_ = true;
    }
    TextCursor(const TextCursor&) = delete;
    TextCursor& operator=(const TextCursor&) = delete;
    ~TextCursor() { finish(); }

    void put(char c) {
        assert(at_ < end_);
        *at_++ = c;
    }
    void put(std::string_view text) {
        assert(static_cast<std::size_t>(end_ - at_) >= text.size());
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }

    // `value` in decimal, with a '-' before a negative one. Every number of a save fits in 32
    // bits, whose divisions cost less than those of 64.
    void decimal(std::int32_t value) {
        if (value < 0) {
            put('-');
            unsigned_decimal(0 - static_cast<std::uint32_t>(value));
        } else {
            unsigned_decimal(static_cast<std::uint32_t>(value));
        }
    }
    void unsigned_decimal(std::uint32_t value) {
        const std::size_t length = decimal_length(value);
        assert(static_cast<std::size_t>(end_ - at_) >= length);
        char* digit = at_ + length;
        while (value >= 100) {
            const std::size_t pair = 2 * static_cast<std::size_t>(value % 100);
            value /= 100;
            digit -= 2;
            digit[0] = DIGIT_PAIRS[pair];
            digit[1] = DIGIT_PAIRS[pair + 1];
        }
        if (value >= 10) {
            const std::size_t pair = 2 * static_cast<std::size_t>(value);
            digit[-2] = DIGIT_PAIRS[pair];
            digit[-1] = DIGIT_PAIRS[pair + 1];
        } else {
            digit[-1] = static_cast<char>('0' + value);
        }
        at_ += length;
    }

    // Appends what was written to `out`; nothing may be written after.
    void finish() {
        if (start_ != nullptr) {
            out_.append(start_, static_cast<std::size_t>(at_ - start_));
            start_ = nullptr;
            in_use_ = false;
        }
    }

    // The most bytes decimal() writes for any value, its sign too.
    static constexpr std::size_t MAX_DECIMAL = 11;

  private:
    static constexpr std::string_view DIGIT_PAIRS =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";

    static std::size_t decimal_length(std::uint32_t value) {
        std::size_t length = 1;
        while (value >= 10000) {
            value /= 10000;
            length += 4;
        }
        return length + (value >= 1000 ? 3 : value >= 100 ? 2 : value >= 10 ? 1 : 0);
    }

    static std::string& scratch() {
        thread_local std::string buffer;
        return buffer;
    }
    static inline thread_local bool in_use_ = false;

    std::string& out_;
    char* start_ = nullptr;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

// Writes the play time as play_time_text does ("HH:MM:SS", each part as "%02d" writes it: at
// least two characters, the sign included), without its formatting call.
inline void put_play_time_text(TextCursor& cursor, std::int32_t frames) {
    const std::int32_t seconds = frames / FRAMES_PER_SECOND;
    const auto part = [&cursor](std::int32_t value) {
        if (value >= 0 && value < 10) {
            cursor.put('0');
        }
        cursor.decimal(value);
    };
    part(seconds / 3600);
    cursor.put(':');
    part((seconds % 3600) / 60);
    cursor.put(':');
    part(seconds % 60);
}

}  // namespace grimspire
