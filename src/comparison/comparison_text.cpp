// The comparison as a reader sees it: a heading for each pair of files that differs, a line for
// each change, the other bytes in runs, then the header's.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "catalogue/catalogue.hpp"
#include "comparison/comparison.hpp"
#include "slot_view/slot_view.hpp"
#include "text/characters.hpp"
#include "text/layout.hpp"

namespace grimspire {
namespace {

constexpr std::size_t MAX_WIDTH = 79;     // so that every line fits an 80-column terminal
constexpr std::size_t BYTES_PER_ROW = 8;  // of a run too long for one line
constexpr std::string_view ARROW = " -> ";

// What a line writes as a number: an integer of any width, but not a bool or a char.
template <typename T>
concept Decimal = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

// Puts a line together apart, in a buffer of its own, so that its width is known before it is
// written. The members are defined out of the class, so that they are called rather than copied
// into every piece of every line: a comparison runs at most once a run, and all of the static
// program's code is mapped at every start (bench/run.py, open and exit).
class Line {
  public:
    Line& operator<<(std::string_view text);
    // Writes any integer but a bool or a char, in decimal.
    template <Decimal Integer>
    Line& operator<<(Integer number) {
        if constexpr (std::is_signed_v<Integer>) {
            return append_number(static_cast<std::int64_t>(number));
        } else {
            return append_number(static_cast<std::uint64_t>(number));
        }
    }
    std::string_view text() const { return {buffer_.data(), used_}; }
    // Every character is one column, a name's characters of two bytes in UTF-8 too.
    std::size_t width() const;
    void clear() {
        used_ = 0;
        shape_ = LineShape{};
    }

    // Where the line may break when it is laid out for a width: after its label, which the rest
    // goes on under, in its prose, or where a cell ends.
    void label_ends() { shape_.label_end = used_; }
    void prose_begins() { shape_.prose_from = used_; }
    void cell_ends() { shape_.add_break(used_); }
    const LineShape& shape() const { return shape_; }

  private:
    Line& append_number(std::int64_t number);
    Line& append_number(std::uint64_t number);

