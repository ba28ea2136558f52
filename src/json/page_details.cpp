// The web page's details of each file, under the JSON dump's keys and in its order.
#include "json/page_details.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "json/json_writer.hpp"
#include "slot_view/slot_view.hpp"

namespace grimspire {
namespace {

// The screens name an equipment place in title case ("Action Card"), the page in sentence case
// ("Action card"), as it names everything else.
std::string sentence_case(std::string_view label) {
    std::string text(label);
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i - 1] == ' ' && text[i] >= 'A' && text[i] <= 'Z') {
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        }
    }
    return text;
}

void write_key_and_label(JsonWriter& json, std::string_view key, std::string_view label) {
    json.begin_object();
    json.member("key", key);
    json.member("label", label);
    json.end_object();
}

// What the overview heads the dump's stats and equipment with, in the stats and equipment pages'
// order: the stats by their keys, each source and equipment place by its key and its label.
void write_labels(JsonWriter& json) {
    json.key("labels");
    json.begin_object();
    json.key("stats");
    json.begin_array();
    for (const StatName& stat : STAT_NAMES) {
        json.string(stat.key);
    }
    json.end_array();
    json.key("stat_sources");
    json.begin_array();
    for (const StatSourceName& source : STAT_SOURCE_NAMES) {
        write_key_and_label(json, source.key, source.label);
    }
    json.end_array();
    json.key("equipment");
    json.begin_array();
    for (const EquipmentField& field : EQUIPMENT_FIELDS) {
        write_key_and_label(json, field.key, sentence_case(field.label));
    }
    json.end_array();
    json.end_object();
}

std::int32_t bonus(const ItemEntry& item, Stat stat) {
    switch (stat) {
        case Stat::STR:
            return item.str;
        case Stat::DEF:
            return item.def;
        case Stat::INT:
            return item.intelligence;
        case Stat::LCK:
            return item.lck;
    }
    return 0;
}

// A card or a relic: its name and description, into the object the caller has opened.
void write_named(JsonWriter& json, std::string_view name, std::string_view description) {
    json.member("name", name);
    json.member("description", description);
}

// The same, as an object of its own.
void write_entry(JsonWriter& json, std::string_view name, std::string_view description) {
    json.begin_object();
    write_named(json, name, description);
    json.end_object();
}

// An item: its name, description, bonuses and rarity, as its page and the equipment page show
// them.
void write_item(JsonWriter& json, std::string_view name, const ItemEntry& item) {
    json.begin_object();
    write_named(json, name, item.description);
    for (const StatName& stat : STAT_NAMES) {
        json.member(stat.key, bonus(item, stat.stat));
    }
    json.member("rarity", item.rarity);
    json.end_object();
}

// What a slot wears, under the JSON dump's keys.
void write_equipment(JsonWriter& json, const SlotRecord& record) {
    const auto [action, attribute, armor, arm_1, arm_2] = shown_equipment(record);
    json.key("equipment");
    json.begin_object();
    json.key("action_card");
    write_entry(json, action.name, action.description);
    json.key("attribute_card");
    write_entry(json, attribute.name, attribute.description);
    json.key("armor");
    write_item(json, armor.name, armor.entry);
    json.key("arm_1");
    write_item(json, arm_1.name, arm_1.entry);
    json.key("arm_2");
    write_item(json, arm_2.name, arm_2.entry);
    json.end_object();
}

// The cards, items and relics a slot holds, in the JSON dump's order: card rows, item ids and
// relics in table order, each held when its byte is not zero.
void write_holdings(JsonWriter& json, const SlotRecord& record) {
    json.key("dss_cards");
    json.begin_array();
    for (std::size_t row = 1; row <= CARDS_OWNED_COUNT; ++row) {
        if (record.cards_owned[row - 1] != 0) {
            json.begin_object();
            write_named(json, CARD_TABLE[row].name, CARD_TABLE[row].description);
            json.member("kind", row >= FIRST_ACTION_CARD_ROW ? "Action" : "Attribute");
            json.end_object();
        }
    }
    json.end_array();
    json.key("items");
    json.begin_array();
    for (std::size_t id = 1; id < ITEM_COUNT_SIZE; ++id) {
        if (record.item_counts[id] != 0) {
            write_item(json, ITEM_TABLE[id].name, ITEM_TABLE[id]);
        }
    }
    json.end_array();
    json.key("relics");
    json.begin_array();
    for (std::size_t k = 0; k < RELIC_TABLE.size(); ++k) {
        if (record.relics_owned[k] != 0) {
            write_entry(json, RELIC_TABLE[k].name, RELIC_TABLE[k].description);
        }
    }
    json.end_array();
}

}  // namespace

std::string page_details_text(const SaveImage& image) {
    std::string text;
    JsonWriter json(text, JsonWriter::Layout::Compact);
    json.begin_object();
    write_labels(json);
    json.key("slots");
    json.begin_array();
    for (const SlotRecord& record : image.slots) {
        if (!record.in_use) {
            json.null();
            continue;
        }
        json.begin_object();
        write_equipment(json, record);
        write_holdings(json, record);
        json.end_object();
    }
    json.end_array();
    json.end_object();
    text.push_back('\n');
    return text;
}

}  // namespace grimspire
