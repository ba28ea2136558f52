// The comparison for scripts, written as the dump writes its values (doc/
// grimspire-inspect-diff.schema.json is its contract).
#include <span>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "comparison/comparison.hpp"
#include "json/json_lines.hpp"
#include "json/json_writer.hpp"
#include "json/slot_values.hpp"
#include "slot_view/slot_view.hpp"

namespace grimspire {
namespace {

// The run's bytes of `bytes`, two hexadecimal digits each.
void write_hex(JsonWriter& json, std::string_view key, std::span<const std::uint8_t> bytes,
               ByteRange run) {
    // The run counts from the first byte of `bytes`, so a slot's run goes with that slot's `raw`
    // and a header run with the header. The run must lie inside `bytes`, as `subspan` does not
    // check it.
    json.key(key);
    json.hex(bytes.subspan(run.offset, run.size));
}

// The change's label as the text's line begins with it, or null where the file's label says it.
void write_label(JsonWriter& json, const std::string& label) {
    json.key("label");
    // `change_label` gives an empty label for an in-use change, and for a name change when just
    // one of the two files is in use.
    if (label.empty()) {
        json.null();
    } else {
        json.string(label);
    }
}

// The change's field, its label and its old and new values, each written by `write_value` from
// its record.
template <typename WriteValue>
void write_values(JsonWriter& json, std::string_view field, const std::string& label,
                  const SlotRecord& before, const SlotRecord& after, WriteValue write_value) {
    json.member("field", field);
    write_label(json, label);
    json.key("old");
    // `write_value` runs once per record, right after a key, so it has to write exactly one JSON
    // value on every path, null included.
    write_value(before);
    json.key("new");
    write_value(after);
}

// `rows` holds table rows, not byte positions in the slot: `add_owned_change` has already added
// the first row. With no rows the key still gets an empty array.
void write_names(JsonWriter& json, std::string_view key, const std::vector<std::size_t>& rows,
                 std::string_view (*name)(std::size_t row)) {
    json.key(key);
    json.begin_array();
    for (const std::size_t row : rows) {
        json.string(name(row));
    }
    json.end_array();
}

// An owned list has "gained" and "lost" in place of "old" and "new". Both are written even when
// one is empty, so a reader need not test for the key.
void write_owned(JsonWriter& json, std::string_view field, const std::string& label,
                 const Change& change, std::string_view (*name)(std::size_t row)) {
    json.member("field", field);
    write_label(json, label);
    write_names(json, "gained", change.gained, name);
    write_names(json, "lost", change.lost, name);
}

void write_items(JsonWriter& json, const std::string& label, const Change& change,
                 const SlotRecord& before, const SlotRecord& after) {
    json.member("field", "items");
    write_label(json, label);
    json.key("changed");
    json.begin_array();
    // The ids rise from 1 and index `item_counts` directly. A count going from 0 to 3 is listed
    // here with old 0 and new 3, as items have no gained or lost lists.
    for (const std::size_t id : change.changed) {
        json.begin_object();
        write_item_members(json, id);
        json.member("old", before.item_counts[id]);
        json.member("new", after.item_counts[id]);
        json.end_object();
    }
    json.end_array();
}

// `change.index` means something only for the number, stat and equipment kinds, where it picks the
// table entry or the stat; the list kinds carry their rows or ids in the change itself.
void write_change(JsonWriter& json, const FileComparison& pair, const Change& change) {
    const SlotRecord& before = *pair.old_record;
    const SlotRecord& after = *pair.new_record;
    const std::string label = change_label(pair, change);
    json.begin_object();
    switch (change.kind) {
        case ChangeKind::InUse:
            write_values(json, "in_use", label, before, after,
                         [&json](const SlotRecord& r) { json.boolean(r.in_use); });
            break;
        case ChangeKind::Name:
            write_values(json, "name", label, before, after, [&json](const SlotRecord& r) {
                // A name change also comes with a file started or erased. The side not in use gets
                // null, so a started file reads old null, new its name.
                if (r.in_use) {
                    json.string(slot_name(r));
                } else {
                    json.null();
                }
            });
            break;
        case ChangeKind::PlayTime:
            write_values(json, "play_time", label, before, after, [&json](const SlotRecord& r) {
                write_play_time_value(json, r.play_time);
            });
            break;
        case ChangeKind::Number: {
            const NumberField& field = NUMBER_FIELDS[change.index];
            write_values(json, field.key, label, before, after,
                         [&json, &field](const SlotRecord& r) { json.number(field.value(r)); });
            break;
        }
        case ChangeKind::Stat: {
            // One index stands for both source and stat. It is split to build the key, source
            // first, and used whole to read `stat_block`. The label has them the other way round,
            // stat first.
            const std::size_t index = change.index;
            std::string field = "stats.";
            field.append(stat_source_name(stat_source_at(index)).key);
            field.push_back('.');
            field.append(stat_name(stat_at(index)).key);
            write_values(json, field, label, before, after,
                         [&json, index](const SlotRecord& r) { json.number(r.stat_block[index]); });
            break;
        }
        case ChangeKind::Equipment: {
            const EquipmentField& field = EQUIPMENT_FIELDS[change.index];
            std::string key = "equipment.";
            key.append(field.key);
            write_values(json, key, label, before, after, [&json, &field](const SlotRecord& r) {
                // Both the stored value and what `shown` makes of it are passed on.
                write_equipped_value(json, r.*field.stored, field.shown(r.*field.stored));
            });
            break;
        }
        case ChangeKind::DssCards:
            // The first card byte of a slot was recorded as row 1, so the row indexes the table as
            // it is and row 0, "None", does not come up.
            write_owned(json, "dss_cards", label, change,
                        [](std::size_t row) { return CARD_TABLE[row].name; });
            break;
        case ChangeKind::Items:
            write_items(json, label, change, before, after);
            break;
        case ChangeKind::Relics:
            // Relic rows start at 0, as that table has no "None" row to skip.
            write_owned(json, "relics", label, change,
                        [](std::size_t row) { return RELIC_TABLE[row].name; });
            break;
        case ChangeKind::Checksum:
            // This change is also raised when the stored checksums agree but the calculated ones
            // differ, so the value is written from the whole record.
            write_values(json, "checksum", label, before, after,
                         [&json](const SlotRecord& r) { write_checksum_value(json, r); });
            break;
    }
    json.end_object();
}

void write_file(JsonWriter& json, const FileComparison& pair) {
    json.begin_object();
    // Files are indexed from 0 in the comparison and numbered from 1 in the output: index 0 is
    // file 1.
    json.member("old_file", pair.old_file + 1);
    json.member("new_file", pair.new_file + 1);
    json.member("label", file_label(pair));
    json.key("changes");
    json.begin_array();
    for (const Change& change : pair.changes) {
        write_change(json, pair, change);
    }
    json.end_array();
    // These are the differing bytes that no change accounts for. Two files that are both not in
    // use have no changes, so all their differences are here.
    json.key("bytes");
    json.begin_array();
    for (const ByteRange run : pair.bytes) {
        json.begin_object();
        json.member("slot_offset", run.offset);
        // The run is relative to the slot, and adding each slot's start gives its place in the
        // save. The two offsets are equal unless files of different numbers are compared.
        json.member("old_offset", slot_start(pair.old_file) + run.offset);
        json.member("new_offset", slot_start(pair.new_file) + run.offset);
        write_hex(json, "old", pair.old_record->raw, run);
        write_hex(json, "new", pair.new_record->raw, run);
        json.end_object();
    }
    json.end_array();
    json.end_object();
}

// The comparison as one object, laid out as `json` lays out what it writes.
void write_comparison(JsonWriter& json, const Comparison& comparison) {
    json.begin_object();
    json.member("same", comparison.same());
    // Empty when the headers agree, but also when one pair of files was asked for, as
    // `compare_saves` then returns before it compares the headers.
    json.key("header");
    json.begin_array();
    for (const ByteRange run : comparison.header) {
        json.begin_object();
        json.member("offset", run.offset);
        // The comparison only points at the headers and records, so both saves must still be alive
        // when it is written.
        write_hex(json, "old", *comparison.old_header, run);
        write_hex(json, "new", *comparison.new_header, run);
        json.end_object();
    }
    json.end_array();
    json.key("files");
    json.begin_array();
    for (const FileComparison& pair : comparison.files) {
        write_file(json, pair);
    }
    json.end_array();
    json.end_object();
}

}  // namespace

std::string comparison_json(const Comparison& comparison) {
    std::string text;
    JsonWriter json(text);
    write_comparison(json, comparison);
    text.push_back('\n');
    return text;
}

// Appends one record as a single line and leaves what `out` already holds. The outer braces and
// commas are written by hand, since the writer starts only at the comparison's value.
void append_chain_record(std::string& out, std::string_view old_path, std::string_view new_path,
                         const Comparison& comparison) {
    out.push_back('{');
    append_json_path_member(out, "old_path", old_path);
    out.push_back(',');
    append_json_path_member(out, "new_path", new_path);
    out.append(",\"comparison\":");
    // Compact, so that the newline after the closing brace is what ends the record.
    JsonWriter json(out, JsonWriter::Layout::Compact);
    write_comparison(json, comparison);
    out.append("}\n");
}

}  // namespace grimspire
