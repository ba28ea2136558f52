// The JSON dump: every slot as the screens decode and name it, in a fixed order of keys.
#include "json/json_dump.hpp"

#include <string_view>

#include "catalogue/catalogue.hpp"
#include "json/json_writer.hpp"
#include "json/slot_values.hpp"
#include "slot_view/slot_view.hpp"

namespace grimspire {
namespace {

// Walks the slots of a save image in order and sends each through one JsonWriter, which appends to
// a single string. Each slot starts with its file number and in-use flag; only a slot in use goes
// on to the helpers for stats, equipment, cards, items and relics. Each helper writes its own key
// and closes what it opens, so the order of the calls fixes the order of the keys. The JSON Lines
// writer produces the same values by separate code, so a change of key or order here must be made
// there too.
void write_stats(JsonWriter& json, const SlotRecord& record) {
    json.key("stats");
    json.begin_object();
    for (const StatSourceName& source : STAT_SOURCE_NAMES) {
        json.key(source.key);
        json.begin_object();
        for (const StatName& stat : STAT_NAMES) {
            json.member(stat.key, stat_value(record, stat.stat, source.source));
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
        // `stored` is a pointer to member: the table picks the byte, which goes out both raw and
        // as the name `shown` gives for it.
        write_equipped_value(json, record.*field.stored, field.shown(record.*field.stored));
    }
    json.end_object();
}

void write_dss_cards(JsonWriter& json, const SlotRecord& record) {
    json.key("dss_cards");
    json.begin_array();
    // The owned bytes have no entry for table row 0, hence the shift: cards_owned[0] stands for
    // CARD_TABLE[1].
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
        const std::uint8_t count = record.item_counts[id];
        if (count == 0) {
            continue;
        }
        json.begin_object();
        write_item_members(json, id);
        // An 8-bit count still goes out as a number, since JsonInteger bars only bool and char: 65
        // is written 65, not "A".
        json.member("count", count);
        json.end_object();
    }
    json.end_array();
}

void write_relics(JsonWriter& json, const SlotRecord& record) {
    json.key("relics");
    json.begin_array();
    // Unlike the cards, relics need no shift: relics_owned[0] stands for RELIC_TABLE[0].
    for (std::size_t k = 0; k < RELIC_TABLE.size(); ++k) {
        if (record.relics_owned[k] != 0) {
            json.string(RELIC_TABLE[k].name);
        }
    }
    json.end_array();
}

void write_slot(JsonWriter& json, std::size_t file, const SlotRecord& record) {
    json.begin_object();
    json.member("file", file);
    json.member("in_use", record.in_use);
    // A slot not in use ends after two members, in compact form {"file":3,"in_use":false} for the
    // third.
    if (record.in_use) {
        json.member("name", slot_name(record));
        json.key("play_time");
        write_play_time_value(json, record.play_time);
        for (const NumberField& field : NUMBER_FIELDS) {
            json.member(field.key, field.value(record));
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

std::string json_dump_text(const SaveImage& image, JsonWriter::Layout layout) {
    std::string text;
    // The writer holds a reference to `text`, so `text` must be declared first and outlive it.
    JsonWriter json(text, layout);
    json.begin_object();
    json.key("slots");
    json.begin_array();
    for (std::size_t k = 0; k < image.slots.size(); ++k) {
        write_slot(json, k + 1, image.slots[k]);
    }
    json.end_array();
    json.end_object();
    text.push_back('\n');
    return text;
}

}  // namespace grimspire
