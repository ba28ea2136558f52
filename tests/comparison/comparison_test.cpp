// The comparison of two saves: a table of pairs made with the encoder, each with its whole text,
// JSON and status; the demo save against itself played on, as golden files; and on random pairs,
// every differing byte accounted for exactly once and every change as the dump shows the field.
#include "comparison/comparison.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "program/program.hpp"
#include "support/file_text.hpp"

namespace grimspire {
namespace {

using fixture::Bytes;
using fixture::SaveFixture;
using Json = nlohmann::ordered_json;  // keeps the order of keys, so comparisons check it too

// What one comparison gave: the text of each of its two outputs, and its status, which the rows
// below expect to be 0 when nothing differs and 1 when something does.
struct Compared {
    std::string output;
    std::string error;
    int status;
};

// Runs the whole comparison on saves held in memory, so the tests need no files on disk. `json`
// chooses between the document and the text, and `files`, when given, narrows the comparison to
// one file of each save, counted from 0. A null `new_bytes` compares the old save with itself.
Compared compared(const Bytes& old_bytes, const Bytes* new_bytes, bool json,
                  std::optional<FilePair> files = std::nullopt) {
    MemorySaveFile old_file(old_bytes);
    // With no new bytes this wraps the old ones just so that it can be built; the call below then
    // passes `old_file` on both sides and leaves this one alone.
    MemorySaveFile new_file(new_bytes != nullptr ? *new_bytes : old_bytes);
    StringOutput output;
    StringOutput error;
    // Without new bytes, one save on both sides, as a path given twice.
    const int status = run_comparison(old_file, new_bytes != nullptr ? new_file : old_file,
                                      {json, files}, output, error);
    // The texts are copied into the result, because both outputs end with this function.
    return {output.text(), error.text(), status};
}

using testing::file_text;

// File 1 in use, with one of each kind of field set, and seven empty files. Its checksum is 222:
// 0xFF, the name 13 9 18 1, the play time's bytes C0 44 19, 41, 97, 10 and three ones.
SaveFixture small_save() {
    // The sum is kept in eight bits: 255 + 41 for the name + 285 for the time + 41 + 97 + 10 + 1 +
    // 3 + 1 = 734, and 734 - 512 = 222. Changing a value here moves the expected checksums of the
    // rows built on this save.
    SlotRecord slot = fixture::slot_in_use();
    slot.name = fixture::name_of("MIRA");
    // 60 frames to a second: 27600 seconds are 1656000 frames, or 0x1944C0, whose three bytes add
    // 192 + 68 + 25 = 285 to the checksum.
    slot.play_time = 60 * (3600 * 7 + 60 * 40);  // 07:40:00
    slot.level = 41;
    set_stat_value(slot, Stat::STR, StatSource::Base, 97);
    slot.armor = 10;           // Dark Armor
    slot.cards_owned[0] = 1;   // Salamander
    slot.item_counts[41] = 3;  // Potion
    slot.relics_owned[0] = 1;  // Dash Boots
    SaveFixture save;
    save.slots[0] = slot;
    return save;
}

// Takes the save by value, so `change` works on a copy: a row can edit `base` freely while its old
// side, and the rows after it, still see it as it was.
template <typename Change>
SaveFixture changed(SaveFixture save, Change change) {
    change(save);
    return save;
}

// Gives the record itself and not a copy, so that a row's assignments land in the save being
// changed. The first slot must be filled, as it is in a save made from small_save().
SlotRecord& file_1(SaveFixture& save) {
    return *save.slots[0];
}

// A checksum object of the JSON document, matching.
std::string sum(int value) {
    // One number serves as both the stored and the calculated sum, so this cannot express a
    // mismatch; the row that changes the stored checksum alone writes its new side out by hand.
    const std::string text = std::to_string(value);
    return R"({"stored":)" + text + R"(,"calculated":)" + text + R"(,"matches":true})";
}

// The last change of a file whose bytes no longer add up to the same sum. The key order matters,
// since the parsed documents are compared with their order kept.
std::string checksum_change(int before, int after) {
    return R"({"field":"checksum","label":"Checksum","old":)" + sum(before) + R"(,"new":)" +
           sum(after) + "}";
}

// The document of one changed pair of files, headed `label`, the same number on both sides
// unless given.
std::string one_file(const std::string& changes, const std::string& bytes = "",
                     const std::string& label = "File 1: MIRA", int old_file = 1,
                     int new_file = 0) {
    // Files are numbered from 1 in the document, which leaves 0 free to mean "the same as the old
    // one". "same" is false and "header" empty in what this builds, so rows about header bytes or
    // equal saves spell out their own document.
    return R"({"same":false,"header":[],"files":[{"old_file":)" + std::to_string(old_file) +
           R"(,"new_file":)" + std::to_string(new_file == 0 ? old_file : new_file) +
           R"(,"label":")" + label + R"(","changes":[)" + changes + R"(],"bytes":[)" + bytes +
           "]}]}";
}

// One run of other bytes. The three offsets are passed separately, so a row states where the bytes
// lie in each save instead of calculating it: byte 5 of file 1 is at 16 + 5 = 21, and byte 100 of
// file 2 at 992 + 100 = 1092. The bytes are lower-case hex, two digits each, with no spaces.
std::string raw_bytes(int slot_offset, int old_offset, int new_offset, const std::string& before,
                      const std::string& after) {
    return R"({"slot_offset":)" + std::to_string(slot_offset) + R"(,"old_offset":)" +
           std::to_string(old_offset) + R"(,"new_offset":)" + std::to_string(new_offset) +
           R"(,"old":")" + before + R"(","new":")" + after + R"("})";
}

// Each row gives two saves and the exact text, document and status they must produce. Most are
// small_save() with one edit, so an expected checksum can be worked out by adding the edit to 222
// and keeping eight bits: armor 10 -> 200 gives 222 + 190 = 412, and 412 - 256 = 156.
TEST(ComparisonTest, EachPairShowsItsChangesAndOtherBytesWithItsStatus) {
    // Shared by the rows as their starting point; changed() copies it, so the order of the rows
    // does not matter.
    const SaveFixture base = small_save();
    const std::string level_up = "File 1: MIRA\n  Level: 41 -> 42\n";
    struct Row {
        const char* what;
        SaveFixture old_save;
        SaveFixture new_save;
        std::string text;
        std::string json;
        int status;
        // Left out, the headers and the files of equal number are compared; given, just this pair,
        // counted from 0, so that {0, 1} reads "File 1 -> file 2".
        std::optional<FilePair> files = std::nullopt;
        bool one_save = false;  // the old save on both sides, as one path given twice
    };
    const Row rows[] = {
        {"identical saves", base, base, "Nothing differs.\n",
         R"({"same":true,"header":[],"files":[]})", 0},
        {"a number", base, changed(base, [](SaveFixture& s) { file_1(s).level = 42; }),
         level_up + "  Checksum: stored 222 -> 223, calculated 222 -> 223, matches\n",
         one_file(R"({"field":"level","label":"Level","old":41,"new":42},)" +
                  checksum_change(222, 223)),
         1},
        {"the name", base,
         changed(base, [](SaveFixture& s) { file_1(s).name = fixture::name_of("MARA"); }),
         "File 1: MIRA\n  Name: MIRA -> MARA\n"
         "  Checksum: stored 222 -> 214, calculated 222 -> 214, matches\n",
         one_file(R"({"field":"name","label":"Name","old":"MIRA","new":"MARA"},)" +
                  checksum_change(222, 214)),
         1},
        {"the play time", base,
         changed(base, [](SaveFixture& s) { file_1(s).play_time = 1685820; }),
         "File 1: MIRA\n  Elapsed time: 07:40:00 -> 07:48:17\n"
         "  Checksum: stored 222 -> 207, calculated 222 -> 207, matches\n",
         one_file(
             R"({"field":"play_time","label":"Elapsed time","old":{"frames":1656000,"text":"07:40:00"},)"
             R"("new":{"frames":1685820,"text":"07:48:17"}},)" +
             checksum_change(222, 207)),
         1},
        {"two stats, in the dump's order", base,
         changed(base,
                 [](SaveFixture& s) {
                     // DEF is set before STR on purpose of the row's title: the expected list
                     // still has STR Base first, which shows that the order comes from the dump
                     // and not from the edits. The sum grows by 5 + 1, from 222 to 228.
                     set_stat_value(file_1(s), Stat::DEF, StatSource::DSS, 5);
                     set_stat_value(file_1(s), Stat::STR, StatSource::Base, 98);
                 }),
         "File 1: MIRA\n  STR Base: 97 -> 98\n  DEF DSS: 0 -> 5\n"
         "  Checksum: stored 222 -> 228, calculated 222 -> 228, matches\n",
         one_file(R"({"field":"stats.base.STR","label":"STR Base","old":97,"new":98},)"
                  R"({"field":"stats.dss.DEF","label":"DEF DSS","old":0,"new":5},)" +
                  checksum_change(222, 228)),
         1},
        {"an equipped item", base, changed(base, [](SaveFixture& s) { file_1(s).armor = 200; }),
         "File 1: MIRA\n  Armor: Dark Armor -> Unknown (200)\n"
         "  Checksum: stored 222 -> 156, calculated 222 -> 156, matches\n",
         one_file(
             R"({"field":"equipment.armor","label":"Armor","old":{"stored":10,"name":"Dark Armor"},)"
             R"j("new":{"stored":200,"name":"Unknown (200)"}},)j" +
             checksum_change(222, 156)),
         1},
        {"a card gained and one lost, the sum unchanged", base,
         changed(base,
                 [](SaveFixture& s) {
                     // One byte goes from 1 to 0 and the next from 0 to 1, so the sum stays 222
                     // and no checksum change is expected.
                     file_1(s).cards_owned[0] = 0;
                     file_1(s).cards_owned[1] = 1;
                 }),
         "File 1: MIRA\n  DSS cards: + Serpent, - Salamander\n",
         one_file(
             R"({"field":"dss_cards","label":"DSS cards","gained":["Serpent"],"lost":["Salamander"]})"),
         1},
        {"two item counts", base,
         changed(base,
                 [](SaveFixture& s) {
                     // One Potion less and one Heart more cancel out in the sum, so the items are
                     // the one change expected. Both belong to a single "Items" change, in the
                     // order of their ids.
                     file_1(s).item_counts[41] = 2;
                     file_1(s).item_counts[51] = 1;
                 }),
         "File 1: MIRA\n  Items: Potion 3 -> 2, Heart 0 -> 1\n",
         one_file(R"({"field":"items","label":"Items","changed":[)"
                  R"({"id":41,"name":"Potion","class":"Usable Items","old":3,"new":2},)"
                  R"({"id":51,"name":"Heart","class":"Usable Items","old":0,"new":1}]})"),
         1},
        {"a relic gained and one lost", base,
         changed(base,
                 [](SaveFixture& s) {
                     // Again a 1 moves from one byte to the next, and the sum stays as it was.
                     file_1(s).relics_owned[0] = 0;
                     file_1(s).relics_owned[1] = 1;
                 }),
         "File 1: MIRA\n  Relics: + Double Jump, - Dash Boots\n",
         one_file(
             R"({"field":"relics","label":"Relics","gained":["Double Jump"],"lost":["Dash Boots"]})"),
         1},
        {"the stored checksum alone", base,
         changed(base, [](SaveFixture& s) { s.stored_checksums[0] = 7; }),
         "File 1: MIRA\n  Checksum: stored 222 -> 7, calculated 222 -> 222, "
         "matches -> does not match\n",
         one_file(R"({"field":"checksum","label":"Checksum","old":)" + sum(222) +
                  R"(,"new":{"stored":7,"calculated":222,"matches":false}})"),
         1},
        {"a card byte 1 -> 2 and the bytes before it, one run across the fields", base,
         changed(base,
                 [](SaveFixture& s) {
                     // A card byte of 2 still counts as owned, so the list of cards shows no
                     // change, yet the byte differs and has to appear somewhere. It is byte 780 of
                     // the slot, right after the two set below, and the three form one run from
                     // 778. The sum becomes 222 + 1 + 255 + 255 = 733, and 733 - 512 = 221.
                     file_1(s).cards_owned[0] = 2;
                     file_1(s).raw[778] = 0xFF;
                     file_1(s).raw[779] = 0xFF;
                 }),
         "File 1: MIRA\n  Checksum: stored 222 -> 221, calculated 222 -> 221, matches\n"
         "  Other bytes: at 0x30a-0x30c in the file (0x31a-0x31c in the save):\n"
         "    0x30a: 00 00 01 -> ff ff 02\n",
         one_file(checksum_change(222, 221), raw_bytes(778, 794, 794, "000001", "ffff02")), 1},
        {"the count of item id 0, which is no item", base,
         changed(base, [](SaveFixture& s) { file_1(s).item_counts[0] = 4; }),
         "File 1: MIRA\n  Checksum: stored 222 -> 226, calculated 222 -> 226, matches\n"
         "  Other bytes: at 0x384 in the file (0x394 in the save): 00 -> 04\n",
         one_file(checksum_change(222, 226), raw_bytes(900, 916, 916, "00", "04")), 1},
        {"name bytes after the terminator, which is 0xC0 now", base,
         changed(base,
                 [](SaveFixture& s) {
                     // The first four letters are the same and 0xC0 ends the name as 0 did, so it
                     // still reads MIRA and no name change is listed. Bytes 5 and 6 of the slot
                     // are then left for the other bytes, and the sum is 222 + 192 + 7 = 421, less
                     // 256: 165.
                     fixture::set_stored_name(file_1(s), {13, 9, 18, 1, 0xC0, 7, 0, 0});
                 }),
         "File 1: MIRA\n  Checksum: stored 222 -> 165, calculated 222 -> 165, matches\n"
         "  Other bytes: at 0x05-0x06 in the file (0x15-0x16 in the save): 00 00 -> c0 07\n",
         one_file(checksum_change(222, 165), raw_bytes(5, 21, 21, "0000", "c007")), 1},
        {"a file started", base,
         changed(base,
                 [](SaveFixture& s) {
                     // A slot in use on one side only is reported by its mark and its name. The
                     // new file's checksum and its other bytes are not listed, since the heading
                     // already says that the whole file is new.
                     s.slots[2] = fixture::slot_in_use();
                     s.slots[2]->name = fixture::name_of("WREN");
                 }),
         "File 3: no file -> WREN\n",
         one_file(R"({"field":"in_use","label":null,"old":false,"new":true},)"
                  R"({"field":"name","label":null,"old":null,"new":"WREN"})",
                  "", "File 3: no file -> WREN", 3),
         1},
        {"a file erased", base, SaveFixture{}, "File 1: MIRA -> no file\n",
         one_file(R"({"field":"in_use","label":null,"old":true,"new":false},)"
                  R"({"field":"name","label":null,"old":"MIRA","new":null})",
                  "", "File 1: MIRA -> no file"),
         1},
        {"bytes of a file not in use", base,
         changed(base,
                 [](SaveFixture& s) {
                     // A record left at its defaults is a file not in use, so its bytes have no
                     // fields to be shown as and can appear only as raw bytes.
                     SlotRecord unused;
                     for (std::size_t i = 0; i < 4; ++i) unused.raw[100 + i] = std::uint8_t(i + 1);
                     s.slots[1] = unused;
                     // Kept at 0, the stored checksum does not differ from the empty file's, and
                     // the four bytes above stay the one run expected.
                     s.stored_checksums[1] = 0;
                 }),
         "File 2: no file\n"
         "  Other bytes: at 0x64-0x67 in the file (0x444-0x447 in the save):\n"
         "    0x64: 00 00 00 00 -> 01 02 03 04\n",
         one_file("", raw_bytes(100, 1092, 1092, "00000000", "01020304"), "File 2: no file", 2), 1},
        {"a run too long for one line", base,
         changed(base,
                 [](SaveFixture& s) {
                     SlotRecord unused;
                     // Twenty bytes, because the text puts at most eight of each side on a row:
                     // they take rows of 8, 8 and 4, starting at 0xc8, 0xd0 and 0xd8. The JSON
                     // does not split the run and has 40 digits a side.
                     for (std::size_t i = 0; i < 20; ++i) unused.raw[200 + i] = std::uint8_t(i + 1);
                     s.slots[1] = unused;
                     s.stored_checksums[1] = 0;
                 }),
         "File 2: no file\n"
         "  Other bytes: at 0xc8-0xdb in the file (0x4a8-0x4bb in the save):\n"
         "    0xc8: 00 00 00 00 00 00 00 00 -> 01 02 03 04 05 06 07 08\n"
         "    0xd0: 00 00 00 00 00 00 00 00 -> 09 0a 0b 0c 0d 0e 0f 10\n"
         "    0xd8: 00 00 00 00 -> 11 12 13 14\n",
         one_file("",
                  raw_bytes(200, 1192, 1192, std::string(40, '0'),
                            "0102030405060708090a0b0c0d0e0f1011121314"),
                  "File 2: no file", 2),
         1},
        {"a run of exactly two rows, and no row after them", base,
         changed(base,
                 [](SaveFixture& s) {
                     SlotRecord unused;
                     // Sixteen bytes fill two rows of eight exactly. A split that went one step
                     // too far would add an empty row at 0xd8.
                     for (std::size_t i = 0; i < 16; ++i) unused.raw[200 + i] = std::uint8_t(i + 1);
                     s.slots[1] = unused;
                     s.stored_checksums[1] = 0;
                 }),
         "File 2: no file\n"
         "  Other bytes: at 0xc8-0xd7 in the file (0x4a8-0x4b7 in the save):\n"
         "    0xc8: 00 00 00 00 00 00 00 00 -> 01 02 03 04 05 06 07 08\n"
         "    0xd0: 00 00 00 00 00 00 00 00 -> 09 0a 0b 0c 0d 0e 0f 10\n",
         one_file(
             "",
             raw_bytes(200, 1192, 1192, std::string(32, '0'), "0102030405060708090a0b0c0d0e0f10"),
             "File 2: no file", 2),
         1},
        // Each line of the list exactly 79 columns wide: the first ends in a comma, the second
        // in the last entry.
        {"a list whose lines fill the width", base,
         changed(base,
                 [](SaveFixture& s) {
                     file_1(s).cards_owned[0] = 0;
                     // The cards are chosen for the lengths of their names: with "  DSS cards: "
                     // in front, the first five come to 79 columns including the last comma, and
                     // the other six with "- Salamander" come to 79 after an indent of four.
                     // Another choice of cards would no longer test the limit. The sum rises by 11
                     // - 1 = 10, to 232.
                     const std::size_t gained[] = {1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13};
                     for (const std::size_t card : gained) file_1(s).cards_owned[card] = 1;
                 }),
         "File 1: MIRA\n"
         "  DSS cards: + Serpent, + Mandragora, + Cockatrice, + Manticore, + Thunderbird,\n"
         "    + Unicorn, + Black Dog, + Mercury, + Venus, + Jupiter, + Mars, - Salamander\n"
         "  Checksum: stored 222 -> 232, calculated 222 -> 232, matches\n",
         one_file(R"({"field":"dss_cards","label":"DSS cards","gained":["Serpent","Mandragora",)"
                  R"("Cockatrice",)"
                  R"("Manticore","Thunderbird","Unicorn","Black Dog","Mercury","Venus",)"
                  R"("Jupiter","Mars"],"lost":["Salamander"]},)" +
                  checksum_change(222, 232)),
         1},
        {"header bytes", base,
         changed(base,
                 [](SaveFixture& s) {
                     // Bytes 3, 5 and 6 change and byte 4 does not, so two runs are expected: a
                     // differing byte joins a run only when it directly follows the one before.
                     s.header[3] = 0xFF;
                     s.header[5] = 0x01;
                     s.header[6] = 0x02;
                 }),
         "Header: at 0x03 in the save: 00 -> ff\nHeader: at 0x05-0x06 in the save: 00 00 -> 01 "
         "02\n",
         R"({"same":false,"header":[{"offset":3,"old":"00","new":"ff"},)"
         R"({"offset":5,"old":"0000","new":"0102"}],"files":[]})",
         1},
        {"--files: the headers are not compared", base,
         changed(base, [](SaveFixture& s) { s.header[0] = 1; }), "Nothing differs.\n",
         R"({"same":true,"header":[],"files":[]})", 0, FilePair{0, 0}},
        {"--files with one save: two of its files",
         changed(base,
                 [](SaveFixture& s) {
                     // File 2 starts as a copy of file 1, so only the two edits below and their
                     // effect on the sum can differ: 222 + 1 + 5 = 228.
                     s.slots[1] = file_1(s);
                     s.slots[1]->level = 42;
                     // The same slot byte lies at 16 + 20 = 36 in file 1 and at 992 + 20 = 1012 in
                     // file 2, which is why this run has to name a place for each side.
                     s.slots[1]->raw[20] = 5;
                 }),
         {},
         "File 1 -> file 2: MIRA\n  Level: 41 -> 42\n"
         "  Checksum: stored 222 -> 228, calculated 222 -> 228, matches\n"
         "  Other bytes: at 0x14 in the file (0x24 in the old save,\n"
         "               0x3f4 in the new save): 00 -> 05\n",
         one_file(
             R"({"field":"level","label":"Level","old":41,"new":42},)" + checksum_change(222, 228),
             raw_bytes(20, 36, 1012, "00", "05"), "File 1 -> file 2: MIRA", 1, 2),
         1,
         FilePair{0, 1},
         true},
        {"--files with one save: a file with itself",
         base,
         {},
         "Nothing differs.\n",
         R"({"same":true,"header":[],"files":[]})",
         0,
         FilePair{4, 4},
         true},
    };
    // Each row is run twice, once for the text and once for the document, and both must give the
    // same status and leave standard error empty.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Bytes old_bytes = row.old_save.bytes();
        const Bytes new_bytes = row.new_save.bytes();
        // A null new side makes compared() pass one save file object twice; the row's `new_save`
        // is then not used.
        const Bytes* new_side = row.one_save ? nullptr : &new_bytes;
        const Compared text = compared(old_bytes, new_side, false, row.files);
        EXPECT_EQ(text.output, row.text);
        EXPECT_EQ(text.error, "");
        EXPECT_EQ(text.status, row.status);
        const Compared json = compared(old_bytes, new_side, true, row.files);
        // Parsed before they are compared, so the rows need not repeat the document's line breaks
        // and indents; the golden JSON below checks those. A failure prints the document as it was
        // written.
        EXPECT_EQ(Json::parse(json.output), Json::parse(row.json)) << json.output;
        EXPECT_EQ(json.error, "");
        EXPECT_EQ(json.status, row.status);
    }
}

// The demo save against itself played on, as a player reads it and as a script does, byte for
// byte; and backwards, NEW against OLD, each change the other way round.
TEST(ComparisonTest, TheDemoSavePlayedOnAsItsGoldenComparison) {
    const Bytes demo = fixture::demo_save().bytes();
    const Bytes played_on = fixture::demo_save_played_on().bytes();
    // Found from the source tree, so the test does not depend on the folder it is run in.
    const std::filesystem::path golden = GRIMSPIRE_SOURCE_DIR "/tests/comparison/golden";
    const Compared text = compared(demo, &played_on, false);
    EXPECT_EQ(text.output, file_text(golden / "demo_played_on.txt"));
    EXPECT_EQ(text.status, 1);
    const Compared json = compared(demo, &played_on, true);
    EXPECT_EQ(json.output, file_text(golden / "demo_played_on.json"));
    EXPECT_EQ(json.status, 1);

    const Json forward = Json::parse(json.output);
    const Json backward = Json::parse(compared(played_on, &demo, true).output);
    // The loops below index both documents with the same numbers, so a difference in size has to
    // end the test here.
    ASSERT_EQ(backward["files"].size(), forward["files"].size());
    for (std::size_t k = 0; k < forward["files"].size(); ++k) {
        const Json& ahead = forward["files"][k]["changes"];
        const Json& behind = backward["files"][k]["changes"];
        ASSERT_EQ(behind.size(), ahead.size());
        for (std::size_t c = 0; c < ahead.size(); ++c) {
            const Json& change = ahead[c];
            // Starts as a copy so that the field, the label and the order of the keys stay; only
            // the values are exchanged below.
            Json reversed = change;
            // Asks whether the key is there and not what it holds, so a change from or to null
            // takes this branch as well.
            if (change.contains("old")) {
                reversed["old"] = change["new"];
                reversed["new"] = change["old"];
            } else if (change.contains("gained")) {
                reversed["gained"] = change["lost"];
                reversed["lost"] = change["gained"];
            } else {
                // The remaining shape is the items' change, which has its old and new counts
                // inside each entry. The entries keep their places, as their order does not depend
                // on the direction of the comparison.
                for (Json& item : reversed["changed"]) std::swap(item["old"], item["new"]);
            }
            EXPECT_EQ(behind[c], reversed);
        }
    }
}

// The save's dump as parsed JSON, which the random test uses as a second account of the fields,
// made without the comparison.
Json dump_of(const Bytes& save) {
    MemorySaveFile file(save);
    StringOutput output;
    StringOutput error;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(run_json_dump(file, output, error), 0);
    return Json::parse(output.text());
}

// The names in `after`'s list and not in `before`'s, in `after`'s order.
Json only_in(const Json& after, const Json& before) {
    // Called once each way to get both lists: with Salamander before and Serpent after, (after,
    // before) gives the gained Serpent and (before, after) the lost Salamander.
    Json names = Json::array();
    for (const Json& name : after) {
        if (std::find(before.begin(), before.end(), name) == before.end()) names.push_back(name);
    }
    return names;
}

// Every change the dump's values call for, in the dump's order of keys: each member of a file in
// use whose value differs, with its old and new value as the dump writes it.
Json expected_changes(const Json& before, const Json& after) {
    Json changes = Json::array();
    // A file in use on one side only has just these two changes, and the return below keeps the
    // field-by-field walk from running on a dump that has no fields for one side.
    if (before["in_use"] != after["in_use"]) {
        changes.push_back(
            {{"field", "in_use"}, {"old", before["in_use"]}, {"new", after["in_use"]}});
        // The side not in use has no name to give, so value() supplies null for it, as the
        // document writes it.
        changes.push_back({{"field", "name"},
                           {"old", before.value("name", Json())},
                           {"new", after.value("name", Json())}});
        return changes;
    }
    // Both marks are equal here, so looking at one is enough. Two unused files can still differ in
    // their bytes, but those are runs and not changes.
    if (!before["in_use"]) return changes;
    // Walks the old dump in its own order of keys, which makes the order of the result part of
    // what is checked.
    for (const auto& [key, value] : before.items()) {
        // The mark was dealt with above, and "file" is not a field whose change is listed.
        if (key == "file" || key == "in_use") continue;
        // Reading a key of a constant object requires that it exists. Both files are in use at
        // this point, so the two dumps are expected to have the same members.
        const Json& other = after[key];
        if (key == "stats" || key == "equipment") {
            for (const auto& [member, inner] : value.items()) {
                if (key == "stats") {
                    // Stats are nested one level deeper than equipment, which gives fields of
                    // three parts, such as "stats.base.STR", against two for "equipment.armor".
                    for (const auto& [stat, number] : inner.items()) {
                        if (number != other[member][stat]) {
                            changes.push_back({{"field", key + "." + member + "." + stat},
                                               {"old", number},
                                               {"new", other[member][stat]}});
                        }
                    }
                } else if (inner != other[member]) {
                    changes.push_back(
                        {{"field", key + "." + member}, {"old", inner}, {"new", other[member]}});
                }
            }
        } else if (key == "dss_cards" || key == "relics") {
            // The lists hold names and not bytes, so a card byte going from 1 to 2 leaves them
            // equal and adds nothing here.
            if (value != other) {
                changes.push_back({{"field", key},
                                   {"gained", only_in(other, value)},
                                   {"lost", only_in(value, other)}});
            }
        } else if (key == "items") {
            std::map<int, Json> held;  // by id: the old count, then the new one
            // The new count starts at 0, so an item missing from the new list ends as lost: three
            // Potions gone stay as 3 and 0.
            for (const Json& item : value) held[item["id"].get<int>()] = {item, item["count"], 0};
            for (const Json& item : other) {
                const int id = item["id"].get<int>();
                // An item that only the new save has starts with an old count of 0; the line after
                // fills in its new count, as it does for an item held before.
                if (!held.contains(id)) held[id] = {item, 0, 0};
                held[id][2] = item["count"];
            }
            Json changed = Json::array();
            // The map goes through the ids in ascending order, so the result does not depend on
            // how the two lists were merged.
            for (const auto& [id, entry] : held) {
                if (entry[1] == entry[2]) continue;
                changed.push_back({{"id", id},
                                   {"name", entry[0]["name"]},
                                   {"class", entry[0]["class"]},
                                   {"old", entry[1]},
                                   {"new", entry[2]}});
            }
            // No entry at all when the counts agree; an empty list would be a change that the
            // document does not have.
            if (!changed.empty()) changes.push_back({{"field", "items"}, {"changed", changed}});
        } else if (value != other) {
            // The plain members and the small objects, such as the play time or the checksum, are
            // compared and reported whole, so a checksum whose calculated sum alone moved is a
            // change too.
            changes.push_back({{"field", key}, {"old", value}, {"new", other}});
        }
    }
    return changes;
}

// A run of the JSON document holds each save's bytes at its offset in that save.
void expect_run_holds(const Json& run, std::size_t old_offset, std::size_t new_offset,
                      const fixture::SavePair& pair) {
    const std::string old_hex = run["old"];
    const std::string new_hex = run["new"];
    // Must hold before the loop, which takes its length from the old side and reads the new one at
    // the same places.
    ASSERT_EQ(new_hex.size(), old_hex.size());
    for (std::size_t i = 0; i < old_hex.size() / 2; ++i) {
        // Two digits make one byte: of "ffff02", i = 2 takes the digits from 4 on, "02", and
        // compares 2 with the byte at the offset plus 2.
        EXPECT_EQ(std::stoi(old_hex.substr(2 * i, 2), nullptr, 16), pair.old_save[old_offset + i]);
        EXPECT_EQ(std::stoi(new_hex.substr(2 * i, 2), nullptr, 16), pair.new_save[new_offset + i]);
    }
}

// Counts the characters of UTF-8 text by skipping continuation bytes, whose top two bits are 10: a
// character stored in three bytes counts as one column, where size() would count three.
std::size_t columns(const std::string& line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// What leads the text's lines of headings and changes, in order: each heading whole, "Header"
// for each of the header's, and the label of each line of a file's, up to its colon. The lines
// under them, a list's continued and a run's rows, are left out.
std::vector<std::string> text_labels(const std::string& text) {
    std::vector<std::string> labels;
    // Every line is taken up to its line break, which the last line needs as well for this loop to
    // come to its end.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("Header: ")) {
            labels.emplace_back("Header");
        } else if (!line.starts_with(' ')) {
            // Kept whole because a heading has a colon of its own, as in "File 1 -> file 2: MIRA",
            // and the document's label includes what follows it.
            labels.push_back(line);
        } else if (line.size() > 2 && line[2] != ' ') {
            // A change is indented by exactly two spaces and the lines under it by more. In "
            // Level: 41 -> 42" the colon is at 7, so five characters from 2 on give "Level".
            labels.push_back(line.substr(2, line.find(':') - 2));
        }
    }
    return labels;
}

