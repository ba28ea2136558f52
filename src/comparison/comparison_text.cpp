// The comparison as a reader sees it: a heading for each pair of files that differs, a line for
// each change, the other bytes in runs, then the header's.
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "comparison/comparison.hpp"
#include "slot_view/slot_view.hpp"

namespace grimspire {
namespace {

constexpr std::size_t MAX_WIDTH = 79;  // so that every line fits an 80-column terminal
constexpr std::string_view INDENT = "  ";
constexpr std::string_view CONTINUATION = "    ";
constexpr std::size_t BYTES_PER_ROW = 8;  // of a run too long for one line

// Columns a line takes: its UTF-8 characters, every one of them one column wide here.
std::size_t columns(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

void add_line(std::string& out, std::string_view line) {
    out.append(line);
    out.push_back('\n');
}

std::string number_text(std::int64_t value) {
    return std::to_string(value);
}

std::string change_of(std::string_view before, std::string_view after) {
    std::string text(before);
    text.append(" -> ");
    text.append(after);
    return text;
}

// "LABEL: OLD -> NEW", indented under its file.
void add_value_line(std::string& out, std::string_view label, std::string_view before,
                    std::string_view after) {
    std::string line(INDENT);
    line.append(label);
    line.append(": ");
    line.append(change_of(before, after));
    add_line(out, line);
}

// "LABEL: A, B, C", broken before an entry that would pass the width, the lines after it indented.
void add_list_line(std::string& out, std::string_view label,
                   const std::vector<std::string>& entries) {
    std::string line(INDENT);
    line.append(label);
    line.append(": ");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool last = i + 1 == entries.size();
        const std::size_t needed = entries[i].size() + (last ? 0 : 1);
        if (i > 0 && columns(line) + 1 + needed > MAX_WIDTH) {
            add_line(out, line);
            line.assign(CONTINUATION);
        } else if (i > 0) {
            line.push_back(' ');
        }
        line.append(entries[i]);
        if (!last) {
            line.push_back(',');
        }
    }
    add_line(out, line);
}

std::string hex_bytes(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
    constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
    std::string text;
    for (std::size_t i = from; i < from + count && i < bytes.size(); ++i) {
        if (i > from) {
            text.push_back(' ');
        }
        text.push_back(HEX_DIGITS[bytes[i] >> 4]);
        text.push_back(HEX_DIGITS[bytes[i] & 0x0F]);
    }
    return text;
}

std::string offsets_text(std::size_t first, std::size_t length) {
    std::string text = number_text(static_cast<std::int64_t>(first));
    if (length > 1) {
        text.push_back('-');
        text.append(number_text(static_cast<std::int64_t>(first + length - 1)));
    }
    return text;
}

// A run on one line when it fits, "HEADING: OLD -> NEW"; else the heading, then rows of bytes,
// each from its own offset.
void add_run(std::string& out, const std::string& heading, const ByteRun& run) {
    const std::size_t length = run.old_bytes.size();
    std::string line = heading;
    line.append(": ");
    line.append(
        change_of(hex_bytes(run.old_bytes, 0, length), hex_bytes(run.new_bytes, 0, length)));
    if (columns(line) <= MAX_WIDTH) {
        add_line(out, line);
        return;
    }
    add_line(out, heading + ":");
    for (std::size_t from = 0; from < length; from += BYTES_PER_ROW) {
        std::string row(CONTINUATION);
        row.append(number_text(static_cast<std::int64_t>(run.offset + from)));
        row.append(": ");
        row.append(change_of(hex_bytes(run.old_bytes, from, BYTES_PER_ROW),
                             hex_bytes(run.new_bytes, from, BYTES_PER_ROW)));
        add_line(out, row);
    }
}

std::size_t file_offset(std::size_t file, std::size_t slot_offset) {
    return SLOT_BASE_OFFSET + SLOT_SIZE * file + slot_offset;
}

void add_slot_run(std::string& out, const FileComparison& pair, const ByteRun& run) {
    const std::size_t length = run.old_bytes.size();
    std::string heading(INDENT);
    heading.append("Other bytes: slot ");
    heading.append(offsets_text(run.offset, length));
    heading.append(pair.old_file == pair.new_file ? " (file " : " (old file ");
    heading.append(offsets_text(file_offset(pair.old_file, run.offset), length));
    if (pair.old_file != pair.new_file) {
        heading.append(", new file ");
        heading.append(offsets_text(file_offset(pair.new_file, run.offset), length));
    }
    heading.push_back(')');
    add_run(out, heading, run);
}

std::string shown_or_none(const SlotRecord& record) {
    return record.in_use ? shown_name(record) : std::string("no file");
}

std::string matches_text(const SlotRecord& record) {
    return slot_checksum(record.raw) == record.stored_checksum ? "matches" : "does not match";
}

std::string checksum_text(const SlotRecord& before, const SlotRecord& after) {
    std::string text = "stored ";
    text.append(change_of(number_text(before.stored_checksum), number_text(after.stored_checksum)));
    text.append(", calculated ");
    text.append(
        change_of(number_text(slot_checksum(before.raw)), number_text(slot_checksum(after.raw))));
    text.append(", ");
    const std::string was = matches_text(before);
    const std::string is = matches_text(after);
    text.append(was == is ? was : change_of(was, is));
    return text;
}

std::vector<std::string> owned_entries(const Change& change,
                                       std::string_view (*name)(std::size_t row)) {
    std::vector<std::string> entries;
    for (const std::size_t row : change.gained) {
        entries.push_back("+ " + std::string(name(row)));
    }
    for (const std::size_t row : change.lost) {
        entries.push_back("- " + std::string(name(row)));
    }
    return entries;
}

void add_change(std::string& out, const Change& change, const SlotRecord& before,
                const SlotRecord& after) {
    switch (change.kind) {
        case ChangeKind::InUse:
            return;  // said by the file's heading, the name with it
        case ChangeKind::Name:
            if (before.in_use == after.in_use) {
                add_value_line(out, "Name", shown_name(before), shown_name(after));
            }
            return;
        case ChangeKind::PlayTime:
            add_value_line(out, "Elapsed time", play_time_text(before.play_time),
                           play_time_text(after.play_time));
            return;
        case ChangeKind::Number: {
            const NumberField& field = NUMBER_FIELDS[change.index];
            add_value_line(out, field.label, number_text(field.value(before)),
                           number_text(field.value(after)));
            return;
        }
        case ChangeKind::Stat: {
            const std::size_t stat = change.index / STAT_SOURCE_COUNT;
            const std::size_t source = change.index % STAT_SOURCE_COUNT;
            std::string label(STAT_NAMES[stat].key);
            label.push_back(' ');
            label.append(STAT_SOURCE_NAMES[source].label);
            add_value_line(out, label, number_text(before.stat_block[change.index]),
                           number_text(after.stat_block[change.index]));
            return;
        }
        case ChangeKind::Equipment: {
            const EquipmentField& field = EQUIPMENT_FIELDS[change.index];
            add_value_line(out, field.label, field.shown(before), field.shown(after));
            return;
        }
        case ChangeKind::DssCards:
            add_list_line(out, "DSS cards", owned_entries(change, [](std::size_t row) {
                              return CARD_TABLE[row].name;
                          }));
            return;
        case ChangeKind::Items: {
            std::vector<std::string> entries;
            for (const std::size_t id : change.changed) {
                entries.push_back(std::string(ITEM_TABLE[id].name) + " " +
                                  change_of(number_text(before.item_counts[id]),
                                            number_text(after.item_counts[id])));
            }
            add_list_line(out, "Items", entries);
            return;
        }
        case ChangeKind::Relics:
            add_list_line(out, "Relics", owned_entries(change, [](std::size_t row) {
                              return RELIC_TABLE[row].name;
                          }));
            return;
        case ChangeKind::Checksum: {
            std::string line(INDENT);
            line.append("Checksum: ");
            line.append(checksum_text(before, after));
            add_line(out, line);
            return;
        }
    }
}

void add_file(std::string& out, const FileComparison& pair) {
    const SlotRecord& before = *pair.old_record;
    const SlotRecord& after = *pair.new_record;
    std::string heading = "File " + number_text(static_cast<std::int64_t>(pair.old_file + 1));
    if (pair.new_file != pair.old_file) {
        heading.append(" -> file ");
        heading.append(number_text(static_cast<std::int64_t>(pair.new_file + 1)));
    }
    heading.append(": ");
    heading.append(before.in_use == after.in_use
                       ? shown_or_none(before)
                       : change_of(shown_or_none(before), shown_or_none(after)));
    add_line(out, heading);
    for (const Change& change : pair.changes) {
        add_change(out, change, before, after);
    }
    for (const ByteRun& run : pair.bytes) {
        add_slot_run(out, pair, run);
    }
}

}  // namespace

std::string comparison_text(const Comparison& comparison) {
    std::string out;
    if (comparison.same()) {
        add_line(out, "Nothing differs.");
        return out;
    }
    for (const FileComparison& pair : comparison.files) {
        add_file(out, pair);
    }
    for (const ByteRun& run : comparison.header) {
        add_run(out, "Header: file " + offsets_text(run.offset, run.old_bytes.size()), run);
    }
    return out;
}

}  // namespace grimspire
