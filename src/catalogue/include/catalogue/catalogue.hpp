// The fixed tables that give the numbers in a slot their names, descriptions and bonuses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace grimspire {

// A card or a relic: both are a name and a description.
struct NamedEntry {
    std::string_view name;
    std::string_view description;
};
using CardEntry = NamedEntry;
using RelicEntry = NamedEntry;

struct ItemEntry {
    std::string_view name;
    std::string_view description;
    std::int32_t rarity;
    std::int32_t str;
    std::int32_t def;
    std::int32_t intelligence;
    std::int32_t lck;
};

struct InventoryClass {
    char key;
    std::string_view title;
    std::size_t first_id;
    std::size_t last_id;
};

inline constexpr std::size_t CARD_ROWS = 21;  // row 0 is "None"
inline constexpr std::size_t ITEM_ROWS = 55;  // id 0 is "None"
inline constexpr std::size_t RELIC_ROWS = 8;
inline constexpr std::size_t INVENTORY_CLASS_ROWS = 8;
inline constexpr std::uint8_t ACTION_CARD_BASE = 10;  // a stored action card 1 is card row 11
inline constexpr std::size_t FIRST_ACTION_CARD_ROW = ACTION_CARD_BASE + 1;

// Rows 1..10 are the attribute cards, rows 11..20 the action cards.
extern const std::array<CardEntry, CARD_ROWS> CARD_TABLE;
extern const std::array<ItemEntry, ITEM_ROWS> ITEM_TABLE;
extern const std::array<RelicEntry, RELIC_ROWS> RELIC_TABLE;
// In menu key order, which is not id order.
extern const std::array<InventoryClass, INVENTORY_CLASS_ROWS> INVENTORY_CLASSES;

// A save file can hold any byte where a card or an item belongs. These lookups own the range
// check: a byte that names no row gives an "Unknown (N)" entry, N being the byte as stored.
struct ShownCard {
    std::string name;
    std::string_view description;
};

struct ShownItem {
    std::string name;
    ItemEntry entry;  // name unused; description and bonuses as shown
};

// The attribute card byte is a card row itself (so 11..20 name action cards); the action card
// byte counts the action cards from 1, and 0 is "None".
ShownCard shown_attribute_card(std::uint8_t stored);
ShownCard shown_action_card(std::uint8_t stored);
ShownItem shown_item(std::uint8_t stored);

// The inventory menu's class that lists item `id`, or nullptr for an id no class lists.
const InventoryClass* inventory_class_of(std::size_t id);

}  // namespace grimspire
