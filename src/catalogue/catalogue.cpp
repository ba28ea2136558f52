/*
 * Names the numbers a save file stores, from fixed tables in which a row's position is its id, so
 * moving or inserting a row renames the ones after it and puts the id ranges in INVENTORY_CLASSES
 * out of step. The lookups for cards and items take the raw byte, turn it into a row, check that
 * row against the table's size and copy the name into a string, leaving the description as a view
 * of a literal. A byte that fails the check gets a name built from its number and a fixed
 * description. The tables are const, so calls share no changing state and need no order.
 */
#include "catalogue/catalogue.hpp"

namespace grimspire {

// clang-format off
const std::array<CardEntry, CARD_ROWS> CARD_TABLE = {{
    {"None", "Nothing."},
    {"Salamander", "A lizard bathed in flames. Embodiment of the fire spirit, Salamander.\n Has the power of Fire."},
    {"Serpent", "The Serpent is said to be a dragon swimming in the sea.\n Has the power of Ice."},
    {"Mandragora", "The Mandragora is represented as a humanoid with roots instead of\n feet. Has the power of plants."},
    {"Golem", "The Golem is a mockery of man made from clay. Has the potential of Earth."},
    {"Cockatrice", "The Cockatrice is said to have the ability to turn things to stone\n. Has the power of Stone."},
    {"Manticore", "The Manticore is said to have a body of a lion and the venemous tail\n of a scorpion. Power of Poison."},
    {"Griffin", "The Griffin is said to have the head and wings of an eagle and body\n of a lion. Has the power of Wind."},
    {"Thunderbird", "The legendary Thunderbird is said to have been able to release\n lightning. Has the power of Electricity."},
    {"Unicorn", "The Unicorn is said to have been white with a single holy horn on its\n head. Has the power of Light."},
    {"Black Dog", "The Black Dog is said to consume darkness. Has the power of Darkness."},
    {"Mercury", "Mercury, the messenger of the gods. Has the potential of strength."},
    {"Venus", "Venus, goddess of love and beauty. Has the potential of enchantment."},
    {"Jupiter", "Jupiter, god of the heavens and the leader of Olympus.\n Has the potential of defense."},
    {"Mars", "Mars, god of war. Has the potential of change."},
    {"Diana", "Diana, goddess of the moon and hunting. Has the potential of creation."},
    {"Apollo", "Apollo, god of the sun, music, and prophecy.\n Has the potential to create explosives."},
    {"Neptune", "Neptune, god of the seas. Has the potential of healing."},
    {"Saturn", "Saturn, god of agriculture and the father of Jupiter.\n Has the potential of a familiar."},
    {"Uranus", "Uranus, former god of the heavens. Has the potential of summoning."},
    {"Pluto", "Pluto, god of the underworld. Has the potential of special."},
}};

// name, description, rarity, STR, DEF, INT, LCK
const std::array<ItemEntry, ITEM_ROWS> ITEM_TABLE = {{
    {"None", "Nothing.", 0, 0, 0, 0, 0},
    {"Leather Armor", "Armor made from leather.", 1, 0, 30, 0, 0},
    {"Bronze Armor", "Armor made from bronze.", 2, 0, 50, 0, 0},
    {"Gold Armor", "Armor made of gold.", 2, 0, 80, 0, 0},
    {"Chain Mail", "Armor made from chains.", 3, 0, 100, 0, 0},
    {"Steel Armor", "Plate armor made of interlinking metal loops.", 3, 0, 120, 0, 0},
    {"Platinum Armor", "Plate armor made of platinum.", 3, 0, 150, 0, 0},
    {"Diamond Armor", "Armor made from diamonds.", 4, 0, 210, 0, 0},
    {"Mirror Armor", "Armor polished to a mirror-like surface.", 4, 0, 300, 0, 0},
    {"Needle Armor", "Plate armor covered in spikes.", 4, 10, 400, 0, 0},
    {"Dark Armor", "Cursed armor.", 5, -10, 550, -10, -10},
    {"Shining Armor", "Armor that gleams with light.", 5, 10, 500, 10, 10},
    {"Cotton Robe", "Robe made of cotton.", 1, 0, 25, 100, 0},
    {"Silk Robe", "Robe made of silk.", 3, 0, 40, 140, 0},
    {"Rainbow Robe", "A colorful robe.", 4, 0, 140, 250, 15},
    {"Magic Robe", "A robe that has magic within.", 4, 0, 200, 300, 0},
    {"Sage Robe", "A robe said to have belonged to a sage.", 5, 0, 250, 500, 0},
    {"Cotton Clothes", "Clothes made of cotton.", 1, 0, 20, 0, 0},
    {"Prison Garb", "Clothes that were worn by a prisoner.", 1, 5, 20, 0, 0},
    {"Stylish Suit", "You'll be popular while wearing this.", 2, 10, 40, 0, 0},
    {"Night Suit", "A dark, black suit.", 3, 20, 60, 10, 0},
    {"Ninja Garb", "A black ninja suit.", 3, 30, 80, 0, 0},
    {"Soldier Fatigues", "Fatigues normally worn by soldiers.", 4, 50, 120, 0, 10},
    {"Double Grips", "Their power is released when both are equipped.", 5, 75, 75, 75, 75},
    {"Star Bracelet", "Its power depends on which arm it is on.", 4, 25, 25, 25, 25},
    {"Strength Ring", "Strength increases while equipped.", 2, 50, -10, -10, 0},
    {"Hard Ring", "Defense increases while equipped.", 2, -10, 50, 0, -10},
    {"Intelligence Ring", "Intelligence increases while equipped.", 2, -10, 0, 50, -10},
    {"Luck Ring", "Luck increases while equipped.", 3, 0, -10, -10, 50},
    {"Cursed Ring", "Luck decreases greatly while equipped.", 3, 30, 30, 0, -100},
    {"Strength Armband", "Strength increases greatly while equipped.", 5, 100, -25, -25, -25},
    {"Defense Armband", "Defense increases greatly while equipped.", 5, -25, 100, -25, -25},
    {"Sage Armband", "Intelligence increases greatly while equipped.", 5, -25, -25, 100, -25},
    {"Gambler Armband", "Luck increases greatly while equipped.", 5, -25, -25, -25, 100},
    {"Wrist Band", "Cotton armband.", 1, 5, 0, 0, 0},
    {"Gauntlet", "Increases attack power while equipped.", 1, 15, 0, 0, 0},
    {"Arm Guard", "Protects the arm while equipped.", 2, 0, 10, 0, 0},
    {"Magic Gauntlet", "Magic power lies within the gauntlet.", 1, 0, 0, 10, 0},
    {"Miracle Armband", "Luck increases while equipped.", 3, 0, 0, 0, 10},
    {"Toy Ring", "Useless ring.", 1, 0, 0, 0, 0},
    {"Bear Ring", "Ring with the curse of the bear.", 5, -100, -100, -100, -100},
    {"Potion", "Restores 20 HP.", 2, 0, 0, 0, 0},
    {"Meat", "Restores 50 HP.", 2, 0, 0, 0, 0},
    {"Spiced Meat", "Restores 100 HP.", 3, 0, 0, 0, 0},
    {"Potion High", "Restores 250 HP.", 4, 0, 0, 0, 0},
    {"Potion Ex", "Restores all HP.", 5, 0, 0, 0, 0},
    {"Antidote", "Cures Poison status.", 1, 0, 0, 0, 0},
    {"Cure Curse", "Cures Curse status.", 2, 0, 0, 0, 0},
    {"Mind Restore", "Recover 30% MP.", 2, 0, 0, 0, 0},
    {"Mind High", "Recover 50% MP.", 4, 0, 0, 0, 0},
    {"Mind Ex", "Recover 100% MP.", 5, 0, 0, 0, 0},
    {"Heart", "Gain 10 Hearts.", 1, 0, 0, 0, 0},
    {"Heart High", "Gain 25 Hearts.", 2, 0, 0, 0, 0},
    {"Heart Ex", "Gain 50 Hearts.", 4, 0, 0, 0, 0},
    {"Heart Mega", "Gain 100 Hearts.", 5, 0, 0, 0, 0},
}};

// A relic is found by its position, from 0, with no "None" row in front as cards and items have:
// row 0 is Dash Boots, row 7 Last Key. The array's size is fixed by RELIC_ROWS, so a row too many
// does not compile, but a row too few does and leaves an entry with empty texts at the end.
const std::array<RelicEntry, RELIC_ROWS> RELIC_TABLE = {{
    {"Dash Boots", "Allows user to run fast."},
    {"Double Jump", "Allows user to jump once again in midair."},
    {"Tackle", "Allows user to dash and break stone blocks."},
    {"Kick Boots", "Allows user to kick off of vertical walls."},
    {"Heavy Ring", "Allows user to push heavy boxes."},
    {"Cleansing", "Purifies certain bodies of water."},
    {"Roc Wing", "Allows user to jump incredibly high."},
    {"Last Key", "Opens the door to Dracula's chambers."},
}};
// clang-format on
const std::array<InventoryClass, INVENTORY_CLASS_ROWS> INVENTORY_CLASSES = {{
    {'1', "Armor", 1, 11},
    {'2', "Robes", 12, 16},
    {'3', "Clothes", 17, 22},
    {'4', "Armbands", 30, 38},
    {'5', "Paired Armbands", 23, 24},
    {'6', "Rings", 25, 29},
    {'7', "Odd Rings", 39, 40},
    {'8', "Usable Items", 41, 54},
}};

namespace {

// A view of a string literal, which lives as long as the program, so the lookups below can hand it
// out as a description without the caller having to keep anything alive.
constexpr std::string_view UNKNOWN_DESCRIPTION = "Not in the catalogue.";

// Built at run time, which is why the shown types hold their name as a std::string while the
// descriptions stay views.
std::string unknown_name(std::uint8_t stored_byte) {
    // std::to_string has no overload for a byte, so the value is promoted to int and printed as a
    // number, not as a character: 200 gives "Unknown (200)".
    return "Unknown (" + std::to_string(stored_byte) + ")";
}

}  // namespace

// The byte is used as the row with no shift: 1 gives Salamander, 20 gives Pluto, and 21 is the
// first that gets an unknown entry.
ShownCard shown_attribute_card(std::uint8_t stored) {
    if (stored < CARD_TABLE.size()) {
        return {std::string(CARD_TABLE[stored].name), CARD_TABLE[stored].description};
    }
    return {unknown_name(stored), UNKNOWN_DESCRIPTION};
}

// Adds ACTION_CARD_BASE to skip the attribute cards: 1 becomes row 11, Mercury, and 10 becomes row
// 20, Pluto. Zero is handled apart, because 0 + 10 would name row 10, Black Dog, in place of
// "None".
ShownCard shown_action_card(std::uint8_t stored) {
    // Shifted in full width: a stored 246 must not wrap round to row 0.
    const std::size_t row = stored == 0 ? 0 : std::size_t{stored} + ACTION_CARD_BASE;
    // The check is on the shifted row, not on the byte: a stored 11 is below the table's 21 rows
    // but becomes row 21, which is past the end.
    if (row < CARD_TABLE.size()) {
        return {std::string(CARD_TABLE[row].name), CARD_TABLE[row].description};
    }
    // The name carries the byte as stored and not the row, so 11 shows as "Unknown (11)", not as
    // 21.
    return {unknown_name(stored), UNKNOWN_DESCRIPTION};
}

// The byte is the item id and the row at once: 54 gives Heart Mega, and 55 is the first unknown
// one.
ShownItem shown_item(std::uint8_t stored) {
    if (stored < ITEM_TABLE.size()) {
        return {std::string(ITEM_TABLE[stored].name), ITEM_TABLE[stored]};
    }
    // Rarity and the four bonuses are zero, so an unknown item adds nothing where bonuses are
    // summed or shown. The entry's own name stays empty; the text to show is the outer name.
    return {unknown_name(stored), ItemEntry{"", UNKNOWN_DESCRIPTION, 0, 0, 0, 0, 0}};
}

// Returns a pointer into the static table, so the caller must not free it and may keep it. The
// loop variable has to be a reference: the address of a copy would dangle after the return.
const InventoryClass* inventory_class_of(std::size_t id) {
    for (const InventoryClass& item_class : INVENTORY_CLASSES) {
        // Both ends belong to the class. The ranges do not overlap, so at most one class matches
        // and the table's menu order cannot change the answer: id 24 fails the first four and
        // matches Paired Armbands, 23 to 24.
        if (id >= item_class.first_id && id <= item_class.last_id) {
            return &item_class;
        }
    }
    // The ranges together cover 1 to 54, so this is reached for id 0, "None", and for ids from 55
    // up. Callers must test for null before they use the result.
    return nullptr;
}

}  // namespace grimspire
