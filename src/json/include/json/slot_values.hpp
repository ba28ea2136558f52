// A slot's values as the program's JSON documents write them, the same in each: the dump writes
// them for every slot, the comparison of two saves for each side of a change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/json_writer.hpp"
#include "save/save_image.hpp"

namespace grimspire {

// Each writes one value (after its key, or in an array).
// `play_time`: {"frames": N, "text": "HH:MM:SS"}.
void write_play_time_value(JsonWriter& json, std::int32_t frames);
// An entry of `equipment`: {"stored": B, "name": "..."}.
void write_equipped_value(JsonWriter& json, std::uint8_t stored, std::string_view name);
// `checksum`: {"stored": S, "calculated": C, "matches": M}.
void write_checksum_value(JsonWriter& json, const SlotRecord& record);
// Writes what names item `id` (1 to 54) in `items`: the members "id", "name" and "class", into
// the object the caller has opened.
void write_item_members(JsonWriter& json, std::size_t id);

}  // namespace grimspire
