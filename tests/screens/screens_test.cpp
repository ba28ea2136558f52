// Whole sessions through every page of the program, compared byte for byte, and tables of the
// keys and value formats each page handles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "save/save_image.hpp"
#include "support/file_text.hpp"
#include "support/screen_texts.hpp"
#include "support/session_runner.hpp"

namespace grimspire {
namespace {

using fixture::Bytes;
using fixture::SaveFixture;

using testing::BYE;
using testing::DSS_PROMPT;
using ::testing::HasSubstr;
using testing::inventory_menu;
using testing::INVENTORY_PROMPT;
using testing::ITEM_PROMPT;
using testing::LONG_RULE;
using testing::main_menu;
using testing::PRESS_ENTER;
using testing::SHORT_RULE;

// A slot with something in every field, all values distinct where the page could mix them up.
SlotRecord rich_slot() {
    using enum Stat;
    using enum StatSource;
    // Starts from a record already marked in use, because the pages show an unmarked file as empty
    // even when its bytes are filled in. The fields below are then set on top of that mark.
    SlotRecord slot = fixture::slot_in_use();
    slot.name = fixture::name_of("WYNNOCK");
    // Play time counts frames, 60 to the second. Here 12317 seconds * 60 + 30 = 739050 frames, and
    // the stats page must show 03:25:17, so the 30 left-over frames have to be dropped and not
    // rounded up.
    slot.play_time = (3 * 3600 + 25 * 60 + 17) * 60 + 30;  // 03:25:17 and half a second
    slot.level = 42;
    slot.experience = 123456;
    slot.hp = 612;
    slot.mp = 240;
    slot.hearts = 87;
    slot.max_hearts = 150;
    slot.subweapon = 3;
    struct StatValue {
        Stat stat;
        StatSource source;
        std::int16_t value;
    };
    // Each row carries its own stat and source, so the order of rows is free. The equip values
    // cover the widths of the stats page: 85 is padded, -10 has its sign inside the padding, and
    // -1000 takes five characters in a column of four and pushes the line out.
    const StatValue stats[] = {
        {STR, Base, 98}, {STR, Equip, 85},  {STR, DSS, 20},    {STR, Unnamed, 1},
        {DEF, Base, 77}, {DEF, Equip, 575}, {DEF, DSS, 0},     {DEF, Unnamed, 2},
        {INT, Base, 64}, {INT, Equip, -10}, {INT, DSS, 5},     {INT, Unnamed, 3},
        {LCK, Base, 31}, {LCK, DSS, 7},     {LCK, Unnamed, 4}, {LCK, Equip, -1000},
    };
    for (const auto& [stat, source, value] : stats) {
        set_stat_value(slot, stat, source, value);
    }
    // The two card bytes count from 1 within their own kind, so action card 3 is Jupiter although
    // its row in the ownership array is 13. The equipment page must add the offset of 10 for the
    // action card and not for the attribute card.
    slot.attribute_card = 1;  // Salamander
    slot.action_card = 3;     // Jupiter
    slot.armor = 10;          // Dark Armor
    slot.arm_1 = 35;          // Gauntlet
    slot.arm_2 = 30;          // Strength Armband
    // Owned: Salamander, Serpent, Cockatrice, Black Dog, Mercury, Apollo and Pluto.
    slot.cards_owned[0] = 1;
    // Ownership is any nonzero byte. The values 0x80, 2, 0xFF and 7 make a page that tests for
    // exactly 1, or that treats a high byte as negative, lose a mark.
    slot.cards_owned[1] = 0x80;
    slot.cards_owned[4] = 2;
    slot.cards_owned[9] = 0xFF;
    slot.cards_owned[10] = 1;
    slot.cards_owned[15] = 7;
    slot.cards_owned[19] = 1;
    // Counts are indexed by item id. The nonzero count at id 0 would show up if a list started one
    // entry too early.
    slot.item_counts[0] = 77;  // id 0 is never listed
    slot.item_counts[1] = 1;
    slot.item_counts[3] = 9;
    slot.item_counts[7] = 42;
    slot.item_counts[10] = 100;
    slot.item_counts[11] = 255;
    // The armor list ends at id 11, so this 5 must not appear there. A list that ran one entry too
    // far would print a twelfth line.
    slot.item_counts[12] = 5;  // first id after the armor
    slot.item_counts[41] = 9;
    slot.item_counts[50] = 100;
    slot.item_counts[51] = 12;
    slot.item_counts[54] = 255;
    // One byte for each of the eight relics, again with different nonzero values. Positions 1, 3
    // and 8 are owned, which the relics page is expected to show as "X X    X".
    slot.relics_owned = {1, 0, 0x80, 0, 0, 0, 0, 2};
    return slot;
}

// Slot 3 holds the rich slot, slot 6 a save with an empty name; slot 1 is empty.
SaveFixture rich_save() {
    // Array index n is file n + 1, so index 2 is file 3 and index 5 is file 6. File 6 is in use
    // without a name, and the file list must show it as an empty string and not as "no file".
    SaveFixture save;
    save.slots[2] = rich_slot();
    save.slots[5] = fixture::slot_in_use();
    return save;
}

// Takes the expected sum from the same record that rich_save() stores in file 3, so changing a
// field of rich_slot() moves both together and no number has to be updated by hand.
int rich_checksum() {
    return fixture::slot_sum(fixture::build_slot(rich_slot()));
}

// The eight entries follow the file order of rich_save(). The blank sixth entry is the used file
// with no name, while the unused files read "no file".
const std::string RICH_FILE_LIST = testing::file_list(
    {"no file", "no file", "WYNNOCK", "no file", "no file", "", "no file", "no file"}, 1);

// What is typed and the complete text the program must answer with. The two have to be changed
// together, since the output is compared as a whole.
struct Session {
    std::string input;
    std::string output;
};

// Picks file 3 from the file list, runs `keys` and exits; `screens` is what `keys` bring up.
Session on_rich_slot(const std::string& keys, const std::string& screens) {
    // The keys must end back at the main menu, because the closing 7 is read there. The text in
    // `screens` therefore leaves out both the menu before it and the menu after it, which are
    // added here with file 3 as the current file.
    return {"1\n3\n" + keys + "7\n",
            main_menu(1) + RICH_FILE_LIST + main_menu(3) + screens + main_menu(3) + BYE};
}

// Runs `keys` on file 1 as the session starts, without choosing a file.
Session on_first_slot(const std::string& keys, const std::string& screens) {
    // File 1 is current from the start, so nothing is typed before `keys`. As with on_rich_slot(),
    // the keys have to lead back to the main menu before the 7.
    return {keys + "7\n", main_menu(1) + screens + main_menu(1) + BYE};
}

// The save is held as finished bytes, so cases can share one image or bring their own, such as the
// one with a wrong checksum.
struct ScreenCase {
    std::string what;
    Bytes save;
    Session session;
};

// Builds the saves first, then the page texts used by more than one case, and last the table
// itself. Expected texts are spelled out here or come from the test helpers, so a change in a
// page's layout must be repeated in them.
std::vector<ScreenCase> screen_cases() {
    const Bytes rich = rich_save().bytes();
    SaveFixture wrong_checksum = rich_save();
    // Flipping one bit guarantees a byte that differs from the right sum whatever that sum is, so
    // the warning case survives later changes to rich_slot(). A sum of 0x12, for instance, would
    // become 0x92.
    const auto wrong = static_cast<std::uint8_t>(rich_checksum() ^ 0x80);
    // Overrides the checksum byte of file 3 alone. The other bytes stay as in the matching save,
    // so the computed sum is still rich_checksum() and the page must report both numbers.
    wrong_checksum.stored_checksums[2] = wrong;

    // Owned: Mercury and Salamander, Serpent, Cockatrice, Apollo, Pluto and Black Dog.
    const std::string rich_overview = testing::dss_overview("File 3: WYNNOCK",
                                                            "XX"
                                                            " X"
                                                            "  "
                                                            "  "
                                                            " X"
                                                            "X "
                                                            "  "
                                                            "  "
                                                            "  "
                                                            "XX");
    // File 1 has no name, so its heading keeps the space after the colon with nothing behind it.
    // The 20 blanks are ten rows of two marks, action card first and attribute card second.
    const std::string empty_overview = testing::dss_overview("File 1: ", std::string(20, ' '));

    // Labels run 1 to 9 and go on with A and B for ids 10 and 11. Counts are padded to two
    // characters and widen for three, as in [ 9] against [100]. The 77 at id 0 and the 5 at id 12
    // must be absent.
    const std::string rich_armor_list = "\nFile 3: WYNNOCK - Armor\n" + SHORT_RULE +
                                        "\n"
                                        "1. Leather Armor     [ 1]\n"
                                        "2. Bronze Armor      [ 0]\n"
                                        "3. Gold Armor        [ 9]\n"
                                        "4. Chain Mail        [ 0]\n"
                                        "5. Steel Armor       [ 0]\n"
                                        "6. Platinum Armor    [ 0]\n"
                                        "7. Diamond Armor     [42]\n"
                                        "8. Mirror Armor      [ 0]\n"
                                        "9. Needle Armor      [ 0]\n"
                                        "A. Dark Armor        [100]\n"
                                        "B. Shining Armor     [255]\n"
                                        "\n" +
                                        ITEM_PROMPT;
    // This class starts at id 41, so label 1 is id 41, label A is id 41 + 9 = 50 and label E is id
    // 54. The counts set at 41, 50, 51 and 54 show whether the offset from label to id is right.
    const std::string rich_usable_list = "\nFile 3: WYNNOCK - Usable Items\n" + SHORT_RULE +
                                         "\n"
                                         "1. Potion            [ 9]\n"
                                         "2. Meat              [ 0]\n"
                                         "3. Spiced Meat       [ 0]\n"
                                         "4. Potion High       [ 0]\n"
                                         "5. Potion Ex         [ 0]\n"
                                         "6. Antidote          [ 0]\n"
                                         "7. Cure Curse        [ 0]\n"
                                         "8. Mind Restore      [ 0]\n"
                                         "9. Mind High         [ 0]\n"
                                         "A. Mind Ex           [100]\n"
                                         "B. Heart             [12]\n"
                                         "C. Heart High        [ 0]\n"
                                         "D. Heart Ex          [ 0]\n"
                                         "E. Heart Mega        [255]\n"
                                         "\n" +
                                         ITEM_PROMPT;
    // The shortest kind of list, with two entries. It appears twice in the inventory case, once
    // when opened and once more after the item page is closed.
    const std::string empty_paired_list = "\nFile 1:  - Paired Armbands\n" + SHORT_RULE +
                                          "\n"
                                          "1. Double Grips      [ 0]\n"
                                          "2. Star Bracelet     [ 0]\n"
                                          "\n" +
                                          ITEM_PROMPT;
    // The pattern has one character for each relic in stored order, so the blanks between the
    // marks matter as much as the marks.
    const std::string rich_relics = testing::relics_page("File 3: WYNNOCK", "X X    X");
    const std::string empty_relics = testing::relics_page("File 1: ", std::string(8, ' '));
    // An empty position still prints its bonus line, with zeros shown as +0. The same text is
    // expected under the armor and under both arms.
    const std::string nothing_equipped =
        "* Nothing.\n* STR:   +0, DEF:   +0, INT:   +0, LCK:   +0, Rarity: 0\n";
    // Differs from an empty position in the description alone. An id outside the table must give
    // zero bonuses and rarity 0 instead of reading past the table's end.
    const std::string not_in_catalogue =
        "* Not in the catalogue.\n* STR:   +0, DEF:   +0, INT:   +0, LCK:   +0, Rarity: 0\n";

    // Attribute byte 21, action byte 11 and item id 55 are each the first number past their range.
    // Ids 128 and 255 add bytes with the top bit set, which must be shown as positive numbers and
    // must not index the table backwards.
    SaveFixture unknown_equipment;
    SlotRecord odd = fixture::slot_in_use();
    odd.name = fixture::name_of("ODD");
    odd.attribute_card = 21;
    odd.action_card = 11;
    odd.armor = 55;
    odd.arm_1 = 128;
    odd.arm_2 = 255;
    // Stored as file 1 so that the case can use on_first_slot() and needs no file list of its own.
    unknown_equipment.slots[0] = odd;

    // File 1 is not in use in both saves; in the second its bytes hold a whole slot.
    SaveFixture unused_with_bytes = rich_save();
    // Fills file 1 with the same data as file 3 but takes away the in-use mark. The 0xFE in byte 0
    // shows that a nonzero byte there is not enough to make a file count as used.
    unused_with_bytes.slots[0] = rich_slot();
    unused_with_bytes.slots[0]->in_use = false;
    unused_with_bytes.slots[0]->raw[0] = 0xFE;
    // Gives the four page cases that must look alike for a blank file 1 and for an unused one
    // holding data. Sharing the expected text is what proves that the leftover bytes stay hidden.
    // It captures the page strings by reference, so it may be called only inside this function.
    const auto empty_cases = [&](const Bytes& empty, const std::string& which) {
        return std::vector<ScreenCase>{
            {"stats of " + which, empty,
             on_first_slot("2\n\n",
                           "\nFile 1:  - Stats\n" + LONG_RULE +
                               "\n"
                               "Elapsed time: 00:00:00\n"
                               "LV: 0  EXP: 0\n"
                               "HP: 0  MP: 0  Hearts: 0/0  Subweapon: 0\n"
                               "\n"
                               "Base Stats:  STR =    0, DEF =    0, INT =    0, LCK =    0\n"
                               "Equip Stats: STR =    0, DEF =    0, INT =    0, LCK =    0\n"
                               "DSS Stats:   STR =    0, DEF =    0, INT =    0, LCK =    0\n"
                               "???? Stats:  STR =    0, DEF =    0, INT =    0, LCK =    0\n"
                               "\n" +
                               PRESS_ENTER)},
            {"equipment of " + which, empty,
             on_first_slot("3\n\n", "\nFile 1:  - Current Equipment\n" + LONG_RULE +
                                        "\n"
                                        "Action Card    = None\n"
                                        "\"Nothing.\"\n"
                                        "Attribute Card = None\n"
                                        "\"Nothing.\"\n"
                                        "Armor: None\n" +
                                        nothing_equipped + "Arm 1: None\n" + nothing_equipped +
                                        "Arm 2: None\n" + nothing_equipped + "\n" + PRESS_ENTER)},
            {"DSS cards of " + which, empty,
             on_first_slot(
                 "4\n1\n\nk\n\n\n",
                 empty_overview + "\nAction Card - Mercury\n" + LONG_RULE +
                     "\nMercury, the messenger of the gods. Has the potential of strength.\n\n" +
                     PRESS_ENTER + empty_overview + "\nAttribute Card - Black Dog\n" + LONG_RULE +
                     "\n"
                     "The Black Dog is said to consume darkness. Has the power of "
                     "Darkness.\n\n" +
                     PRESS_ENTER + empty_overview)},
            {"inventory of " + which, empty,
             on_first_slot("5\n5\n2\n\n\n9\n\n\n",
                           inventory_menu("File 1: ") + empty_paired_list +
                               "\nItem - Star Bracelet [ 0]\n" + LONG_RULE +
                               "\n"
                               "Description: Its power depends on which arm it is on.\n"
                               "STR:  +25, DEF:  +25, INT:  +25, LCK:  +25, Rarity: 4\n\n" +
                               PRESS_ENTER + empty_paired_list + inventory_menu("File 1: ") +
                               empty_relics + inventory_menu("File 1: "))},
        };
    };

    // The cases written out one by one come first. Apart from the checksum of the empty file,
    // those on file 1 that need two different saves are appended by the loop below the table.
    std::vector<ScreenCase> cases = {
        {"stats of a chosen file", rich,
         on_rich_slot("2\n\n", "\nFile 3: WYNNOCK - Stats\n" + LONG_RULE +
                                   "\n"
                                   "Elapsed time: 03:25:17\n"
                                   "LV: 42  EXP: 123456\n"
                                   "HP: 612  MP: 240  Hearts: 87/150  Subweapon: 3\n"
                                   "\n"
                                   "Base Stats:  STR =   98, DEF =   77, INT =   64, LCK =   31\n"
                                   "Equip Stats: STR =   85, DEF =  575, INT =  -10, LCK = -1000\n"
                                   "DSS Stats:   STR =   20, DEF =    0, INT =    5, LCK =    7\n"
                                   "???? Stats:  STR =    1, DEF =    2, INT =    3, LCK =    4\n"
                                   "\n" +
                                   PRESS_ENTER)},
        {"equipment of a chosen file", rich,
         on_rich_slot(
             "3\n\n",
             "\nFile 3: WYNNOCK - Current Equipment\n" + LONG_RULE +
                 "\n"
                 "Action Card    = Jupiter\n"
                 "\"Jupiter, god of the heavens and the leader of Olympus.\n"
                 " Has the potential of defense.\"\n"
                 "Attribute Card = Salamander\n"
                 "\"A lizard bathed in flames. Embodiment of the fire spirit, Salamander.\n"
                 " Has the power of Fire.\"\n"
                 "Armor: Dark Armor\n"
                 "* Cursed armor.\n"
                 "* STR:  -10, DEF: +550, INT:  -10, LCK:  -10, Rarity: 5\n"
                 "Arm 1: Gauntlet\n"
                 "* Increases attack power while equipped.\n"
                 "* STR:  +15, DEF:   +0, INT:   +0, LCK:   +0, Rarity: 1\n"
                 "Arm 2: Strength Armband\n"
                 "* Strength increases greatly while equipped.\n"
                 "* STR: +100, DEF:  -25, INT:  -25, LCK:  -25, Rarity: 5\n"
                 "\n" +
                 PRESS_ENTER)},
        {"checksum of a chosen file that matches", rich,
         on_rich_slot("6\n\n", testing::checksum_match(rich_checksum()))},
        {"checksum of a chosen file that does not match", wrong_checksum.bytes(),
         on_rich_slot("6\n\n", testing::checksum_warning(rich_checksum(), wrong))},
        {"DSS cards with an owned action card and an unowned attribute card", rich,
         on_rich_slot("4\n6\n\ng\n\n\n",
                      rich_overview + "\nAction Card - Apollo\n" + LONG_RULE +
                          "\n"
                          "Apollo, god of the sun, music, and prophecy.\n"
                          " Has the potential to create explosives.\n\n" +
                          PRESS_ENTER + rich_overview + "\nAttribute Card - Manticore\n" +
                          LONG_RULE +
                          "\n"
                          "The Manticore is said to have a body of a lion and the venemous tail\n"
                          " of a scorpion. Power of Poison.\n\n" +
                          PRESS_ENTER + rich_overview)},
        {"inventory: armor list, an item page and the relics", rich,
         on_rich_slot("5\n1\na\n\n\n9\n\n\n",
                      inventory_menu("File 3: WYNNOCK") + rich_armor_list +
                          "\nItem - Dark Armor [100]\n" + LONG_RULE +
                          "\n"
                          "Description: Cursed armor.\n"
                          "STR:  -10, DEF: +550, INT:  -10, LCK:  -10, Rarity: 5\n\n" +
                          PRESS_ENTER + rich_armor_list + inventory_menu("File 3: WYNNOCK") +
                          rich_relics + inventory_menu("File 3: WYNNOCK"))},
        {"usable items and the page of the last one", rich,
         on_rich_slot("5\n8\ne\n\n\n\n",
                      inventory_menu("File 3: WYNNOCK") + rich_usable_list +
                          "\nItem - Heart Mega [255]\n" + LONG_RULE +
                          "\n"
                          "Description: Gain 100 Hearts.\n"
                          "STR:   +0, DEF:   +0, INT:   +0, LCK:   +0, Rarity: 5\n\n" +
                          PRESS_ENTER + rich_usable_list + inventory_menu("File 3: WYNNOCK"))},
        {"checksum of empty file 1", rich, on_first_slot("6\n\n", testing::checksum_match(0))},
        {"equipment past the catalogue", unknown_equipment.bytes(),
         on_first_slot("3\n\n", "\nFile 1: ODD - Current Equipment\n" + LONG_RULE +
                                    "\n"
                                    "Action Card    = Unknown (11)\n"
                                    "\"Not in the catalogue.\"\n"
                                    "Attribute Card = Unknown (21)\n"
                                    "\"Not in the catalogue.\"\n"
                                    "Armor: Unknown (55)\n" +
                                    not_in_catalogue + "Arm 1: Unknown (128)\n" + not_in_catalogue +
                                    "Arm 2: Unknown (255)\n" + not_in_catalogue + "\n" +
                                    PRESS_ENTER)},
    };
    // Each pair holds its own copy of the save bytes, and the list of pairs lives until the loop
    // ends, so the references taken here stay valid. The label becomes part of the case name and
    // tells the two saves apart in a failure message.
    for (const auto& [save, which] :
         {std::pair{rich, "empty file 1"},
          std::pair{unused_with_bytes.bytes(), "unused file 1 with bytes"}}) {
        const auto more = empty_cases(save, which);
        cases.insert(cases.end(), more.begin(), more.end());
    }
    return cases;
}

// Compares entire sessions, so a missing blank line, an extra prompt or a page shown twice fails
// as surely as a wrong value. The expectations do not stop the loop, and a single run therefore
// reports each case that differs.
TEST(ScreensWhole, EveryPageOnAChosenFileAndOnEmptyFileOne) {
    for (const auto& c : screen_cases()) {
        SCOPED_TRACE(c.what);
        const auto result = testing::run_session(c.save, c.session.input);
        EXPECT_EQ(result.output, c.session.output);
        EXPECT_EQ(result.status, 0);
    }
}

// A save whose file 1 is `slot`; the pages then show it without choosing a file.
Bytes first_slot_save(const SlotRecord& slot) {
    // The other seven slots are left unset, so what a test finds on a page comes from the slot it
    // passed in.
    SaveFixture save;
    save.slots[0] = slot;
    return save.bytes();
}

// Returns the text alone and drops the exit status, which the whole-session tests check. Input may
// end before the 7, in which case the program says goodbye at the prompt it has reached.
std::string output_of(const SlotRecord& slot, const std::string& input) {
    return testing::run_session(first_slot_save(slot), input).output;
}

// The time is split by integer division, which cuts toward zero. Negative times therefore carry
// their sign in whichever part is not zero, and the hours have no upper limit.
TEST(ScreensStats, PlayTimeKeepsTheSignAndDropsPartialSeconds) {
    struct Case {
        std::int32_t frames;
        const char* shown;
    };
    // INT32_MAX is 2147483647 frames; divided by 60 that is 35791394 seconds, or 9942 hours and
    // 194 seconds, hence 9942:03:14. For -60 the result is -1 second with zero hours and minutes.
    // For -1 the division gives 0, so no sign is left.
    const Case cases[] = {
        {0, "00:00:00"},           {59, "00:00:00"},
        {60, "00:00:01"},          {3661 * 60 + 59, "01:01:01"},
        {3600 * 60, "01:00:00"},   {100 * 3600 * 60, "100:00:00"},
        {-60, "00:00:-1"},         // stored FF FF FF C4
        {-3600 * 60, "-1:00:00"},  // minus one hour of frames
        {-1, "00:00:00"},          // minus one frame: less than a second
        {INT32_MAX, "9942:03:14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        SlotRecord slot = fixture::slot_in_use();
        slot.play_time = c.frames;
        // The text before and after the time is part of the match, so stray characters on either
        // side, or a longer number that merely contains the expected one, would fail.
        EXPECT_THAT(output_of(slot, "2\n\n7\n"),
                    HasSubstr(std::string("\nElapsed time: ") + c.shown + "\nLV: 0"));
    }
}

// Covers the signed fields of the stats page in one slot. Read as unsigned, a level of -1 would
// show as 4294967295 and the base STR of -10 as 65526.
TEST(ScreensStats, NumbersWithTheTopBitSetAreNegative) {
    SlotRecord slot = fixture::slot_in_use();
    slot.level = -1;  // stored FF FF FF FF
    slot.experience = INT32_MIN;
    slot.hp = -2;
    slot.mp = -100;
    slot.hearts = -1;
    slot.max_hearts = INT16_MIN;
    slot.subweapon = -3;
    set_stat_value(slot, Stat::STR, StatSource::Base, -10);  // stored F6 FF
    EXPECT_THAT(output_of(slot, "2\n\n7\n"),
                HasSubstr("\nLV: -1  EXP: -2147483648\n"
                          "HP: -2  MP: -100  Hearts: -1/-32768  Subweapon: -3\n"
                          "\nBase Stats:  STR =  -10, DEF =    0,"));
}

// The column is four characters wide and the sign counts as one of them: -10 gets one blank, 9999
// none. Wider values such as -1000 and -32768 are printed in full and never cut.
TEST(ScreensStats, StatValuesAreRightAlignedWithTheSignInTheWidth) {
    struct Case {
        std::int16_t value;
        const char* shown;
    };
    const Case cases[] = {
        {0, "   0"},    {-1, "  -1"},     {-10, " -10"},      {-1000, "-1000"},
        {9999, "9999"}, {32767, "32767"}, {-32768, "-32768"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SlotRecord slot = fixture::slot_in_use();
        set_stat_value(slot, Stat::INT, StatSource::DSS, c.value);
        // The labels on both sides of the value pin down the padding exactly. A search for the
        // number alone would also accept too many blanks.
        EXPECT_THAT(output_of(slot, "2\n\n7\n"),
                    HasSubstr(std::string("\nDSS Stats:   STR =    0, DEF =    0, INT = ") +
                              c.shown + ", LCK =    0\n???? Stats:"));
    }
}

// The action card byte counts action cards from 1: a byte past 10 is unknown, even where adding 10
// in eight bits would wrap round into the table (246 to "None", 250 to an attribute card).
TEST(ScreensEquipment, CardsByStoredNumberWithEveryByteOutsideTheTableUnknown) {
    // One case sets both card bytes at once. The two do not influence each other, so each row
    // tests a pair of values in a single session.
    struct Case {
        std::uint8_t attribute_byte;
        std::uint8_t action_byte;
        const char* attribute_name;
        const char* attribute_description;
        const char* action_name;
        const char* action_description;
    };
    const char* const unknown = "Not in the catalogue.";
    // The attribute byte indexes the whole table of 20 cards, so 11 and 20 give the action cards
    // Mercury and Pluto. The action byte is good from 1 to 10. With 10 added, 245 becomes 255
    // without wrapping and 255 wraps to 9, yet both must stay unknown.
    const Case cases[] = {
        {1, 1, "Salamander",
         "A lizard bathed in flames. Embodiment of the fire spirit, Salamander.\n"
         " Has the power "
         "of Fire.",
         "Mercury", "Mercury, the messenger of the gods. Has the potential of strength."},
        {10, 10, "Black Dog",
         "The Black Dog is said to consume darkness. Has the power of Darkness.", "Pluto",
         "Pluto, god of the underworld. Has the potential of special."},
        {11, 246, "Mercury", "Mercury, the messenger of the gods. Has the potential of strength.",
         "Unknown (246)", unknown},
        {20, 255, "Pluto", "Pluto, god of the underworld. Has the potential of special.",
         "Unknown (255)", unknown},
        {0, 250, "None", "Nothing.", "Unknown (250)", unknown},
        {21, 11, "Unknown (21)", unknown, "Unknown (11)", unknown},
        {255, 245, "Unknown (255)", unknown, "Unknown (245)", unknown},
        {128, 128, "Unknown (128)", unknown, "Unknown (128)", unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.attribute_byte) + " / " + std::to_string(c.action_byte));
        SlotRecord slot = fixture::slot_in_use();
        slot.attribute_card = c.attribute_byte;
        slot.action_card = c.action_byte;
        // The match runs from the heading to the armor line without a gap. It therefore also
        // checks that the action card comes first, although the slot is filled attribute card
        // first, and that nothing follows the closing quotes.
        EXPECT_THAT(output_of(slot, "3\n\n7\n"),
                    HasSubstr(std::string(" - Current Equipment\n") + LONG_RULE +
                              "\nAction Card    = " + c.action_name + "\n\"" +
                              c.action_description + "\"\nAttribute Card = " + c.attribute_name +
                              "\n\"" + c.attribute_description + "\"\nArmor: None\n"));
    }
}

// Crosses every listed id with the three equipment positions, 6 * 3 = 18 sessions. The page does
// not check whether an item belongs in a position: Heart Mega, a usable item, is shown even as
// armor.
TEST(ScreensEquipment, ItemBonusesInEveryPosition) {
    struct Case {
        std::uint8_t id;
        const char* block;  // name, description and bonus lines
    };
    // The ids mix signs and widths in the bonus line. Id 29 has different values for INT and LCK,
    // so swapped columns would show, id 40 is negative throughout, and ids 54 and 55 stand on
    // either side of the catalogue's end.
    const Case cases[] = {
        {0, "None\n* Nothing.\n* STR:   +0, DEF:   +0, INT:   +0, LCK:   +0, Rarity: 0\n"},
        {10,
         "Dark Armor\n* Cursed armor.\n* STR:  -10, DEF: +550, INT:  -10, LCK:  -10, Rarity: 5\n"},
        {29,
         "Cursed Ring\n"
         "* Luck decreases greatly while equipped.\n"
         "* STR:  +30, DEF:  +30, INT:   +0, LCK: -100, Rarity: 3\n"},
        {40,
         "Bear Ring\n"
         "* Ring with the curse of the bear.\n"
         "* STR: -100, DEF: -100, INT: -100, LCK: -100, Rarity: 5\n"},
        {54,
         "Heart Mega\n"
         "* Gain 100 Hearts.\n"
         "* STR:   +0, DEF:   +0, INT:   +0, LCK:   +0, Rarity: "
         "5\n"},
        {55,
         "Unknown (55)\n"
         "* Not in the catalogue.\n"
         "* STR:   +0, DEF:   +0, INT:   +0, LCK:   +0, Rarity: 0\n"},
    };
    // A member pointer lets one loop body write to three different fields, and the label says
    // under which heading the result must appear.
    struct Position {
        const char* label;
        std::uint8_t SlotRecord::*field;
    };
    const Position positions[] = {{"Armor: ", &SlotRecord::armor},
                                  {"Arm 1: ", &SlotRecord::arm_1},
                                  {"Arm 2: ", &SlotRecord::arm_2}};
    for (const auto& c : cases) {
        for (const auto& position : positions) {
            SCOPED_TRACE(std::string(position.label) + std::to_string(c.id));
            SlotRecord slot = fixture::slot_in_use();
            slot.*position.field = c.id;
            // The leading line break and the position's label tie the block to the field that was
            // set. Without them, a page that mixed up the two arms would still pass.
            EXPECT_THAT(output_of(slot, "3\n\n7\n"),
                        HasSubstr(std::string("\n") + position.label + c.block));
        }
    }
}

// A count is formatted in two places, the list line and the heading of the item page, and both
// must pad to two characters and widen to three.
TEST(ScreensInventory, CountsInTheListAndOnTheItemPage) {
    struct Case {
        std::uint8_t count;
        const char* shown;
    };
    const Case cases[] = {{0, " 0"}, {9, " 9"}, {10, "10"}, {100, "100"}, {255, "255"}};
    for (const auto& c : cases) {
        // The count is a byte-sized type that would be streamed as a character; the cast makes the
        // trace show a number.
        SCOPED_TRACE(static_cast<int>(c.count));
        SlotRecord slot = fixture::slot_in_use();
        slot.item_counts[41] = c.count;  // Potion, the first usable item
        // The keys open the inventory, usable items and item 1, then close the item page, the list
        // and the inventory menu with one empty line each, and quit with 7.
        const auto output = output_of(slot, "5\n8\n1\n\n\n\n7\n");
        // The line for Meat is included to show that the count stays with its own id and does not
        // spill over to the next.
        EXPECT_THAT(output, HasSubstr(std::string("\n1. Potion            [") + c.shown +
                                      "]\n2. Meat              [ 0]\n"));
        EXPECT_THAT(output, HasSubstr(std::string("\nItem - Potion [") + c.shown + "]\n"));
    }
}

// A stored byte becomes a character by adding 0x40 modulo 256, so 1 is 'A' and 0xE0 is a space.
// The shown name replaces control characters with question marks and writes codes from 0xA0 up as
// two bytes of UTF-8.
TEST(ScreensHeadings, NameShowsControlCharactersAsQuestionMarks) {
    using Name = std::array<std::uint8_t, NAME_LENGTH>;
    struct Case {
        const char* what;
        Name stored;
        std::string shown;
    };
    // A name ends at a stored 0 as well as at a byte that decodes to 0: 0xC0 + 0x40 = 0x100, which
    // is 0 in eight bits. Shorter lists are filled with zeros by the array, so they end by
    // themselves; the eight-letter name has no terminator and must stop at the field's length.
    const std::vector<Case> cases = {
        {"letters up to a zero", {1, 2, 3, 0, 5, 6, 7, 8}, "ABC"},
        {"eight letters", {1, 2, 3, 4, 5, 6, 7, 8}, "ABCDEFGH"},
        {"0xC0 decodes to zero and ends the name", {1, 0xC0, 2}, "A"},
        {"codes 0x01 and 0x1F", {0xC1, 1, 0xDF}, "?A?"},
        {"space and tilde stay", {0xE0, 0x3E, 0x3D}, " ~}"},
        {"code 0x7F", {0x3F, 2}, "?B"},
        {"codes 0x80 and 0x9F", {0x40, 0x5F, 3}, "??C"},
        {"codes 0xA0 and 0xFF as UTF-8", {0x60, 0xBF}, "\xC2\xA0\xC3\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SlotRecord slot = fixture::slot_in_use();
        // Writes the stored codes directly, since several of them have no counterpart as ordinary
        // text.
        fixture::set_stored_name(slot, c.stored);
        EXPECT_THAT(output_of(slot, "2\n\n7\n"), HasSubstr("\nFile 1: " + c.shown + " - Stats\n"));
    }
}

// One session walks through six pages, so a heading that printed the raw name would be caught
// wherever it is. The name has a control code below 0x20 and one above 0x7F, because the two
// ranges could be handled apart.
TEST(ScreensHeadings, EveryHeadingShowsTheCleanedName) {
    SlotRecord slot = fixture::slot_in_use();
    fixture::set_stored_name(slot, {0xC9, 1, 0x40, 2});  // 0x09, 'A', 0x80, 'B'
    // The empty lines matter: they close the stats and equipment pages, leave the card screen and
    // the armor list, close the relics page and leave the inventory menu. One too few would send
    // the next key to the wrong screen.
    const auto output = output_of(slot, "2\n\n3\n\n4\n\n5\n1\n\n9\n\n\n7\n");
    for (const char* title :
         {"Stats", "Current Equipment", "Owned DSS Cards", "Inventory", "Armor", "Relics"}) {
        EXPECT_THAT(output, HasSubstr(std::string("\nFile 1: ?A?B - ") + title + "\n"));
    }
}

// Checks the mapping from key to card in both letter cases, then the characters just outside the
// accepted ranges, which must lead back to the main menu without a message.
TEST(ScreensDss, KeysOpenTheCardOfTheirLabelOrLeave) {
    const char* const action_cards[] = {"Mercury", "Venus",   "Jupiter", "Mars",   "Diana",
                                        "Apollo",  "Neptune", "Saturn",  "Uranus", "Pluto"};
    const char* const attribute_cards[] = {"Salamander", "Serpent",   "Mandragora", "Golem",
                                           "Cockatrice", "Manticore", "Griffin",    "Thunderbird",
                                           "Unicorn",    "Black Dog"};
    struct Case {
        std::string line;
        std::string heading;  // empty: the screen is left without a message
    };
    std::vector<Case> cases;
    // Position i in each string is the key for card i of the array with the same prefix. Action
    // cards take 1 to 9 and A, and the attribute cards go on from B, so the letters are not split
    // evenly between the two kinds.
    const std::string action_keys = "123456789A";
    const std::string attribute_keys = "BCDEFGHIJK";
    for (std::size_t i = 0; i < 10; ++i) {
        const std::string action = std::string("\nAction Card - ") + action_cards[i] + "\n";
        const std::string attribute =
            std::string("\nAttribute Card - ") + attribute_cards[i] + "\n";
        cases.push_back({std::string(1, action_keys[i]), action});
        cases.push_back({std::string(1, attribute_keys[i]), attribute});
        // Shifts the capital to its small letter, 'B' to 'b' for example. The sum is an int, so it
        // is cast back to a character before it goes into the string.
        cases.push_back(
            {std::string(1, static_cast<char>(attribute_keys[i] - 'A' + 'a')), attribute});
    }
    cases.push_back({"a", "\nAction Card - Pluto\n"});
    cases.push_back({"k1", "\nAction Card - Mercury\n"});  // the last character counts
    // Holds the neighbours of the valid ranges: 0 below 1, L above K, and @, [, ` and { around the
    // two alphabets. '!' is 'A' minus 0x20, which a careless change of case could produce, and
    // 0xE1 is 'a' with the top bit set.
    for (const char* leave :
         {"", "0", "L", "l", "Z", "z", ".", "!", " ", "@", "[", "`", "{", "\xE1"}) {
        cases.push_back({leave, ""});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE("line \"" + c.line + "\"");
        // The input stops after the tested line, and the text up to the first card prompt is cut
        // off. What remains is exactly the reaction to that line.
        const auto rest = testing::after_first(
            testing::run_session(SaveFixture{}.bytes(), "4\n" + c.line + "\n").output, DSS_PROMPT);
        if (c.heading.empty()) {
            // Leaving shows the main menu once, and the end of input there brings the farewell. An
            // error message or a repeated card screen would make the texts differ.
            EXPECT_EQ(rest, main_menu(1) + BYE);
        } else {
            const auto page_start = c.heading + LONG_RULE + "\n";
            // Compares the start alone, since the card's description and the prompt follow. If the
            // output is shorter, substr() returns what there is and the comparison fails cleanly.
            EXPECT_EQ(rest.substr(0, page_start.size()), page_start);
        }
    }
}

// A label is a position within the class, and the accepted range ends with the class. In the armor
// list B is the last label, so C leaves the list even though id 12 exists and belongs to another
// class.
TEST(ScreensInventory, ItemListKeysMapToIdsOrLeave) {
    struct Case {
        const char* class_key;
        const char* line;
        const char* item;  // empty: the list is left without a message
    };
    // ':' is '0' + 10, so plain digit arithmetic would take it for the tenth entry, Dark Armor or
    // Mind Ex. '@' is 'A' - 1 and would land on the ninth. "xd" shows that the last character
    // decides: D is entry 13, Heart Ex.
    const Case cases[] = {
        {"1", "1", "Leather Armor"},
        {"1", "9", "Needle Armor"},
        {"1", ":", ""},  // the character after '9' is no digit
        {"1", "@", ""},  // the character before 'A' is no letter
        {"1", "a", "Dark Armor"},
        {"1", "b", "Shining Armor"},
        {"1", "B", "Shining Armor"},
        {"1", "C", ""},
        {"1", "c", ""},
        {"1", "0", ""},
        {"1", "", ""},
        {"1", "Z", ""},
        {"1", "[", ""},
        {"1", ".", ""},
        {"4", "9", "Miracle Armband"},
        {"4", "A", ""},
        {"5", "1", "Double Grips"},
        {"5", "2", "Star Bracelet"},
        {"5", "3", ""},
        {"7", "2", "Bear Ring"},
        {"7", "3", ""},
        {"8", "9", "Mind High"},
        {"8", ":", ""},
        {"8", "@", ""},
        {"8", "A", "Mind Ex"},
        {"8", "e", "Heart Mega"},
        {"8", "F", ""},
        {"8", "xd", "Heart Ex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("class ") + c.class_key + ", line \"" + c.line + "\"");
        const auto output =
            testing::run_session(SaveFixture{}.bytes(),
                                 std::string("5\n") + c.class_key + "\n" + c.line + "\n")
                .output;
        const auto rest = testing::after_first(output, ITEM_PROMPT);
        if (*c.item == '\0') {
            // Leaving a list goes back one level, to the inventory menu, and not to the main menu.
            EXPECT_EQ(rest, inventory_menu("File 1: ") + BYE);
        } else {
            // The save is blank, so the heading shows a count of 0, padded to two characters.
            const auto page_start = std::string("\nItem - ") + c.item + " [ 0]\n" + LONG_RULE;
            EXPECT_EQ(rest.substr(0, page_start.size()), page_start);
        }
    }
}

// "0" is no label in any list, the classes that start past id 1 included: it leaves the list.
TEST(ScreensInventory, KeyZeroLeavesEveryClassList) {
    // The view over the literal excludes its terminating zero, so the loop runs for the eight
    // class keys alone. If 0 were taken as an offset, usable items, starting at id 41, would open
    // id 40, the Bear Ring.
    for (const char class_key : std::string_view("12345678")) {
        SCOPED_TRACE(std::string("class ") + class_key);
        const auto output =
            testing::run_session(SaveFixture{}.bytes(), std::string("5\n") + class_key + "\n0\n")
                .output;
        EXPECT_EQ(testing::after_first(output, ITEM_PROMPT), inventory_menu("File 1: ") + BYE);
    }
}

// The first and last lines together fix both ends of a class, so a list that starts late or runs
// on into its neighbour is noticed without writing out its full content.
TEST(ScreensInventory, ClassMenuKeysOpenTheirListOrGoBack) {
    struct Case {
        const char* line;
        const char* title;       // empty: back to the main menu without a message
        const char* first_line;  // start of the first line under the rule
        const char* last_line;   // start of the last listed line
    };
    // "19" opens the relics because the last character counts. The relics page is not an item list
    // and has no item prompt to cut at, so its last line is left empty and is not checked.
    const Case cases[] = {
        {"1", "Armor", "1. Leather Armor ", "B. Shining Armor "},
        {"2", "Robes", "1. Cotton Robe ", "5. Sage Robe "},
        {"3", "Clothes", "1. Cotton Clothes ", "6. Soldier Fatigues "},
        {"4", "Armbands", "1. Strength Armband ", "9. Miracle Armband "},
        {"5", "Paired Armbands", "1. Double Grips ", "2. Star Bracelet "},
        {"6", "Rings", "1. Strength Ring ", "5. Cursed Ring "},
        {"7", "Odd Rings", "1. Toy Ring ", "2. Bear Ring "},
        {"8", "Usable Items", "1. Potion ", "E. Heart Mega "},
        {"19", "Relics", "1. Dash Boots ", ""},
        {"0", "", "", ""},
        {"", "", "", ""},
        {"A", "", "", ""},
        {"-", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        const auto rest = testing::after_first(
            testing::run_session(SaveFixture{}.bytes(), std::string("5\n") + c.line + "\n").output,
            INVENTORY_PROMPT);
        if (*c.title == '\0') {
            EXPECT_EQ(rest, main_menu(1) + BYE);
            continue;
        }
        // The relics page is drawn with the long rule and the class lists with the short one. The
        // comparison is made on a string because comparing the two pointers would not compare the
        // text.
        const std::string rule = std::string(c.title) == "Relics" ? LONG_RULE : SHORT_RULE;
        const auto page_start =
            std::string("\nFile 1:  - ") + c.title + "\n" + rule + "\n" + c.first_line;
        EXPECT_EQ(rest.substr(0, page_start.size()), page_start);
        if (*c.last_line != '\0') {
            // Cuts the output before the blank line and the prompt, so the text after the last
            // line break is the last listed entry. Without this cut it would be the prompt.
            const auto list = rest.substr(0, rest.find("\n\n" + ITEM_PROMPT));
            const auto last = list.substr(list.rfind('\n') + 1);
            EXPECT_EQ(last.substr(0, std::string(c.last_line).size()), c.last_line);
        }
    }
}

// A file that owns a single card shows a single mark, beside that card's name, for every card.
TEST(ScreensDss, EachOwnedCardIsMarkedBesideItsOwnName) {
    // Rows count from 1 and the array from 0. The 20 marks below have room for rows 1 to 20, so a
    // larger CARDS_OWNED_COUNT would need a longer string.
    for (std::size_t row = 1; row <= CARDS_OWNED_COUNT; ++row) {
        SCOPED_TRACE("card row " + std::to_string(row));
        SlotRecord slot = fixture::slot_in_use();
        slot.cards_owned[row - 1] = 1;
        // The overview lists action cards (rows 11..20) on the left, attribute cards on the right.
        std::string marks(2 * 10, ' ');
        // Even places are the left column and odd places the right. Row 11 goes to place 0, row 1
        // to place 1, row 20 to place 18 and row 10 to place 19, so each row has a place of its
        // own.
        marks[row > 10 ? 2 * (row - 11) : 2 * (row - 1) + 1] = 'X';
        // The input ends at the card prompt, so the farewell follows the overview directly.
        // Comparing the full page also proves that the other 19 names carry no mark.
        EXPECT_EQ(testing::after_first(output_of(slot, "4\n"), main_menu(1)),
                  testing::dss_overview("File 1: ", marks) + BYE);
    }
}

using testing::file_text;

// Every card page, every item page of every class and the relics page of the demo's file 1,
// checked in as one transcript: it holds the catalogue's texts as the player reads them.
TEST(ScreensGolden, EveryPageOfTheDemoFileOne) {
    // The macro has to expand to a string literal, since it is joined with the path behind it when
    // compiled. The test then finds its files from any working directory.
    const std::filesystem::path golden = GRIMSPIRE_SOURCE_DIR "/tests/screens/golden";
    // The keys are read from a file next to the expected text. Adding or moving a page means
    // changing both files, or the transcripts drift apart from that point on.
    const auto result = testing::run_session(fixture::demo_save().bytes(),
                                             file_text(golden / "every_page_of_file_1.input"));
    EXPECT_EQ(result.status, 0);
    // A session that goes well must leave the error text empty.
    EXPECT_EQ(result.error, "");
    // Compares inside EXPECT_TRUE so that a failure prints the short hint and not two complete
    // transcripts, which EXPECT_EQ would write out.
    EXPECT_TRUE(result.output == file_text(golden / "every_page_of_file_1.expected"))
        << "the transcript differs; to see where, run the input through the program and diff";
}

}  // namespace
}  // namespace grimspire
