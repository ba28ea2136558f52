// The CSV rows. Like the JSON Lines records they are written once for each of many saves, so the
// header and every constant part of a row (the equipment's bytes and names, the empty fields of a
// file not in use) come from tables made once from the dump's tables, and a save's rows are
// written into room made for them at once (bench/ measures the cost of each byte written).
#include "csv/csv_rows.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "json/text_cursor.hpp"
#include "slot_view/slot_view.hpp"
#include "text/characters.hpp"

namespace grimspire {
namespace {

bool needs_quotes(std::string_view field) {
    for (const char c : field) {
        if (c == '"' || c == ',' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

// The field as RFC 4180 writes it: quoted, its quotes doubled, only where it must be.
std::string csv_field(std::string_view text) {
    if (!needs_quotes(text)) {
        return std::string(text);
    }
    std::string field = "\"";
    for (const char c : text) {
        field.push_back(c);
        if (c == '"') {
            field.push_back('"');
        }
    }
    field.push_back('"');
    return field;
}

void put_csv_field(TextCursor& cursor, std::string_view text) {
    if (!needs_quotes(text)) {
        cursor.put(text);
        return;
    }
    cursor.put('"');
    for (const char c : text) {
        cursor.put(c);
        if (c == '"') {
            cursor.put('"');
        }
    }
    cursor.put('"');
}

// The texts one after another.
std::string concat(std::initializer_list<std::string_view> texts) {
    std::string joined;
    for (const std::string_view text : texts) {
        joined.append(text);
    }
    return joined;
}

struct CsvTables {
    std::string header;
    std::size_t columns = 0;
    // For each place, `,N,NAME` for each byte it can store.
    std::array<std::array<std::string, 256>, EQUIPMENT_FIELDS.size()> equipment;
    // What follows `in_use` in a file not in use, up to its checksum: a comma for each empty
    // field before it, then the comma before the checksum.
    std::string not_in_use;
    // What follows the path in a save refused, up to its error: a comma for each field between.
    std::string refused;
    std::size_t row_room = 0;  // the most a row takes but its path, and some
};

CsvTables make_tables() {
    CsvTables tables;
    std::vector<std::string> names = {"path",          "file", "in_use", "name", "play_time.frames",
                                      "play_time.text"};
    for (const NumberField& field : NUMBER_FIELDS) {
        names.emplace_back(field.key);
    }
    for (const StatSourceName& source : STAT_SOURCE_NAMES) {
        for (const StatName& stat : STAT_NAMES) {
            names.push_back(concat({"stats.", source.key, ".", stat.key}));
        }
    }
    for (const EquipmentField& field : EQUIPMENT_FIELDS) {
        names.push_back(concat({"equipment.", field.key, ".stored"}));
        names.push_back(concat({"equipment.", field.key, ".name"}));
    }
    for (const char* name : {"dss_cards", "items", "relics", "checksum.stored",
                             "checksum.calculated", "checksum.matches", "error"}) {
        names.emplace_back(name);
    }
    for (const std::string& name : names) {
        tables.header.append(tables.header.empty() ? "" : ",").append(csv_field(name));
    }
    tables.header += "\r\n";
    tables.columns = names.size();

    // The fields of a file in use that hold no number of the tables below: its name, its play
    // time's text, and the error.
    std::size_t room = 256 + std::size_t{4} * NAME_LENGTH;
    for (std::size_t k = 0; k < EQUIPMENT_FIELDS.size(); ++k) {
        const EquipmentField& field = EQUIPMENT_FIELDS[k];
        std::size_t longest = 0;
        for (unsigned stored = 0; stored < 256; ++stored) {
            std::string& text = tables.equipment[k][stored];
            text = concat(
                {",", std::to_string(stored), ",",
                 csv_field(terminal_safe_text(field.shown(static_cast<std::uint8_t>(stored))))});
            longest = std::max(longest, text.size());
        }
        room += longest;
    }
    // Every other field is a number or a truth.
    tables.row_room = room + (names.size() + 1) * (TextCursor::MAX_DECIMAL + 1);
    // path, file, in_use, the checksum's three and the error are the fields a file not in use has.
    tables.not_in_use = std::string(names.size() - 7, ',') + ",";
    tables.refused = std::string(names.size() - 2, ',') + ",";
    return tables;
}

const CsvTables& csv_tables() {
    static const CsvTables tables = make_tables();
    return tables;
}

// The name as the dump gives it, each character the code point of its byte, with the characters
// a terminal hides as '?'; then quoted if it must be.
void put_name(TextCursor& cursor, const SlotRecord& record) {
    std::array<char, 2 * NAME_LENGTH> shown{};
    std::size_t length = 0;
    bool quoted = false;
    for (std::size_t k = 0; k < NAME_LENGTH && record.name[k] != '\0'; ++k) {
        const auto byte = static_cast<unsigned char>(record.name[k]);
        if (is_control_character(byte) || byte == 0xAD) {  // U+00AD shows as nothing
            shown[length++] = '?';
        } else if (byte < 0x80) {
            shown[length++] = static_cast<char>(byte);
            quoted = quoted || byte == '"' || byte == ',';
        } else {
            shown[length++] = static_cast<char>(0xC0 | (byte >> 6));
            shown[length++] = static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    const std::string_view name(shown.data(), length);
    if (quoted) {
        put_csv_field(cursor, name);
    } else {
        cursor.put(name);
    }
}

// How many of the bytes from `from` are not zero, in a loop that the compiler can widen.
template <std::size_t N>
std::uint32_t held(const std::array<std::uint8_t, N>& bytes, std::size_t from = 0) {
    std::uint32_t count = 0;
    for (std::size_t k = from; k < N; ++k) {
        count += bytes[k] != 0 ? 1U : 0U;
    }
    return count;
}

void put_in_use_fields(TextCursor& cursor, const CsvTables& tables, const SlotRecord& record) {
    cursor.put(",true,");
    put_name(cursor, record);
    cursor.put(',');
    cursor.decimal(record.play_time);
    cursor.put(',');
    put_play_time_text(cursor, record.play_time);
    for (const NumberField& field : NUMBER_FIELDS) {
        cursor.put(',');
        cursor.decimal(field.value(record));
    }
    for (const StatSourceName& source : STAT_SOURCE_NAMES) {
        for (const StatName& stat : STAT_NAMES) {
            cursor.put(',');
            cursor.decimal(record.stat_block[stat_index(stat.stat, source.source)]);
        }
    }
    for (std::size_t k = 0; k < EQUIPMENT_FIELDS.size(); ++k) {
        cursor.put(tables.equipment[k][record.*EQUIPMENT_FIELDS[k].stored]);
    }
    cursor.put(',');
    cursor.unsigned_decimal(held(record.cards_owned));
    cursor.put(',');
    cursor.unsigned_decimal(held(record.item_counts, 1));  // id 0 is "None", which is not held
    cursor.put(',');
    cursor.unsigned_decimal(held(record.relics_owned));
    cursor.put(',');
}

}  // namespace

std::string_view csv_header() {
    return csv_tables().header;
}

std::size_t csv_column_count() {
    return csv_tables().columns;
}

void append_csv_rows(std::string& out, std::string_view path, const SaveImage& image) {
    const CsvTables& tables = csv_tables();
    // Most paths are printable ASCII without a comma or a quote, and so their own field.
    std::string safe;
    std::string_view shown = path;
    if (!std::all_of(path.begin(), path.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        safe = terminal_safe_text(path);
        shown = safe;
    }
    std::string quoted;
    std::string_view path_field = shown;
    if (needs_quotes(shown)) {
        quoted = csv_field(shown);
        path_field = quoted;
    }
    TextCursor cursor(out, image.slots.size() * (path_field.size() + tables.row_room));
    for (std::size_t k = 0; k < image.slots.size(); ++k) {
        const SlotRecord& record = image.slots[k];
        cursor.put(path_field);
        cursor.put(',');
        cursor.unsigned_decimal(static_cast<std::uint32_t>(k + 1));
        if (record.in_use) {
            put_in_use_fields(cursor, tables, record);
        } else {
            cursor.put(",false");
            cursor.put(tables.not_in_use);
        }
        // Also for a file not in use: an erased file's leftovers say whether they still match.
        const std::uint8_t stored = stored_checksum_byte(record);
        const std::uint8_t calculated = slot_checksum(record.raw);
        cursor.unsigned_decimal(stored);
        cursor.put(',');
        cursor.unsigned_decimal(calculated);
        cursor.put(calculated == stored ? ",true,\r\n" : ",false,\r\n");
    }
}

void append_csv_refusal_row(std::string& out, std::string_view path, std::string_view reason) {
    out.append(csv_field(terminal_safe_text(path)));
    out.append(csv_tables().refused);
    out.append(csv_field(terminal_safe_text(reason)));
    out.append("\r\n");
}

}  // namespace grimspire
