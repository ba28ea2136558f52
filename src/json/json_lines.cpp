// The JSON Lines records. A record is written once for each of many saves, so its constant parts
// (keys, and the names of cards, items, relics and equipment, already escaped) come from tables
// made once, and each slot is written into room made for it at once (bench/ measures the cost of
// each byte written). The values and their order are the dump's: the tests compare the two.
#include "json/json_lines.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "catalogue/catalogue.hpp"
#include "json/json_writer.hpp"
#include "json/text_cursor.hpp"
#include "json_escapes.hpp"
#include "slot_view/slot_view.hpp"
#include "text/characters.hpp"

namespace grimspire {
namespace {

void put_hex_byte(TextCursor& cursor, std::uint8_t byte) {
    const std::array<char, 2> digits = hex_digits(byte);
    cursor.put(std::string_view(digits.data(), digits.size()));
}

// A hidden character as \uXXXX; each of them is below U+10000.
void put_unicode_escape(TextCursor& cursor, char32_t c) {
    cursor.put("\\u");
    put_hex_byte(cursor, static_cast<std::uint8_t>(c >> 8));
    put_hex_byte(cursor, static_cast<std::uint8_t>(c & 0xFF));
}

// The most bytes one byte of outside text takes as JSON: \u00XX.
constexpr std::size_t MOST_PER_OUTSIDE_BYTE = 6;
constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";  // U+FFFD

// Appends `text` as a JSON string of the dump's kind: each byte the character of the same value.
void put_dump_string(TextCursor& cursor, std::string_view text) {
    cursor.put('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (const std::string_view escape = json_short_escape(byte); !escape.empty()) {
            cursor.put(escape);
        } else if (is_control_character(byte)) {
            put_unicode_escape(cursor, byte);
        } else if (byte < 0x80) {
            cursor.put(c);
        } else {
            cursor.put(static_cast<char>(0xC0 | (byte >> 6)));
            cursor.put(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    cursor.put('"');
}

// A dump string made into a table's text once.
std::string dump_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

// The texts one after another.
std::string concat(std::initializer_list<std::string_view> texts) {
    std::string joined;
    for (const std::string_view text : texts) {
        joined.append(text);
    }
    return joined;
}

// Each of the dump's parts that does not depend on the slot, as the dump writes it.
struct CompactTables {
    // `,"level":` and the others of NUMBER_FIELDS.
    std::array<std::string, NUMBER_FIELDS.size()> number_keys;
    // What comes before each of the stats' sixteen values, in the dump's order, and the stat
    // block's number each value is.
    std::array<std::string, STAT_BLOCK_SIZE> stat_keys;
    std::array<std::size_t, STAT_BLOCK_SIZE> stat_order{};
    // For each place, `"action_card":{"stored":N,"name":"..."}` for each byte it can store, with
    // a ',' before every place but the first.
    std::array<std::array<std::string, 256>, EQUIPMENT_FIELDS.size()> equipment;
    std::array<std::string, CARD_ROWS> card_names;  // quoted
    std::array<std::string, RELIC_ROWS> relic_names;
    // `{"id":N,"name":"...","class":"...","count":` for each item id past 0.
    std::array<std::string, ITEM_ROWS> item_heads;
    std::size_t slot_room = 0;  // the most a slot in use can take, and some
};

CompactTables make_tables() {
    CompactTables tables;
    std::size_t room = 512;  // the constant parts of a slot, written from literals
    for (std::size_t k = 0; k < NUMBER_FIELDS.size(); ++k) {
        tables.number_keys[k] = concat({",", dump_string(NUMBER_FIELDS[k].key), ":"});
        room += tables.number_keys[k].size() + TextCursor::MAX_DECIMAL;
    }
    std::size_t at = 0;
    for (const StatSourceName& source : STAT_SOURCE_NAMES) {
        for (const StatName& stat : STAT_NAMES) {
            // The first stat of a source opens its object, after the last source's closes.
            const bool first = stat.stat == STAT_NAMES.front().stat;
            const std::string source_key = first ? dump_string(source.key) + ":{" : "";
            const std::string& key = tables.stat_keys[at] =
                concat({first ? (at == 0 ? ",\"stats\":{" : "},") : ",", source_key,
                        dump_string(stat.key), ":"});
            tables.stat_order[at] = stat_index(stat.stat, source.source);
            room += key.size() + TextCursor::MAX_DECIMAL;
            ++at;
        }
    }
    for (std::size_t k = 0; k < EQUIPMENT_FIELDS.size(); ++k) {
        const EquipmentField& field = EQUIPMENT_FIELDS[k];
        std::size_t longest = 0;
        for (unsigned stored = 0; stored < 256; ++stored) {
            std::string& text = tables.equipment[k][stored];
            text = concat(
                {k == 0 ? "" : ",", dump_string(field.key), ":{\"stored\":", std::to_string(stored),
                 ",\"name\":", dump_string(field.shown(static_cast<std::uint8_t>(stored))), "}"});
            longest = std::max(longest, text.size());
        }
        room += longest;
    }
    for (std::size_t row = 0; row < CARD_ROWS; ++row) {
        tables.card_names[row] = dump_string(CARD_TABLE[row].name);
        room += tables.card_names[row].size() + 1;
    }
    for (std::size_t k = 0; k < RELIC_ROWS; ++k) {
        tables.relic_names[k] = dump_string(RELIC_TABLE[k].name);
        room += tables.relic_names[k].size() + 1;
    }
    for (std::size_t id = 1; id < ITEM_ROWS; ++id) {
        // Every id past 0 is in a class, as the catalogue's tests check.
        tables.item_heads[id] =
            concat({"{\"id\":", std::to_string(id), ",\"name\":", dump_string(ITEM_TABLE[id].name),
                    ",\"class\":", dump_string(inventory_class_of(id)->title), ",\"count\":"});
        room += tables.item_heads[id].size() + TextCursor::MAX_DECIMAL + 2;
    }
    tables.slot_room = room + MOST_PER_OUTSIDE_BYTE * NAME_LENGTH;
    return tables;
}

const CompactTables& compact_tables() {
    static const CompactTables tables = make_tables();
    return tables;
}

// Writes `names[i]` for each i whose byte in `owned` is not zero, `first` being the row of the
// first byte, separated by commas.
template <std::size_t Rows, std::size_t Owned>
void put_owned(TextCursor& cursor, const std::array<std::string, Rows>& names,
               const std::array<std::uint8_t, Owned>& owned, std::size_t first) {
    bool any = false;
    for (std::size_t k = 0; k < Owned; ++k) {
        if (owned[k] != 0) {
            if (any) {
                cursor.put(',');
            }
            cursor.put(names[first + k]);
            any = true;
        }
    }
}

void put_slot_in_use(TextCursor& cursor, const CompactTables& tables, const SlotRecord& record) {
    cursor.put(",\"in_use\":true,\"name\":");
    put_dump_string(cursor, slot_name(record));
    cursor.put(",\"play_time\":{\"frames\":");
    cursor.decimal(record.play_time);
    cursor.put(",\"text\":\"");
    put_play_time_text(cursor, record.play_time);
    cursor.put("\"}");
    for (std::size_t k = 0; k < NUMBER_FIELDS.size(); ++k) {
        cursor.put(tables.number_keys[k]);
        cursor.decimal(NUMBER_FIELDS[k].value(record));
    }
    for (std::size_t k = 0; k < STAT_BLOCK_SIZE; ++k) {
        cursor.put(tables.stat_keys[k]);
        cursor.decimal(record.stat_block[tables.stat_order[k]]);
    }
    cursor.put("}},\"equipment\":{");
    for (std::size_t k = 0; k < EQUIPMENT_FIELDS.size(); ++k) {
        cursor.put(tables.equipment[k][record.*EQUIPMENT_FIELDS[k].stored]);
    }
    cursor.put("},\"dss_cards\":[");
    put_owned(cursor, tables.card_names, record.cards_owned, 1);  // card row 0 is "None"
    cursor.put("],\"items\":[");
    bool any = false;
    // Id 0 is "None", which no screen lists.
    for (std::size_t id = 1; id < ITEM_COUNT_SIZE; ++id) {
        const std::uint8_t count = record.item_counts[id];
        if (count != 0) {
            if (any) {
                cursor.put(',');
            }
            cursor.put(tables.item_heads[id]);
            cursor.unsigned_decimal(count);
            cursor.put('}');
            any = true;
        }
    }
    cursor.put("],\"relics\":[");
    put_owned(cursor, tables.relic_names, record.relics_owned, 0);
    const std::uint8_t calculated = slot_checksum(record.raw);
    cursor.put("],\"checksum\":{\"stored\":");
    cursor.unsigned_decimal(record.stored_checksum);
    cursor.put(",\"calculated\":");
    cursor.unsigned_decimal(calculated);
    cursor.put(calculated == record.stored_checksum ? ",\"matches\":true}" : ",\"matches\":false}");
}

}  // namespace

bool append_json_outside_text(std::string& out, std::string_view text) {
    TextCursor cursor(out, MOST_PER_OUTSIDE_BYTE * text.size() + 2);
    bool valid = true;
    cursor.put('"');
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text.front());
        if (lead >= 0x20 && lead < 0x7F && lead != '"' && lead != '\\') {
            cursor.put(text.front());  // most paths are only such bytes
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = utf8_character_length(text);
        if (length == 0) {
            cursor.put(REPLACEMENT_CHARACTER);
            valid = false;
            text.remove_prefix(1);
            continue;
        }
        const char32_t c = utf8_code_point(text, length);
        if (const std::string_view escape = json_short_escape(c); !escape.empty()) {
            cursor.put(escape);
        } else if (is_hidden_character(c)) {
            put_unicode_escape(cursor, c);
        } else {
            cursor.put(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    cursor.put('"');
    return valid;
}

void append_json_path_member(std::string& out, std::string_view key, std::string_view path) {
    out.push_back('"');
    out.append(key);
    out.append("\":");
    if (append_json_outside_text(out, path)) {
        return;
    }
    out.append(",\"");
    out.append(key);
    out.append("_hex\":\"");
    {
        TextCursor cursor(out, 2 * path.size());
        for (const char c : path) {
            put_hex_byte(cursor, static_cast<std::uint8_t>(c));
        }
    }
    out.push_back('"');
}

void append_compact_slots(std::string& out, const SaveImage& image) {
    const CompactTables& tables = compact_tables();
    TextCursor cursor(out, image.slots.size() * tables.slot_room + 2);
    cursor.put('[');
    for (std::size_t k = 0; k < image.slots.size(); ++k) {
        const SlotRecord& record = image.slots[k];
        cursor.put(k == 0 ? "{\"file\":" : ",{\"file\":");
        cursor.unsigned_decimal(static_cast<std::uint32_t>(k + 1));
        if (record.in_use) {
            put_slot_in_use(cursor, tables, record);
        } else {
            cursor.put(",\"in_use\":false");
        }
        cursor.put('}');
    }
    cursor.put(']');
}

void append_save_record(std::string& out, std::string_view path, const SaveImage& image) {
    out.push_back('{');
    append_json_path_member(out, "path", path);
    out.append(",\"slots\":");
    append_compact_slots(out, image);
    out.append("}\n");
}

void append_refusal_record(std::string& out, std::string_view path, std::string_view reason) {
    out.push_back('{');
    append_json_path_member(out, "path", path);
    out.append(",\"error\":");
    append_json_outside_text(out, reason);
    out.append("}\n");
}

}  // namespace grimspire
