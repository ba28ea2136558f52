// The demo save: several files in use, empty ones, and one whose checksum no longer matches.
// Its names are invented, as is every save file the project makes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "save/save_image.hpp"

namespace grimspire::demo {

// A record for each slot in use, each with the checksum it stores; nothing for an empty slot.
std::array<std::optional<SlotRecord>, SLOT_COUNT> demo_slots();

// The whole file: a zero header, then the eight slots, an empty one as zero bytes.
std::vector<std::uint8_t> demo_save_bytes();

// A save file of these slots, each with the checksum it stores, in the same form.
std::vector<std::uint8_t> save_file_bytes(
    const std::array<std::optional<SlotRecord>, SLOT_COUNT>& slots);

// `slot` storing the checksum that matches it.
SlotRecord with_correct_checksum(SlotRecord slot);

// Building blocks for records, for the demo, the tests' fixtures and the fuzzer's seeds alike.

// A slot in use with every field zero.
SlotRecord slot_in_use();

// The decoded name `letters` (at most 8 characters).
std::array<char, NAME_LENGTH + 1> name_of(std::string_view letters);

// The name bytes exactly as the slot stores them, and the characters they decode to.
void set_stored_name(SlotRecord& slot, const std::array<std::uint8_t, NAME_LENGTH>& bytes);

}  // namespace grimspire::demo
