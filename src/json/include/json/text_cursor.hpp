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

// Writes into `room` bytes made at the end of `out`; finish() cuts `out` to what was written.
// The caller makes enough room for the most the piece can take.
class TextCursor {
  public:
    TextCursor(std::string& out, std::size_t room) : out_(out) {
        const std::size_t start = out.size();
        out.resize(start + room);
        at_ = out.data() + start;
        end_ = at_ + room;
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

    // `value` in decimal, with a '-' before a negative one.
    void decimal(std::int64_t value) {
        if (value < 0) {
            put('-');
            unsigned_decimal(0 - static_cast<std::uint64_t>(value));
        } else {
            unsigned_decimal(static_cast<std::uint64_t>(value));
        }
    }
    void unsigned_decimal(std::uint64_t value) {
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

    // Cuts `out` to what was written; nothing may be written after.
    void finish() {
        if (at_ != nullptr) {
            out_.resize(static_cast<std::size_t>(at_ - out_.data()));
            at_ = nullptr;
        }
    }

    // The most bytes decimal() writes for any value of 64 bits, its sign too.
    static constexpr std::size_t MAX_DECIMAL = 20;

  private:
    static constexpr std::string_view DIGIT_PAIRS =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";

    static std::size_t decimal_length(std::uint64_t value) {
        std::size_t length = 1;
        while (value >= 10000) {
            value /= 10000;
            length += 4;
        }
        return length + (value >= 1000 ? 3 : value >= 100 ? 2 : value >= 10 ? 1 : 0);
    }

    std::string& out_;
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
