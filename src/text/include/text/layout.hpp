// Lines laid out for a width: a line that fits is written as it is, and a longer one is broken
// where its template's marks (text/format.hpp) say it may be, so that no field is cut and no word
// is lost, split or changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace grimspire {

// The narrowest width the screens are laid out for: every cell of every row fits in what it
// leaves beside a row's label.
inline constexpr std::size_t NARROWEST_WIDTH = 40;

// Returns the columns `text` takes, each character of its UTF-8 one column.
std::size_t columns_of(std::string_view text);

// Where a line may break, as its template's marks say: each place is a byte of the line.
struct LineShape {
    static constexpr std::size_t NO_PROSE = SIZE_MAX;
    // More cell ends than a row of the screens has; a mark past them is no place to break.
    static constexpr std::size_t MAX_BREAKS = 8;

    std::size_t label_end = 0;  // the row's label, which the lines it breaks into go on under
    std::size_t prose_from = NO_PROSE;  // from here on the line breaks at any space
    bool rule = false;                  // the line is a rule of dashes, cut to the width
    std::size_t break_count = 0;
    // Where a cell ends, in the order marked; the ", " or the spaces after it go with it.
    std::array<std::size_t, MAX_BREAKS> breaks{};

    void add_break(std::size_t at) {
        if (break_count < MAX_BREAKS) {
            breaks[break_count++] = at;
        }
    }
};

// Appends `line`, which holds no line end, to `out` as lines of at most `width` columns, each
// ended by a line end; with a `width` of 0, or when it fits, the line as it is. A line breaks at
// the last of its places that fits, the spaces before it dropped, and the lines after the first
// are indented by its label's width, or by two spaces where a wider label would leave them fewer
// than 20 columns. A word or a cell longer than the room stands alone on its line, which may then
// pass `width`; a rule is cut to it.
void append_laid_out(std::string& out, std::string_view line, const LineShape& shape,
                     std::size_t width);

// Returns `text`, whose every line is prose, laid out for `width` (0: as it is).
std::string laid_out_prose(std::string_view text, std::size_t width);

// Takes lines in the pieces a template is filled in (text/fill.hpp), with its marks, and lays
// each out as it ends. The laid-out text is kept for the caller to write out.
class LineLayout {
  public:
    explicit LineLayout(std::size_t width) : width_(width) {}

    std::size_t width() const { return width_; }
    void set_width(std::size_t width) { width_ = width; }

    // What a template's fill hands over: its literal text and padding, its fields, its marks.
    // A line end in a literal ends the template's line and its prose; one in a field (a
    // description of two lines) goes on with the prose, if the field is prose. A line of the
    // template's own text that is dashes alone is a rule.
    void append(std::string_view text) { add(text, false); }
    void append(std::size_t count, char c);
    void push_back(char c) { add(std::string_view(&c, 1), false); }
    void append_field(std::string_view text) { add(text, true); }
    void mark(char mark);

    // Appends `text`, whose every line is prose.
    void append_prose(std::string_view text);
    // Appends `rule` as a line of its own, with its line end.
    void append_rule(std::string_view rule);

    // Lays out a line begun and not yet ended, without the line end it does not have, so that
    // what waits for an answer is seen.
    void end_unfinished_line();

    // The text laid out so far, which the caller writes out and clears.
    std::string& laid_out() { return out_; }

  private:
    void add(std::string_view text, bool field);
    void end_line(bool in_field);

    std::size_t width_;
    std::string line_;
    LineShape shape_;
    bool prose_ = false;          // the template's line is prose from its mark on
    bool field_in_line_ = false;  // a field has put text in the line
    std::string out_;
};

}  // namespace grimspire
