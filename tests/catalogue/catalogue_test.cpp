// What must hold of the card, item, relic and inventory class tables whatever their rows say, and
// the lookups for numbers a save file can hold past their end. The rows themselves are checked
// as the player sees them, by the golden transcript of every page (tests/screens/golden).
#include "catalogue/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace grimspire {
namespace {

TEST(CatalogueTables, EveryItemIdOneTo54IsInExactlyOneClass) {
    for (std::size_t id = 0; id < ITEM_TABLE.size(); ++id) {
        const auto classes = std::count_if(
            INVENTORY_CLASSES.begin(), INVENTORY_CLASSES.end(),
            [id](const InventoryClass& c) { return c.first_id <= id && id <= c.last_id; });
        EXPECT_EQ(classes, id == 0 ? 0 : 1) << "item id " << id;
        const InventoryClass* found = inventory_class_of(id);
        EXPECT_EQ(found == nullptr, id == 0) << "item id " << id;
        if (found != nullptr) {
            EXPECT_LE(found->first_id, id);
            EXPECT_GE(found->last_id, id);
        }
    }
    EXPECT_EQ(inventory_class_of(ITEM_TABLE.size()), nullptr);
    EXPECT_EQ(inventory_class_of(255), nullptr);
}

TEST(CatalogueTables, ClassesAreKeyedOneToEightInMenuOrderWithDistinctTitles) {
    std::set<std::string_view> titles;
    for (std::size_t i = 0; i < INVENTORY_CLASSES.size(); ++i) {
        const InventoryClass& c = INVENTORY_CLASSES[i];
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.key, static_cast<char>('1' + i));
        EXPECT_LE(c.first_id, c.last_id);  // a class lists a run of ids
        // The item list labels its rows 1-9 then A-Z, and "0" is its way back.
        EXPECT_LE(c.last_id - c.first_id + 1, 35u);
        EXPECT_FALSE(c.title.empty());
        titles.insert(c.title);
    }
    EXPECT_EQ(titles.size(), INVENTORY_CLASSES.size());
}

bool is_clean_text(std::string_view text, bool line_break_allowed) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && !(line_break_allowed && c == '\n')) || byte >= 0x7F;
    });
}

TEST(CatalogueTables, EveryTextIsNonEmptyPrintableAndEveryNameDistinct) {
    std::set<std::string_view> cards, items, relics;
    for (const auto& row : CARD_TABLE) {
        EXPECT_TRUE(is_clean_text(row.name, false)) << row.name;
        EXPECT_TRUE(is_clean_text(row.description, true)) << row.name;
        cards.insert(row.name);
    }
    for (const auto& row : ITEM_TABLE) {
        EXPECT_TRUE(is_clean_text(row.name, false)) << row.name;
        EXPECT_TRUE(is_clean_text(row.description, false)) << row.name;
        EXPECT_GE(row.rarity, 0) << row.name;
        EXPECT_LE(row.rarity, 99) << row.name;  // shown in a two-column field
        items.insert(row.name);
    }
    for (const auto& row : RELIC_TABLE) {
        EXPECT_TRUE(is_clean_text(row.name, false)) << row.name;
        EXPECT_TRUE(is_clean_text(row.description, false)) << row.name;
        relics.insert(row.name);
    }
    EXPECT_EQ(cards.size(), CARD_TABLE.size());
    EXPECT_EQ(items.size(), ITEM_TABLE.size());
    EXPECT_EQ(relics.size(), RELIC_TABLE.size());
}

TEST(CatalogueTables, NamesFitTheirListColumns) {
    // The lists pad names to these widths: a longer name would push its column out of line.
    for (const auto& row : ITEM_TABLE) EXPECT_LE(row.name.size(), 17u) << row.name;
    for (const auto& row : RELIC_TABLE) EXPECT_LE(row.name.size(), 11u) << row.name;
}

TEST(CatalogueTables, CardDescriptionsBreakOntoAtMostOneIndentedSecondLine) {
    for (const auto& row : CARD_TABLE) {
        const auto at = row.description.find('\n');
        if (at == std::string_view::npos) {
            continue;
        }
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.description.find('\n', at + 1), std::string_view::npos);
        EXPECT_LT(at + 1, row.description.size());
    }
}

// The attribute card byte is a row; the action card byte counts the action cards, rows 11..20,
// from 1. Any byte past either range is shown as unknown, by the byte as stored; 246 is where a
// shift in eight bits would wrap back to row 0.
TEST(CatalogueLookups, CardBytesNameRowsOrUnknown) {
    constexpr std::string_view MERCURY =
        "Mercury, the messenger of the gods. Has the potential of strength.";
    constexpr std::string_view UNKNOWN = "Not in the catalogue.";
    struct Case {
        std::uint8_t stored;
        std::string_view attribute;
        std::string_view action;
    };
    const Case cases[] = {
        {0, "None", "None"},
        {1, "Salamander", "Mercury"},
        {10, "Black Dog", "Pluto"},
        {11, "Mercury", "Unknown (11)"},
        {20, "Pluto", "Unknown (20)"},
        {21, "Unknown (21)", "Unknown (21)"},
        {246, "Unknown (246)", "Unknown (246)"},
        {255, "Unknown (255)", "Unknown (255)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        const ShownCard attribute = shown_attribute_card(c.stored);
        const ShownCard action = shown_action_card(c.stored);
        EXPECT_EQ(attribute.name, c.attribute);
        EXPECT_EQ(action.name, c.action);
        // A known card's description is its row's; an unknown one's says so.
        EXPECT_EQ(attribute.description == UNKNOWN, c.attribute.starts_with("Unknown"));
        EXPECT_EQ(action.description == UNKNOWN, c.action.starts_with("Unknown"));
    }
    EXPECT_EQ(shown_attribute_card(11).description, MERCURY);
    EXPECT_EQ(shown_action_card(1).description, MERCURY);
    EXPECT_EQ(shown_action_card(0).description, "Nothing.");
}

TEST(CatalogueLookups, ItemIdsPastTheTableAreUnknownWithoutBonuses) {
    EXPECT_EQ(shown_item(54).name, ITEM_TABLE[54].name);
    EXPECT_EQ(shown_item(54).entry.rarity, ITEM_TABLE[54].rarity);
    for (const std::uint8_t id : {std::uint8_t{55}, std::uint8_t{128}, std::uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(id));
        const auto shown = shown_item(id);
        EXPECT_EQ(shown.name, "Unknown (" + std::to_string(id) + ")");
        EXPECT_EQ(shown.entry.description, "Not in the catalogue.");
        EXPECT_EQ(shown.entry.rarity, 0);
        EXPECT_EQ(shown.entry.str, 0);
        EXPECT_EQ(shown.entry.def, 0);
        EXPECT_EQ(shown.entry.intelligence, 0);
        EXPECT_EQ(shown.entry.lck, 0);
    }
}

}  // namespace
}  // namespace grimspire