// The same from the JSON: each file's label and its changes' labels but those that are null (the
// heading says them), "Other bytes" for each run, then "Header" for each of the header's runs.
std::vector<std::string> json_labels(const Json& document) {
    std::vector<std::string> labels;
    for (const Json& file : document["files"]) {
        labels.push_back(file["label"]);
        for (const Json& change : file["changes"]) {
            if (!change["label"].is_null()) labels.push_back(change["label"]);
        }
        // One label for each run, as the text starts a new line of this name for every run,
        // however many rows it takes.
        labels.insert(labels.end(), file["bytes"].size(), "Other bytes");
    }
    // Last, because the text puts the header's lines after those of the files.
    labels.insert(labels.end(), document["header"].size(), "Header");
    return labels;
}

// On random pairs: every byte of the save area that differs is accounted for exactly once, by a
// listed change or in a run of other bytes; runs hold only bytes that differ and are as long as
// they can be; each change is what the two dumps show of its field, and no field the dumps show
// changed is left out; the JSON's runs hold the files' bytes; every text line fits 79 columns,
// and the text heads its files and begins its lines with the labels that the JSON gives them.
TEST(ComparisonTest, OnRandomPairsEveryDifferingByteIsAccountedForExactlyOnce) {
    // A fixed seed gives the same pairs on every run, so a failing round can be run again by its
    // number.
    std::mt19937 random(20261223);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fixture::SavePair pair = fixture::random_save_pair(random);
        SaveArea before;
        SaveArea after;
        fixture::load_pair(pair, before, after);
        // One round in five compares a single pair of files, which may have different numbers.
        // Without it, offsets that differ between the two saves would not be covered here.
        const std::optional<FilePair> files =
            round % 5 == 0 ? std::optional(FilePair{random() % SLOT_COUNT, random() % SLOT_COUNT})
                           : std::nullopt;
        const Comparison comparison = compare_saves(before, after, files);

        // The header: its runs are exactly its differing bytes, unless --files.
        std::vector<int> header_counts(SLOT_BASE_OFFSET, 0);
        // Counting, where a mark would do for a missing byte, also catches a byte listed by two
        // runs.
        for (const ByteRange run : comparison.header) {
            for (std::size_t i = run.offset; i < run.end(); ++i) {
                ++header_counts[i];
            }
        }
        for (std::size_t i = 0; i < SLOT_BASE_OFFSET; ++i) {
            const bool differs = pair.old_save[i] != pair.new_save[i];
            // With a pair of files given, the headers are not compared, so the count has to be 0
            // even where the bytes differ.
            EXPECT_EQ(header_counts[i], differs && !files ? 1 : 0) << "header byte " << i;
        }

        std::vector<FilePair> compared_pairs;
        if (files) {
            compared_pairs.push_back(*files);
        } else {
            for (std::size_t k = 0; k < SLOT_COUNT; ++k) compared_pairs.push_back({k, k});
        }
        // Goes through the comparison's files alongside the expected pairs. It moves on only when
        // a pair is listed, which works because the files are listed in the order of their
        // numbers.
        std::size_t listed = 0;
        const Json document = Json::parse(comparison_json(comparison));
        EXPECT_EQ(document["same"], comparison.same());
        const Json old_dump = dump_of(pair.old_save);
        const Json new_dump = dump_of(pair.new_save);
        for (const FilePair& files_compared : compared_pairs) {
            const SlotRecord& was = before.image.slots[files_compared.old_file];
            const SlotRecord& is = after.image.slots[files_compared.new_file];
            // The raw bytes decide whether a pair is listed, so a difference in a byte that
            // belongs to no field is enough.
            const bool any_differ = was.raw != is.raw;
            const bool is_listed = listed < comparison.files.size() &&
                                   comparison.files[listed].old_file == files_compared.old_file &&
                                   comparison.files[listed].new_file == files_compared.new_file;
            // Fatal, because after a wrong or missing file the position in the list would be off
            // for every pair that follows.
            ASSERT_EQ(is_listed, any_differ) << "files " << files_compared.old_file + 1;
            if (!is_listed) continue;
            const FileComparison& file = comparison.files[listed++];
            // For each byte of the slot, how often it was accounted for, and below it whether a
            // run of other bytes holds it.
            std::array<int, SLOT_SIZE> counts{};
            std::array<bool, SLOT_SIZE> raw{};
            // A file in use on one side only is a different save: the mark and the name account
            // for all of it. Otherwise a change's bytes hold one that differs, but the checksum's
            // when only the calculated sum changed.
            const bool one_side = was.in_use != is.in_use;
            for (const Change& change : file.changes) {
                for (const ByteRange range : change.bytes) {
                    bool any = false;
                    for (std::size_t i = range.offset; i < range.end(); ++i) {
                        ++counts[i];
                        // One differing byte justifies the whole range: when a number of several
                        // bytes changes, some of its bytes may stay equal.
                        any = any || was.raw[i] != is.raw[i];
                    }
                    EXPECT_TRUE(any || one_side || change.kind == ChangeKind::Checksum)
                        << range.offset;
                }
            }
            if (one_side) {
                // Here the equal bytes count too: the ranges of the two changes together must
                // cover the slot once, with no gap and no overlap.
                EXPECT_TRUE(
                    std::all_of(counts.begin(), counts.end(), [](int c) { return c == 1; }));
                EXPECT_TRUE(file.bytes.empty());
            }
            for (const ByteRange run : file.bytes) {
                for (std::size_t at = run.offset; at < run.end(); ++at) {
                    ++counts[at];
                    raw[at] = true;
                    EXPECT_NE(was.raw[at], is.raw[at]) << "a byte that does not differ, " << at;
                }
            }
            for (std::size_t i = 0; i < SLOT_SIZE; ++i) {
                // Equal bytes are passed over, since a changed field may cover some of them.
                if (was.raw[i] != is.raw[i]) {
                    EXPECT_EQ(counts[i], 1) << "slot byte " << i;
                }
            }
            // The longest runs: two runs never touch, and a run never stops at a differing byte
            // that no change accounts for (each such byte is in a run, as the counts show).
            for (const ByteRange run : file.bytes) {
                const std::size_t end = run.end();
                // The byte at `end` is the first after the run. If another run held it, the two
                // should have been one. The bounds keep a run at either edge of the slot from
                // looking outside it.
                EXPECT_FALSE(end < SLOT_SIZE && raw[end]) << end;
                EXPECT_FALSE(run.offset > 0 && raw[run.offset - 1]) << run.offset;
            }
            const Json expected = expected_changes(old_dump["slots"][files_compared.old_file],
                                                   new_dump["slots"][files_compared.new_file]);
            const Json& listed_file = document["files"][listed - 1];
            // The dump has no labels, so they are taken off a copy; they are checked further down,
            // against the text.
            Json unlabelled = listed_file["changes"];
            for (Json& change : unlabelled) change.erase("label");
            EXPECT_EQ(unlabelled, expected);
            for (const Json& run : listed_file["bytes"]) {
                const std::size_t slot_offset = run["slot_offset"];
                // The offsets in each save are calculated again from the numbers of the files, so
                // a pair of different files must give two different places.
                EXPECT_EQ(run["old_offset"], slot_start(files_compared.old_file) + slot_offset);
                EXPECT_EQ(run["new_offset"], slot_start(files_compared.new_file) + slot_offset);
                expect_run_holds(run, run["old_offset"], run["new_offset"], pair);
            }
        }
        for (const Json& run : document["header"]) {
            // The header lies at the same place in both saves, so one offset serves for both
            // sides.
            expect_run_holds(run, run["offset"], run["offset"], pair);
        }
        // Each expected pair was matched on the way; this makes sure that the comparison lists no
        // file beyond them.
        EXPECT_EQ(listed, comparison.files.size());
        const std::string text = comparison_text(comparison);
        std::size_t line_start = 0;
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', line_start)) {
            EXPECT_LE(columns(text.substr(line_start, at - line_start)), 79u)
                << text.substr(line_start, at - line_start);
            line_start = at + 1;
        }
        // Holds only when the text ends in a line break, so that no last line escaped the check of
        // its width.
        EXPECT_EQ(line_start, text.size());
        // Equal saves give the one line "Nothing differs.", which text_labels() would take for a
        // heading that the document does not have.
        if (!comparison.same()) {
            EXPECT_EQ(text_labels(text), json_labels(document)) << text;
        }
    }
}