    std::array<char, 256> buffer_;
    std::size_t used_ = 0;
    LineShape shape_;
};

Line& Line::operator<<(std::string_view text) {
    // A line is at most 79 columns of at most two bytes each, well within the buffer.
    const std::size_t count = std::min(text.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, text.data(), count);
    used_ += count;
    return *this;
}

template <typename Number>
std::string_view decimal(char (&digits)[24], Number number) {
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return {digits, static_cast<std::size_t>(end - digits)};
}

Line& Line::append_number(std::int64_t number) {
    char digits[24];
    return *this << decimal(digits, number);
}

Line& Line::append_number(std::uint64_t number) {
    char digits[24];
    return *this << decimal(digits, number);
}

std::size_t Line::width() const {
    const std::string_view line = text();
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The text, written line by line, each laid out for the width (0: as it is).
class Lines : public Line {
  public:
    Lines(std::string& out, std::size_t width) : out_(out), width_(width) {}
    void end_line();
    std::size_t layout_width() const { return width_; }

  private:
    std::string& out_;
    std::size_t width_;
};

void Lines::end_line() {
    if (width_ == 0) {
        *this << "\n";
        out_.append(text());
    } else {
        append_laid_out(out_, text(), shape(), width_);
    }
    clear();
}

// Writes an offset in hexadecimal as the bytes are, lower-case, in two digits at least: "0x03",
// "0x32a".
void write_offset(Line& line, std::size_t offset) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, offset, 16).ptr;
    line << (end - digits < 2 ? "0x0" : "0x")
         << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

// Writes the offsets of a run of `length` bytes from `first`: "FIRST" or "FIRST-LAST".
void write_offsets(Line& line, std::size_t first, std::size_t length) {
    write_offset(line, first);
    if (length > 1) {
        line << "-";
        write_offset(line, first + length - 1);
    }
}

using Bytes = std::span<const std::uint8_t>;

// Writes `count` bytes from `from` on, those of them the run has, two hexadecimal digits each.
void write_hex(Lines& lines, Bytes bytes, ByteRange run, std::size_t from, std::size_t count) {
    for (std::size_t i = run.offset + from; i < run.offset + from + count && i < run.end(); ++i) {
        const std::array<char, 2> hex = hex_digits(bytes[i]);
        const char digits[] = {' ', hex[0], hex[1]};
        const std::size_t skip = i == run.offset + from ? 1 : 0;  // no space before the first
        lines << std::string_view(digits + skip, sizeof digits - skip);
    }
}

// What follows a run's heading: its bytes on one line when they fit, "HEADING: OLD -> NEW";
// else rows of bytes on the lines after it, each from its own offset.
void write_run_bytes(Lines& lines, Bytes before, Bytes after, ByteRange run) {
    // Two digits a byte and a space between, on each side of the arrow.
    if (lines.width() + 2 + 2 * (3 * run.size - 1) + ARROW.size() <= MAX_WIDTH) {
        lines << ": ";
        write_hex(lines, before, run, 0, run.size);
        lines << ARROW;
        write_hex(lines, after, run, 0, run.size);
        lines.end_line();
        return;
    }
    lines << ":";
    lines.end_line();
    for (std::size_t from = 0; from < run.size; from += BYTES_PER_ROW) {
        lines << "    ";
        write_offset(lines, run.offset + from);
        lines << ": ";
        lines.label_ends();
        lines.prose_begins();
        write_hex(lines, before, run, from, BYTES_PER_ROW);
        lines << ARROW;
        write_hex(lines, after, run, from, BYTES_PER_ROW);
        lines.end_line();
    }
}

// "  Other bytes: at FIRST-LAST in the file (FIRST-LAST in the save)", each side's save named
// when two files of other numbers are compared; broken before the new save's offsets, under the
// text after the label, where they would pass the width.
void write_slot_run(Lines& lines, const FileComparison& pair, ByteRange run) {
    constexpr std::string_view LABEL = "  Other bytes: ";
    lines << LABEL;
    lines.label_ends();
    lines.prose_begins();
    lines << "at ";
    write_offsets(lines, run.offset, run.size);
    lines << " in the file (";
    write_offsets(lines, slot_start(pair.old_file) + run.offset, run.size);
    if (pair.old_file == pair.new_file) {
        lines << " in the save)";
    } else {
        lines << " in the old save,";
        Line new_save;
        write_offsets(new_save, slot_start(pair.new_file) + run.offset, run.size);
        new_save << " in the new save)";
        // A space before it, and the colon after it at least. At 79 columns whatever the width,
        // so that a width the line fits in leaves it as it is with none.
        if (lines.width() + 1 + new_save.width() + 1 > MAX_WIDTH) {
            lines.end_line();
            lines << std::string(LABEL.size(), ' ');
            lines.label_ends();
            lines.prose_begins();
        } else {
            lines << " ";
        }
        lines << new_save.text();
    }
    write_run_bytes(lines, pair.old_record->raw, pair.new_record->raw, run);
}

std::string_view matches_text(const SlotRecord& record) {
    return slot_checksum(record.raw) == record.stored_checksum ? "matches" : "does not match";
}

// "  LABEL: OLD -> NEW".
void write_values(Lines& lines, std::string_view label, std::string_view before,
                  std::string_view after) {
    lines << "  " << label << ": ";
    lines.label_ends();
    lines.prose_begins();
    lines << before << ARROW << after;
    lines.end_line();
}
void write_numbers(Lines& lines, std::string_view label, std::int64_t before, std::int64_t after) {
    lines << "  " << label << ": ";
    lines.label_ends();
    lines.prose_begins();
    lines << before << ARROW << after;
    lines.end_line();
}

void write_checksum(Lines& lines, const SlotRecord& before, const SlotRecord& after) {
    const std::string_view was = matches_text(before);
    const std::string_view is = matches_text(after);
    lines << "  Checksum: ";
    lines.label_ends();
    lines << "stored " << before.stored_checksum << ARROW << after.stored_checksum << ", ";
    lines.cell_ends();
    lines << "calculated " << slot_checksum(before.raw) << ARROW << slot_checksum(after.raw)
          << ", ";
    lines.cell_ends();
    lines << was;
    if (was != is) {
        lines << ARROW << is;
    }
    lines.end_line();
}

// Returns the widest line of a list whose label takes `label_columns`, broken as write_list
// breaks it before `limit` columns.
template <typename WriteEntry>
std::size_t widest_list_line(std::size_t label_columns, std::size_t count, WriteEntry& write_entry,
                             std::size_t limit) {
    Line entry;
    std::size_t columns = label_columns;
    std::size_t widest = columns;
    for (std::size_t i = 0; i < count; ++i) {
        entry.clear();
        write_entry(entry, i);
        const std::size_t more = 1 + entry.width() + (i + 1 == count ? 0 : 1);
        if (i > 0 && columns + more > limit) {
            columns = 3;
        }
        columns += more;
        widest = std::max(widest, columns);
    }
    return widest;
}

// "  LABEL: A, B, C", broken before an entry that would pass the width, the lines after it
// indented. Each entry is put together by `write_entry(entry, i)`. Laid out for a width W, a list
// whose lines do not all fit in it as they are is broken before W - 1 columns instead.
template <typename WriteEntry>
void write_list(Lines& lines, std::string_view label, std::size_t count, WriteEntry write_entry) {
    const std::size_t width = lines.layout_width();
    const std::size_t limit =
        width == 0 || widest_list_line(3 + label.size(), count, write_entry, MAX_WIDTH) <= width
            ? MAX_WIDTH
            : width - 1;
    lines << "  " << label << ":";
    Line entry;
    for (std::size_t i = 0; i < count; ++i) {
        entry.clear();
        write_entry(entry, i);
        const bool last = i + 1 == count;
        if (i > 0 && lines.width() + 1 + entry.width() + (last ? 0 : 1) > limit) {
            lines.end_line();
            lines << "   ";
        }
        lines << " " << entry.text() << (last ? "" : ",");
    }
    lines.end_line();
}

void write_owned(Lines& lines, std::string_view label, const Change& change,
                 std::string_view (*name)(std::size_t row)) {
    write_list(lines, label, change.gained.size() + change.lost.size(),
               [&](Line& entry, std::size_t i) {
                   const bool gained = i < change.gained.size();
                   entry << (gained ? "+ " : "- ")
                         << name(gained ? change.gained[i] : change.lost[i - change.gained.size()]);
               });
}

// Writes the change's line, or lines, led by its label.
void write_change(Lines& lines, std::string_view label, const Change& change,
                  const SlotRecord& before, const SlotRecord& after) {
    switch (change.kind) {
        case ChangeKind::InUse:
            return;  // said by the file's heading, the name with it
        case ChangeKind::Name:
            if (!label.empty()) {
                write_values(lines, label, shown_name(before), shown_name(after));
            }
            return;
        case ChangeKind::PlayTime:
            write_values(lines, label, play_time_text(before.play_time),
                         play_time_text(after.play_time));
            return;
        case ChangeKind::Number: {
            const NumberField& field = NUMBER_FIELDS[change.index];
            write_numbers(lines, label, field.value(before), field.value(after));
            return;
        }
        case ChangeKind::Stat:
            write_numbers(lines, label, before.stat_block[change.index],
                          after.stat_block[change.index]);
            return;
        case ChangeKind::Equipment: {
            const EquipmentField& field = EQUIPMENT_FIELDS[change.index];
            write_values(lines, label, field.shown(before.*field.stored),
                         field.shown(after.*field.stored));
            return;
        }
        case ChangeKind::DssCards:
            write_owned(lines, label, change, [](std::size_t row) { return CARD_TABLE[row].name; });
            return;
        case ChangeKind::Items:
            write_list(lines, label, change.changed.size(), [&](Line& entry, std::size_t i) {
                const std::size_t id = change.changed[i];
                entry << ITEM_TABLE[id].name << " " << before.item_counts[id] << ARROW
                      << after.item_counts[id];
            });
            return;
        case ChangeKind::Relics:
            write_owned(lines, label, change,
                        [](std::size_t row) { return RELIC_TABLE[row].name; });
            return;
        case ChangeKind::Checksum:
            write_checksum(lines, before, after);
            return;
    }
}

void write_file(Lines& lines, const FileComparison& pair) {
    const SlotRecord& before = *pair.old_record;
    const SlotRecord& after = *pair.new_record;
    std::string heading;
    for (const char c : file_label(pair)) {
        append_utf8(heading, static_cast<unsigned char>(c));  // a name's 0xA0 and up too
    }
    lines << heading;
    lines.end_line();
    for (const Change& change : pair.changes) {
        write_change(lines, change_label(pair, change), change, before, after);
    }
    for (const ByteRange run : pair.bytes) {
        write_slot_run(lines, pair, run);
    }
}

}  // namespace

std::string comparison_text(const Comparison& comparison, std::size_t width) {
    std::string out;
    Lines lines(out, width);
    if (comparison.same()) {
        lines << "Nothing differs.";
        lines.end_line();
        return out;
    }
    for (const FileComparison& pair : comparison.files) {
        write_file(lines, pair);
    }
    for (const ByteRange run : comparison.header) {
        lines << "Header: ";
        lines.label_ends();
        lines.prose_begins();
        lines << "at ";
        write_offsets(lines, run.offset, run.size);
        lines << " in the save";
        write_run_bytes(lines, *comparison.old_header, *comparison.new_header, run);
    }
    return out;
}

}  // namespace grimspire
