// A save file that holds, in a few slots, every value where the screens and the JSON dump have to
// take care: names with quotes, controls and 8-bit characters, negative numbers at the edges of
// their widths, card rows and item ids past the tables, and a full slot whose mark says it is not
// in use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fixture/save_fixture.hpp"
#include "save/save_image.hpp"

namespace grimspire::testing {

inline fixture::SaveFixture awkward_save() {
    fixture::SaveFixture save;
    SlotRecord odd = fixture::slot_in_use();
    // A quote, a backslash, ESC, e acute, DEL, CSI, a newline and y diaeresis.
    odd.name = fixture::name_of("\"\\\x1b\xe9\x7f\x9b\n\xff");
    odd.play_time = -60 * 60 * 60;  // minus one hour
    odd.hp = -1;
    odd.mp = INT32_MIN;
    odd.hearts = INT16_MIN;
    odd.max_hearts = -1;
    odd.subweapon = INT32_MAX;
    odd.level = INT32_MIN;
    odd.experience = -2;
    for (std::size_t i = 0; i < STAT_BLOCK_SIZE; ++i) {
        odd.stat_block[i] = static_cast<std::int16_t>(-1 - static_cast<int>(i) * 2111);
    }
    odd.stat_block[STAT_BLOCK_SIZE - 1] = INT16_MIN;
    odd.attribute_card = 21;  // past the attribute cards and the table
    odd.action_card = 11;     // the eleventh action card, past the table
    odd.armor = 55;
    odd.arm_1 = 255;
    odd.arm_2 = 0;
    odd.cards_owned[0] = 0x80;
    odd.cards_owned[10] = 1;
    odd.cards_owned[19] = 0xFF;
    odd.item_counts[0] = 7;  // id 0 is no item
    odd.item_counts[23] = 1;
    odd.item_counts[54] = 255;
    odd.relics_owned[7] = 0x80;
    save.slots[0] = odd;
    save.stored_checksums[0] = 0x5A;

    SlotRecord wrapped = fixture::slot_in_use();
    // "AB", then 0xC0, which decodes to zero and so ends the name, then "C".
    fixture::set_stored_name(wrapped, {1, 2, 0xC0, 3, 0, 0, 0, 0});
    wrapped.play_time = -60;
    wrapped.action_card = 246;    // past the table, though 246 + 10 wraps round to row 0 in a byte
    wrapped.attribute_card = 11;  // an action card on the attribute card's place
    save.slots[1] = wrapped;

    SlotRecord unmarked;  // a full slot whose mark says it is not in use
    unmarked.raw[0] = 0xFE;
    unmarked.name = fixture::name_of("HIDDEN");
    unmarked.level = 5;
    save.slots[2] = unmarked;

    save.slots[7] = fixture::slot_in_use();  // in use with every field zero
    return save;
}

}  // namespace grimspire::testing
