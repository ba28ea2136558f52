// The JSON Lines records. A record is written once for each of many saves, so its constant parts
// (keys, and the names of cards, items, relics and equipment, already escaped) come from tables
// made once, and each slot is written into room made for it at once (bench/ measures the cost of
// each byte written). The values and their order are the dump's: the tests compare the two.
#include "json/json_lines.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue.hpp"
#include "json/json_writer.hpp"
#include "json/text_cursor.hpp"
#include "slot_view/slot_view.hpp"
#include "text/characters.hpp"

namespace grimspire {
namespace {

// The length of the valid UTF-8 character at the start of `text`, or 0 if none starts there.
// Overlong forms, surrogates and values past U+10FFFF are not valid.
std::size_t utf8_character_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // the range of the byte after the lead
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The value of the valid character of `length` bytes at the start of `text`.
char32_t code_point(std::string_view text, std::size_t length) {
    constexpr std::array<unsigned char, 5> LEAD_BITS = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = static_cast<unsigned char>(text[0]) & LEAD_BITS[length];
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
    }
    return value;
}

// The characters terminal_safe_text hides: the controls (C0, DEL, C1), the Bidi_Control set,
// the line and paragraph separators and the characters that show as nothing.
bool hidden_character(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x00AD || c == 0x061C || c == 0x200B ||
           c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) || c == 0x2060 ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// JSON's short escape of `c`, or an empty text where it has none.
std::string_view short_escape(char32_t c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return {};
    }
}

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
        if (const std::string_view escape = short_escape(byte); !escape.empty()) {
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
        tables.number_keys[k] = "," + dump_string(NUMBER_FIELDS[k].key) + ":";
        room += tables.number_keys[k].size() + TextCursor::MAX_DECIMAL;
    }
    std::size_t at = 0;
    for (const StatSourceName& source : STAT_SOURCE_NAMES) {
        for (const StatName& stat : STAT_NAMES) {
            std::string& key = tables.stat_keys[at];
            if (stat.stat == STAT_NAMES.front().stat) {
                key = at == 0 ? ",\"stats\":{" : "},";
                key += dump_string(source.key) + ":{";
            } else {
                key = ",";
            }
            key += dump_string(stat.key) + ":";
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
            text = (k == 0 ? "" : ",") + dump_string(field.key) +
                   ":{\"stored\":" + std::to_string(stored) +
                   ",\"name\":" + dump_string(field.shown(static_cast<std::uint8_t>(stored))) + "}";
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
            "{\"id\":" + std::to_string(id) + ",\"name\":" + dump_string(ITEM_TABLE[id].name) +
            ",\"class\":" + dump_string(inventory_class_of(id)->title) + ",\"count\":";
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

// The most a slot not in use takes: `{"file":N,"in_use":false}` and a comma.
constexpr std::size_t SLOT_NOT_IN_USE_ROOM = 32;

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
        const char32_t c = code_point(text, length);
        if (const std::string_view escape = short_escape(c); !escape.empty()) {
            cursor.put(escape);
        } else if (hidden_character(c)) {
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
    out.push_back('[');
    for (std::size_t k = 0; k < image.slots.size(); ++k) {
        const SlotRecord& record = image.slots[k];
        TextCursor cursor(out, record.in_use ? tables.slot_room : SLOT_NOT_IN_USE_ROOM);
        cursor.put(k == 0 ? "{\"file\":" : ",{\"file\":");
        cursor.unsigned_decimal(k + 1);
        if (record.in_use) {
            put_slot_in_use(cursor, tables, record);
        } else {
            cursor.put(",\"in_use\":false");
        }
        cursor.put('}');
    }
    out.push_back(']');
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
