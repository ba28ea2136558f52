// The built-in card, item, relic and inventory class tables, and the lookups for numbers a save
// file can hold past their end.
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

TEST(CatalogueTables, SizesMatchTheSlotLayout) {
    EXPECT_EQ(CARD_TABLE.size(), 21u);
    EXPECT_EQ(ITEM_TABLE.size(), 55u);
    EXPECT_EQ(RELIC_TABLE.size(), 8u);
    EXPECT_EQ(INVENTORY_CLASSES.size(), 8u);
}

TEST(CatalogueTables, InventoryClassesInMenuOrder) {
    struct Row {
        char key;
        std::string_view title;
        std::size_t first;
        std::size_t last;
    };
    const Row expected[] = {
        {'1', "Armor", 1, 11},      {'2', "Robes", 12, 16},           {'3', "Clothes", 17, 22},
        {'4', "Armbands", 30, 38},  {'5', "Paired Armbands", 23, 24}, {'6', "Rings", 25, 29},
        {'7', "Odd Rings", 39, 40}, {'8', "Usable Items", 41, 54},
    };
    for (std::size_t i = 0; i < INVENTORY_CLASSES.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(INVENTORY_CLASSES[i].key, expected[i].key);
        EXPECT_EQ(INVENTORY_CLASSES[i].title, expected[i].title);
        EXPECT_EQ(INVENTORY_CLASSES[i].first_id, expected[i].first);
        EXPECT_EQ(INVENTORY_CLASSES[i].last_id, expected[i].last);
    }
}

TEST(CatalogueTables, EveryListedItemBelongsToExactlyOneClass) {
    for (std::size_t id = 0; id < ITEM_TABLE.size(); ++id) {
        const auto classes = std::count_if(
            INVENTORY_CLASSES.begin(), INVENTORY_CLASSES.end(),
            [id](const InventoryClass& c) { return c.first_id <= id && id <= c.last_id; });
        EXPECT_EQ(classes, id == 0 ? 0 : 1) << "item id " << id;
    }
}

TEST(CatalogueTables, NamesFitTheirListColumns) {
    const auto longest_item = std::max_element(
        ITEM_TABLE.begin(), ITEM_TABLE.end(),
        [](const auto& a, const auto& b) { return a.name.size() < b.name.size(); });
    EXPECT_EQ(longest_item->name, "Intelligence Ring");
    EXPECT_EQ(longest_item->name.size(), 17u);

    const auto longest_relic = std::max_element(
        RELIC_TABLE.begin(), RELIC_TABLE.end(),
        [](const auto& a, const auto& b) { return a.name.size() < b.name.size(); });
    EXPECT_EQ(longest_relic->name, "Double Jump");
    EXPECT_EQ(longest_relic->name.size(), 11u);
}

TEST(CatalogueTables, NamesAreDistinct) {
    std::set<std::string_view> cards, items, relics;
    for (const auto& row : CARD_TABLE) cards.insert(row.name);
    for (const auto& row : ITEM_TABLE) items.insert(row.name);
    for (const auto& row : RELIC_TABLE) relics.insert(row.name);
    EXPECT_EQ(cards.size(), CARD_TABLE.size());
    EXPECT_EQ(items.size(), ITEM_TABLE.size());
    EXPECT_EQ(relics.size(), RELIC_TABLE.size());
}

TEST(CatalogueTables, ElevenCardDescriptionsBreakOntoASecondLine) {
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < CARD_TABLE.size(); ++row) {
        const auto description = CARD_TABLE[row].description;
        const auto at = description.find('\n');
        if (at == std::string_view::npos) {
            continue;
        }
        rows.push_back(row);
        EXPECT_EQ(description.find('\n', at + 1), std::string_view::npos) << "card row " << row;
        ASSERT_LT(at + 1, description.size()) << "card row " << row;
        EXPECT_EQ(description[at + 1], row == 5 ? '.' : ' ') << "card row " << row;
    }
    EXPECT_EQ(rows, (std::vector<std::size_t>{1, 2, 3, 5, 6, 7, 8, 9, 13, 16, 18}));
}

