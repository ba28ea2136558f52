// Breaking a line at its marked places, and the line layout that gathers a line and its marks.
#include "text/layout.hpp"

#include <algorithm>
#include <utility>

#include "text/format.hpp"

namespace grimspire {
namespace {

// What the lines a line breaks into keep beside the label they go on under, at the least; where
// a label leaves less, they are indented by NARROW_INDENT instead.
constexpr std::size_t LEAST_ROOM = 20;
constexpr std::size_t NARROW_INDENT = 2;

constexpr std::size_t NONE = std::string_view::npos;

bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Returns the end of the bytes of `line` from `start` to `end` without the spaces they end with.
std::size_t trimmed_end(std::string_view line, std::size_t start, std::size_t end) {
    while (end > start && line[end - 1] == ' ') {
        --end;
    }
    return end;
}

// Returns where a cell marked to end `at` ends: after the ", " or the spaces that follow, which
// go with it.
std::size_t after_separator(std::string_view line, std::size_t at) {
    if (at < line.size() && line[at] == ',') {
        ++at;
    }
    while (at < line.size() && line[at] == ' ') {
        ++at;
    }
    return at;
}

// Returns the first place after `from` where `line` may break: a marked end of a cell, or in
// prose the start of a word after a space; NONE when there is none.
std::size_t next_break(std::string_view line, const LineShape& shape, std::size_t from) {
    std::size_t next = NONE;
    for (std::size_t i = 0; i < shape.break_count; ++i) {
        const std::size_t at = after_separator(line, shape.breaks[i]);
        if (at > from && at < line.size()) {
            next = std::min(next, at);
        }
    }
    if (shape.prose_from != LineShape::NO_PROSE) {
        const std::size_t end = std::min(next, line.size());
        for (std::size_t at = std::max(from, shape.prose_from) + 1; at < end; ++at) {
            if (line[at - 1] == ' ' && line[at] != ' ') {
                return at;
            }
        }
    }
    return next;
}

// Returns the bytes of `line` that its first `width` columns take.
std::string_view first_columns(std::string_view line, std::size_t width) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (!is_continuation_byte(line[at]) && columns++ == width) {
            return line.substr(0, at);
        }
    }
    return line;
}

}  // namespace

std::size_t columns_of(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !is_continuation_byte(c); }));
}

void append_laid_out(std::string& out, std::string_view line, const LineShape& shape,
                     std::size_t width) {
    if (width == 0 || columns_of(line) <= width) {
        out.append(line);
        out.push_back('\n');
        return;
    }
    if (shape.rule) {
        out.append(first_columns(line, width));
        out.push_back('\n');
        return;
    }
    std::size_t indent = columns_of(line.substr(0, std::min(shape.label_end, line.size())));
    if (indent > NARROW_INDENT && indent + LEAST_ROOM > width) {
        indent = NARROW_INDENT;
    }
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t room = first ? width : width - std::min(indent, width);
        // The first line holds its label and something after it.
        const std::size_t content = first ? std::min(shape.label_end, line.size()) : start;
        std::size_t end = line.size();
        std::size_t next = NONE;
        if (columns_of(line.substr(start)) > room) {
            std::size_t fitting = NONE;
            std::size_t shortest = NONE;
            for (std::size_t at = next_break(line, shape, start); at != NONE;
                 at = next_break(line, shape, at)) {
                const std::size_t piece_end = trimmed_end(line, start, at);
                if (piece_end <= content) {
                    continue;
                }
                if (shortest == NONE) {
                    shortest = at;
                }
                if (columns_of(line.substr(start, piece_end - start)) > room) {
                    break;
                }
                fitting = at;
            }
            next = fitting != NONE ? fitting : shortest;
            if (next != NONE) {
                end = trimmed_end(line, start, next);
            }
        }
        if (!first) {
            out.append(indent, ' ');
        }
        out.append(line.substr(start, end - start));
        out.push_back('\n');
        if (next == NONE) {
            return;
        }
        start = next;
        while (start < line.size() && line[start] == ' ') {
            ++start;
        }
        if (start == line.size()) {
            return;
        }
    }
}

std::string laid_out_prose(std::string_view text, std::size_t width) {
    if (width == 0) {
        return std::string(text);
    }
    LineLayout layout(width);
    layout.append_prose(text);
    layout.end_unfinished_line();
    return std::move(layout.laid_out());
}

void LineLayout::append(std::size_t count, char c) {
    line_.append(count, c);
}

void LineLayout::mark(char mark) {
    switch (mark) {
        case text_format::BREAK_MARK:
            shape_.add_break(line_.size());
            break;
        case text_format::LABEL_MARK:
            shape_.label_end = line_.size();
            break;
        case text_format::PROSE_MARK:
            shape_.prose_from = line_.size();
            prose_ = true;
            break;
        default:
            break;
    }
}

void LineLayout::append_prose(std::string_view text) {
    while (!text.empty()) {
        mark(text_format::PROSE_MARK);
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            append(text);
            return;
        }
        append(text.substr(0, end + 1));
        text.remove_prefix(end + 1);
    }
}

void LineLayout::append_rule(std::string_view rule) {
    shape_.rule = true;
    append(rule);
    append("\n");
}

void LineLayout::end_unfinished_line() {
    if (line_.empty()) {
        return;
    }
    append_laid_out(out_, line_, shape_, width_);
    out_.pop_back();  // the line end that the line does not have yet
    line_.clear();
    shape_ = LineShape{};
    field_in_line_ = false;
    prose_ = false;
}

void LineLayout::add(std::string_view text, bool field) {
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        line_.append(text.substr(0, end));
        field_in_line_ = field_in_line_ || (field && end > 0);
        end_line(field);
        text.remove_prefix(end + 1);
    }
    line_.append(text);
    field_in_line_ = field_in_line_ || (field && !text.empty());
}

void LineLayout::end_line(bool in_field) {
    // A line of the template's own text that is dashes alone is a rule: no field makes one.
    const bool dashes = line_.size() >= 2 && line_.find_first_not_of('-') == std::string::npos;
    shape_.rule = shape_.rule || (dashes && !field_in_line_);
    append_laid_out(out_, line_, shape_, width_);
    line_.clear();
    shape_ = LineShape{};
    field_in_line_ = false;
    if (in_field && prose_) {
        shape_.prose_from = 0;
    } else {
        prose_ = false;
    }
}

}  // namespace grimspire
