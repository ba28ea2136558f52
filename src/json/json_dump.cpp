// The JSON dump: every slot as the screens decode and name it, in a fixed order of keys.
#include "json/json_dump.hpp"

#include <string_view>

#include "catalogue/catalogue.hpp"
#include "slot_view/slot_view.hpp"

namespace grimspire {
namespace {

// Needs an open object, since it writes a key and its number as a pair.
void write_member(JsonWriter& json, std::string_view key, std::int64_t value) {
    json.key(key);
    json.number(value);
}

// Nests one object per source inside "stats", and each repeats the same stat keys in table order.
void write_stats(JsonWriter& json, const SlotRecord& record) {
    json.key("stats");
    json.begin_object();
    for (const StatSourceName& source : STAT_SOURCE_NAMES) {
        json.key(source.key);
        json.begin_object();
        for (const StatName& stat : STAT_NAMES) {
            write_member(json, stat.key, stat_value(record, stat.stat, source.source));
        }
        json.end_object();
    }
    json.end_object();
}

void write_equipment(JsonWriter& json, const SlotRecord& record) {
    json.key("equipment");
    json.begin_object();
    for (const EquipmentField& field : EQUIPMENT_FIELDS) {
        json.key(field.key);
        // One stored byte supplies both the number and the name, so the two can't come from
        // different fields.
        write_equipped_value(json, record.*field.stored, field.shown(record.*field.stored));
    }
    json.end_object();
}

void write_dss_cards(JsonWriter& json, const SlotRecord& record) {
    json.key("dss_cards");
    json.begin_array();
    // Row 0 of the card table is left out, which puts the owned flags one place lower than the
    // rows: cards_owned[0] belongs to CARD_TABLE[1].
    for (std::size_t row = 1; row <= CARDS_OWNED_COUNT; ++row) {
        if (record.cards_owned[row - 1] != 0) {
            json.string(CARD_TABLE[row].name);
        }
    }
    json.end_array();
}

void write_items(JsonWriter& json, const SlotRecord& record) {
    json.key("items");
    json.begin_array();
    // Id 0 is "None", which no screen lists.
    for (std::size_t id = 1; id < ITEM_COUNT_SIZE; ++id) {
        // Counts are indexed by the id itself, without the shift that the cards need.
        const std::uint8_t count = record.item_counts[id];
        if (count == 0) {
            continue;
        }
        json.begin_object();
        // Fills the object opened just above; the count then follows as its last member.
        write_item_members(json, id);
        write_member(json, "count", count);
        json.end_object();
    }
    json.end_array();
}

void write_relics(JsonWriter& json, const SlotRecord& record) {
    json.key("relics");
    json.begin_array();
    for (std::size_t k = 0; k < RELIC_TABLE.size(); ++k) {
        // Flag and table row share the index k here, and a relic that isn't owned is left out,
        // unlike on the relics page.
        if (record.relics_owned[k] != 0) {
            json.string(RELIC_TABLE[k].name);
        }
    }
    json.end_array();
}

// The caller passes the file number counted from 1.
void write_slot(JsonWriter& json, std::size_t file, const SlotRecord& record) {
    json.begin_object();
    write_member(json, "file", static_cast<std::int64_t>(file));
    json.key("in_use");
    json.boolean(record.in_use);
    // An unused slot still gets its object, but with two members only: the second slot, if unused,
    // gives "file" 2 and "in_use" false. Scripts therefore have to test "in_use" before they read
    // any other key.
    if (record.in_use) {
        json.key("name");
        json.string(slot_name(record));
        json.key("play_time");
        write_play_time_value(json, record.play_time);
        for (const NumberField& field : NUMBER_FIELDS) {
            write_member(json, field.key, field.value(record));
        }
        write_stats(json, record);
        write_equipment(json, record);
        write_dss_cards(json, record);
        write_items(json, record);
        write_relics(json, record);
        json.key("checksum");
        write_checksum_value(json, record);
    }
    json.end_object();
}

}  // namespace

// The exact frame count goes out beside the text, because the text drops any part of a second.
void write_play_time_value(JsonWriter& json, std::int32_t frames) {
    json.begin_object();
    write_member(json, "frames", frames);
    json.key("text");
    json.string(play_time_text(frames));
    json.end_object();
}

void write_equipped_value(JsonWriter& json, std::uint8_t stored, std::string_view name) {
    json.begin_object();
    write_member(json, "stored", stored);
    json.key("name");
    json.string(name);
    json.end_object();
}

void write_checksum_value(JsonWriter& json, const SlotRecord& record) {
    // Computed afresh from the slot's raw bytes on each call, so "matches" compares the stored
    // byte with what those bytes give now.
    const std::uint8_t calculated = slot_checksum(record.raw);
    json.begin_object();
    write_member(json, "stored", record.stored_checksum);
    write_member(json, "calculated", calculated);
    json.key("matches");
    json.boolean(calculated == record.stored_checksum);
    json.end_object();
}

// Opens no object itself, so that callers can add members of their own, as write_items does with
// "count". The id must not be 0: the class found for it is dereferenced without a test.
void write_item_members(JsonWriter& json, std::size_t id) {
    write_member(json, "id", static_cast<std::int64_t>(id));
    json.key("name");
    json.string(ITEM_TABLE[id].name);
    json.key("class");
    // Every id past 0 is in a class, as the catalogue's tests check.
    json.string(inventory_class_of(id)->title);
}

// The writer appends to the local string by reference, so the string is declared first and
// returned once the containers are closed.
std::string json_dump_text(const SaveImage& image) {
    std::string text;
    JsonWriter json(text);
    json.begin_object();
    json.key("slots");
    json.begin_array();
    for (std::size_t k = 0; k < image.slots.size(); ++k) {
        // Index 0 is written as file 1, the same numbering that current_slot_number gives the
        // screens.
        write_slot(json, k + 1, image.slots[k]);
    }
    json.end_array();
    json.end_object();
    text.push_back('\n');
    return text;
}

}  // namespace grimspire