TEST(CatalogueTables, SpotChecksOfRows) {
    struct ItemRow {
        std::size_t id;
        std::string_view name;
        std::string_view description;
        std::int32_t rarity, str, def, intelligence, lck;
    };
    const ItemRow items[] = {
        {0, "None", "Nothing.", 0, 0, 0, 0, 0},
        {1, "Leather Armor", "Armor made from leather.", 1, 0, 30, 0, 0},
        {10, "Dark Armor", "Cursed armor.", 5, -10, 550, -10, -10},
        {14, "Rainbow Robe", "A colorful robe.", 4, 0, 140, 250, 15},
        {22, "Soldier Fatigues", "Fatigues normally worn by soldiers.", 4, 50, 120, 0, 10},
        {27, "Intelligence Ring", "Intelligence increases while equipped.", 2, -10, 0, 50, -10},
        {29, "Cursed Ring", "Luck decreases greatly while equipped.", 3, 30, 30, 0, -100},
        {33, "Gambler Armband", "Luck increases greatly while equipped.", 5, -25, -25, -25, 100},
        {40, "Bear Ring", "Ring with the curse of the bear.", 5, -100, -100, -100, -100},
        {48, "Mind Restore", "Recover 30% MP.", 2, 0, 0, 0, 0},
        {54, "Heart Mega", "Gain 100 Hearts.", 5, 0, 0, 0, 0},
    };
    for (const auto& expected : items) {
        SCOPED_TRACE(expected.id);
        const auto& row = ITEM_TABLE[expected.id];
        EXPECT_EQ(row.name, expected.name);
        EXPECT_EQ(row.description, expected.description);
        EXPECT_EQ(row.rarity, expected.rarity);
        EXPECT_EQ(row.str, expected.str);
        EXPECT_EQ(row.def, expected.def);
        EXPECT_EQ(row.intelligence, expected.intelligence);
        EXPECT_EQ(row.lck, expected.lck);
    }
    EXPECT_EQ(ITEM_TABLE[28].name, "Luck Ring");
    EXPECT_EQ(ITEM_TABLE[38].name, "Miracle Armband");
    EXPECT_EQ(ITEM_TABLE[28].description, "Luck increases while equipped.");
    EXPECT_EQ(ITEM_TABLE[38].description, ITEM_TABLE[28].description);

    struct CardRow {
        std::size_t row;
        std::string_view name;
        std::string_view description;
    };
    const CardRow cards[] = {
        {0, "None", "Nothing."},
        {1, "Salamander",
         "A lizard bathed in flames. Embodiment of the fire spirit, Salamander.\n Has the power of "
         "Fire."},
        {10, "Black Dog", "The Black Dog is said to consume darkness. Has the power of Darkness."},
        {11, "Mercury", "Mercury, the messenger of the gods. Has the potential of strength."},
        {20, "Pluto", "Pluto, god of the underworld. Has the potential of special."},
    };
    for (const auto& expected : cards) {
        SCOPED_TRACE(expected.row);
        EXPECT_EQ(CARD_TABLE[expected.row].name, expected.name);
        EXPECT_EQ(CARD_TABLE[expected.row].description, expected.description);
    }

    EXPECT_EQ(RELIC_TABLE[0].name, "Dash Boots");
    EXPECT_EQ(RELIC_TABLE[0].description, "Allows user to run fast.");
    EXPECT_EQ(RELIC_TABLE[7].name, "Last Key");
    EXPECT_EQ(RELIC_TABLE[7].description, "Opens the door to Dracula's chambers.");
}

TEST(CatalogueLookups, CardRowsPastTheTableAreUnknown) {
    struct Case {
        std::size_t row;
        std::uint8_t stored;
        std::string name;
        std::string_view description;
    };
    const Case cases[] = {
        {0, 0, "None", "Nothing."},
        {20, 10, "Pluto", "Pluto, god of the underworld. Has the potential of special."},
        {21, 21, "Unknown (21)", "Not in the catalogue."},
        {21, 11, "Unknown (11)", "Not in the catalogue."},  // an action card shifted past 20
        {255, 245, "Unknown (245)", "Not in the catalogue."},
        {255, 255, "Unknown (255)", "Not in the catalogue."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = card_for_row(c.row, c.stored);
        EXPECT_EQ(shown.name, c.name);
        EXPECT_EQ(shown.description, c.description);
    }
}

TEST(CatalogueLookups, ItemIdsPastTheTableAreUnknownWithoutBonuses) {
    const auto last = item_for_id(54, 54);
    EXPECT_EQ(last.name, "Heart Mega");
    EXPECT_EQ(last.entry.description, "Gain 100 Hearts.");
    EXPECT_EQ(last.entry.rarity, 5);

    for (const std::uint8_t id : {std::uint8_t{55}, std::uint8_t{128}, std::uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(id));
        const auto shown = item_for_id(id, id);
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
