// Texts derived from a slot that both the screens and the JSON dump show.
#include "console/screens.hpp"

namespace grimspire {

// Signed divisions truncate toward zero, so a negative frame count shows negative fields.
std::string play_time_text(std::int32_t frames) {
    const std::int32_t seconds = frames / FRAMES_PER_SECOND;
    return format_text("%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

ShownEquipment shown_equipment(const SlotRecord& record) {
    // Unknown entries are named by the byte as the slot stores it, not by the shifted row.
    const auto& raw = record.raw;
    return {card_for_row(record.action_card, raw[slot_offset::ACTION_CARD]),
            card_for_row(record.attribute_card, raw[slot_offset::ATTRIBUTE_CARD]),
            item_for_id(record.armor, raw[slot_offset::ARMOR]),
            item_for_id(record.arm_1, raw[slot_offset::ARM_1]),
            item_for_id(record.arm_2, raw[slot_offset::ARM_2])};
}

}  // namespace grimspire
