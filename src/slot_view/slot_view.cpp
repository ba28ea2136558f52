#include "slot_view/slot_view.hpp"

#include "terminal/terminal.hpp"

namespace grimspire {

// A slot holds one byte for each row of these tables; the two sides must agree.
static_assert(ITEM_COUNT_SIZE == ITEM_ROWS, "a count byte for every item id");
static_assert(CARDS_OWNED_COUNT == CARD_ROWS - 1, "an owned byte for every card but None");
static_assert(RELICS_OWNED_COUNT == RELIC_ROWS, "an owned byte for every relic");

// Signed divisions truncate toward zero, so a negative frame count shows negative fields.
std::string play_time_text(std::int32_t frames) {
    const std::int32_t seconds = frames / FRAMES_PER_SECOND;
    return format_text("%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

ShownEquipment shown_equipment(const SlotRecord& record) {
    return {shown_action_card(record.action_card), shown_attribute_card(record.attribute_card),
            shown_item(record.armor), shown_item(record.arm_1), shown_item(record.arm_2)};
}

}  // namespace grimspire