// A pair of a chain as one line: both paths, as the save records write theirs, then the object
// --diff --json writes, compact: on the demo save played on, byte for byte what a parser writes of
// it compact, and on random pairs, the same values.
TEST(ComparisonTest, AChainRecordHoldsBothPathsAndTheComparisonCompact) {
    const fixture::SavePair demo_pair{fixture::demo_save().bytes(),
                                      fixture::demo_save_played_on().bytes()};
    SaveArea before;
    SaveArea after;
    fixture::load_pair(demo_pair, before, after);
    const Comparison comparison = compare_saves(before, after);
    std::string record;
    // The byte 0xFF is not valid UTF-8, so the new path is written with the replacement character,
    // EF BF BD, and its real bytes follow in hex. The old path is valid and gets no hex member.
    append_chain_record(record, "old.sav", "new\xff.sav", comparison);
    // dump() without an indent writes the document on one line, and the ordered type keeps its
    // keys as they were, so the result can be compared byte for byte.
    const std::string compact = Json::parse(comparison_json(comparison)).dump();
    EXPECT_EQ(record,
              "{\"old_path\":\"old.sav\",\"new_path\":\"new\xef\xbf\xbd.sav\","
              "\"new_path_hex\":\"6e6577ff2e736176\",\"comparison\":" +
                  compact + "}\n");

    std::mt19937 random(20260101);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fixture::SavePair pair = fixture::random_save_pair(random);
        fixture::load_pair(pair, before, after);
        const Comparison random_comparison = compare_saves(before, after);
        // Thirteen characters with the line break, so the record starts at 13. It shows that the
        // record is added to what the string already holds.
        std::string line = "earlier line\n";
        append_chain_record(line, "a\x1b.sav", "b.sav", random_comparison);
        // The first line break after the start must be the last character: a record broken over
        // two lines would be read as two records.
        ASSERT_EQ(line.find('\n', 13), line.size() - 1);
        const Json parsed = Json::parse(line.substr(13));
        // The escape character may not stand bare in a JSON string, so getting it back from the
        // parser shows that it was written as an escape.
        EXPECT_EQ(parsed["old_path"], "a\x1b.sav");
        EXPECT_EQ(parsed["new_path"], "b.sav");
        EXPECT_EQ(parsed["comparison"], Json::parse(comparison_json(random_comparison)));
        // Two paths and the comparison: both paths are valid UTF-8 here, so no hex member may
        // appear.
        EXPECT_EQ(parsed.size(), 3U);
    }
}

}  // namespace
}  // namespace grimspire
