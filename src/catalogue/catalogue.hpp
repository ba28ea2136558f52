// The fixed tables that give the numbers in a slot their names, descriptions and bonuses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace grimspire {

struct CardEntry {
    std::string_view name;
    std::string_view description;
};

struct ItemEntry {
    std::string_view name;
    std::string_view description;
    std::int32_t rarity;
    std::int32_t str;
    std::int32_t def;
    std::int32_t intelligence;
    std::int32_t lck;
};

struct RelicEntry {
    std::string_view name;
    std::string_view description;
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

// Every text in the tables is a string literal, so its data() is also a terminated C string
// for the screens' templates.
// Rows 1..10 are the attribute cards, rows 11..20 the action cards.
extern const std::array<CardEntry, CARD_ROWS> CARD_TABLE;
extern const std::array<ItemEntry, ITEM_ROWS> ITEM_TABLE;
extern const std::array<RelicEntry, RELIC_ROWS> RELIC_TABLE;
// In menu key order, which is not id order.
extern const std::array<InventoryClass, INVENTORY_CLASS_ROWS> INVENTORY_CLASSES;

// A save file can hold any byte where a card row or item id belongs. These lookups own the range
// check: a number past the table gives an "Unknown (N)" entry, N being the byte as stored.
struct ShownCard {
    std::string name;
    std::string_view description;
};

struct ShownItem {
    std::string name;
    ItemEntry entry;  // name unused; description and bonuses as shown
};

ShownCard card_for_row(std::size_t row, std::uint8_t stored_byte);
ShownItem item_for_id(std::size_t id, std::uint8_t stored_byte);

}  // namespace grimspire
