// What a screen laid out for a width must be, held against the same screen written with no width:
// the checks that the tests and the fuzz targets share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace grimspire::testing {

// Returns the columns of `line`, each character of its UTF-8 one.
inline std::size_t line_columns(std::string_view line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Returns the lines of `text`, without their line ends.
inline std::vector<std::string_view> lines_of_text(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

inline std::size_t widest_line(std::string_view text) {
    std::size_t widest = 0;
    for (const std::string_view line : lines_of_text(text)) {
        widest = std::max(widest, line_columns(line));
    }
    return widest;
}

// Returns the words of `text`, split at spaces and line ends, but for rules: a word of dashes
// alone, which a rule is, may be cut to the width.
inline std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(" \n", at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
        const std::string_view word = text.substr(start, end - start);
        if (word.size() < 2 || word.find_first_not_of('-') != std::string_view::npos) {
            words.push_back(word);
        }
        at = end;
    }
    return words;
}

// Returns what is wrong with `laid_out`, the screen `unlimited` laid out for `width`, or an empty
// text when nothing is: a screen whose every line fits is the same byte for byte; otherwise no
// line passes the width but one word standing alone (after its indent), and the words are the
// same, in the same order.
inline std::string layout_fault(std::string_view unlimited, std::string_view laid_out,
                                std::size_t width) {
    if (widest_line(unlimited) <= width) {
        return laid_out == unlimited ? std::string() : "a screen whose lines all fit changed";
    }
    for (const std::string_view line : lines_of_text(laid_out)) {
        const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
        if (line_columns(line) > width && line.find(' ', start) != std::string_view::npos) {
            return "a line of more than one word passes the width: \"" + std::string(line) + "\"";
        }
    }
    if (words_of(laid_out) != words_of(unlimited)) {
        return "the words are not those of the screen with no width";
    }
    return {};
}

}  // namespace grimspire::testing
