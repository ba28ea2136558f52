// A slot's values, as every JSON document of the program writes them.
#include "json/slot_values.hpp"

#include "catalogue/catalogue.hpp"
#include "slot_view/slot_view.hpp"

namespace grimspire {

void write_play_time_value(JsonWriter& json, std::int32_t frames) {
    json.begin_object();
    json.member("frames", frames);
    json.member("text", play_time_text(frames));
    json.end_object();
}

void write_equipped_value(JsonWriter& json, std::uint8_t stored, std::string_view name) {
    json.begin_object();
    json.member("stored", stored);
    json.member("name", name);
    json.end_object();
}

void write_checksum_value(JsonWriter& json, const SlotRecord& record) {
    const std::uint8_t calculated = slot_checksum(record.raw);
    json.begin_object();
    json.member("stored", record.stored_checksum);
    json.member("calculated", calculated);
    json.member("matches", calculated == record.stored_checksum);
    json.end_object();
}

void write_item_members(JsonWriter& json, std::size_t id) {
    json.member("id", id);
    json.member("name", ITEM_TABLE[id].name);
    // Every id past 0 is in a class, as the catalogue's tests check.
    json.member("class", inventory_class_of(id)->title);
}

}  // namespace grimspire
