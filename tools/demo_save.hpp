// The demo save: several files in use, empty ones, and one whose checksum no longer matches; and
// the same save played on, so that there are two saves to compare. Their names are invented, as is
// every save file the project makes.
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

// A save as records: its header's bytes and a record for each slot in use.
struct SaveRecords {
    std::array<std::uint8_t, SLOT_BASE_OFFSET> header{};
    std::array<std::optional<SlotRecord>, SLOT_COUNT> slots;
};

// The demo save as it might be saved again after some more play: in file 1 MIRA is a level up,
// five minutes on, has drunk a Potion, found a card and a relic, changed her armor, and one byte no
// field covers has changed; file 2 is erased, file 3 started as WREN, and a header byte is set.
// Each slot in use stores the checksum that matches it, but file 5, as in the demo.
SaveRecords demo_later_save();

// The whole later file, in the same form as the demo save's.
std::vector<std::uint8_t> demo_later_save_bytes();

// A save file of these slots, each with the checksum it stores, in the same form.
std::vector<std::uint8_t> save_file_bytes(
    const std::array<std::optional<SlotRecord>, SLOT_COUNT>& slots);
// The same after the given header.
std::vector<std::uint8_t> save_file_bytes(const SaveRecords& save);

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
