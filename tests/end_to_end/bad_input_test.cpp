// Hostile input through the real program: save files of awkward sizes and contents, input lines
// of any bytes, each with the whole output and the exit status it must give; and the files and
// lines that are too large to be held, with the memory and time the program takes for them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "save/save_image.hpp"
#include "support/every_screen_walk.hpp"
#include "support/inspector_process.hpp"
#include "support/screen_texts.hpp"
#include "support/session_runner.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {
namespace {

using namespace std::string_literals;
using std::chrono::milliseconds;

const std::string NO_SLOT_0 = "Error: read 0 of 976 bytes for file 0\n";

TEST(BadInputTest, FileSizesAroundTheEightSlots) {
    const fixture::Bytes whole = fixture::demo_save().bytes();
    ASSERT_EQ(whole.size(), 7824u);
    struct Case {
        std::size_t size;
        std::string output;
        int status;
    };
    const Case cases[] = {
        {0, NO_SLOT_0, 1},
        {15, NO_SLOT_0, 1},
        {16, NO_SLOT_0, 1},  // the header alone: slot 0 would start where the file ends
        {1000, "Error: read 8 of 976 bytes for file 1\n", 1},
        {7823, "Error: read 975 of 976 bytes for file 7\n", 1},
        {7824, main_menu(1) + BYE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const TempSaveFile file(fixture::resized(whole, c.size));
        const std::string why = c.status == 0 ? ""
                                              : "grimspire-inspect: '" + file.path() +
                                                    "': " + std::to_string(c.size) +
                                                    " bytes, a save file holds at least 7824\n";
        EXPECT_EQ(run_program({file.path()}, "7\n"), (ProgramRun{c.output, why, c.status}));
    }
}

// Slots whose every byte is the same extreme value, in all eight places of the file.
struct UniformSave {
    const char* what;
    fixture::Bytes bytes;
    std::string name;       // every file's name as shown
    std::string number;     // every signed number
    std::string count;      // every item count, as in its brackets
    char mark;              // every card and relic
    std::string equipment;  // the equipment page below its rule
    std::string checksum;   // the checksum page
};

std::string equipment_lines(const std::string& action, const std::string& attribute,
                            const std::string& item) {
    std::string text = "Action Card    = " + action + "Attribute Card = " + attribute;
    for (const char* place : {"Armor: ", "Arm 1: ", "Arm 2: "}) {
        text += place + item + "* STR:   +0, DEF:   +0, INT:   +0, LCK:   +0, Rarity: 0\n";
    }
    return text + "\n" + PRESS_ENTER;
}

std::vector<UniformSave> uniform_saves() {
    fixture::SaveFixture zeros;
    zeros.slots.fill(fixture::slot_in_use());
    zeros.stored_checksums.fill(std::uint8_t{0});
    // 976 bytes of 0xFF, the checksum byte counted as 0: 975 * 255 modulo 256.
    const int all_ff_sum = 49;
    return {
        {"every byte 0x00 but the in-use marks", zeros.bytes(), "", "0", " 0", ' ',
         equipment_lines("None\n\"Nothing.\"\n", "None\n\"Nothing.\"\n", "None\n* Nothing.\n"),
         checksum_warning(255, 0)},
        // Every card and item number lies past its table, the action card 255 too.
        {"every byte 0xFF, the header too", fixture::Bytes(SAVE_FILE_SIZE, 0xFF), "????????", "-1",
         "255", 'X',
         equipment_lines("Unknown (255)\n\"Not in the catalogue.\"\n",
                         "Unknown (255)\n\"Not in the catalogue.\"\n",
                         "Unknown (255)\n* Not in the catalogue.\n"),
         checksum_warning(all_ff_sum, 255)},
    };
}

// The stats page of a file whose every number is `n`.
std::string stats_page(const std::string& heading, const std::string& n) {
    const std::string column = std::string(4 - n.size(), ' ') + n;
    const std::string stat_line =
        "STR = " + column + ", DEF = " + column + ", INT = " + column + ", LCK = " + column + "\n";
    return "\n" + heading + " - Stats\n" + LONG_RULE + "\nElapsed time: 00:00:00\nLV: " + n +
           "  EXP: " + n + "\nHP: " + n + "  MP: " + n + "  Hearts: " + n + "/" + n +
           "  Subweapon: " + n + "\n\nBase Stats:  " + stat_line + "Equip Stats: " + stat_line +
           "DSS Stats:   " + stat_line + "???? Stats:  " + stat_line + "\n" + PRESS_ENTER;
}

std::string paired_armbands(const std::string& heading, const std::string& count) {
    return "\n" + heading + " - Paired Armbands\n" + SHORT_RULE + "\n1. Double Grips      [" +
           count + "]\n2. Star Bracelet     [" + count + "]\n\n" + ITEM_PROMPT;
}

// What the keys UNIFORM_WALK bring up: file 8 chosen, then its stats, equipment, DSS cards, the
// paired armbands, the relics and the checksum, and Exit.
const std::string UNIFORM_WALK = "1\n8\n2\n\n3\n\n4\n\n5\n5\n\n9\n\n\n6\n\n7\n";

std::string uniform_walk_output(const UniformSave& save) {
    const std::string heading = "File 8: " + save.name;
    std::array<std::string, SLOT_COUNT> names;
    names.fill(save.name);
    return main_menu(1) + file_list(names, 1) + main_menu(8) + stats_page(heading, save.number) +
           main_menu(8) + "\n" + heading + " - Current Equipment\n" + LONG_RULE + "\n" +
           save.equipment + main_menu(8) + dss_overview(heading, std::string(20, save.mark)) +
           main_menu(8) + inventory_menu(heading) + paired_armbands(heading, save.count) +
           inventory_menu(heading) + relics_page(heading, std::string(8, save.mark)) +
           inventory_menu(heading) + main_menu(8) + save.checksum + main_menu(8) + BYE;
}

TEST(BadInputTest, SlotsOfOneExtremeByteShowEveryPage) {
    for (const UniformSave& save : uniform_saves()) {
        SCOPED_TRACE(save.what);
        ASSERT_EQ(save.bytes.size(), SAVE_FILE_SIZE);
        const TempSaveFile file(save.bytes);
        EXPECT_EQ(run_program({file.path()}, UNIFORM_WALK),
                  (ProgramRun{uniform_walk_output(save), "", 0}));
    }
}

// Any byte but the newline is a character like another: the last one on a line is the choice,
// and no byte is taken for a key it merely resembles.
TEST(BadInputTest, NulAndHighBytesInInputLines) {
    const TempSaveFile file(uniform_saves().front().bytes);
    std::string high;
    for (int byte = 0x80; byte <= 0xFF; ++byte) high.push_back(static_cast<char>(byte));
    const std::string menu = main_menu(1);
    const std::string list = file_list({"", "", "", "", "", "", "", ""}, 1);
    const std::string overview = dss_overview("File 1: ", std::string(20, ' '));
    const std::string inventory = inventory_menu("File 1: ");
    const std::string paired = paired_armbands("File 1: ", " 0");
    struct Case {
        const char* what;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"a NUL byte alone names no key", "\0\n7\n"s, menu + BAD_CHOICE + menu + BYE},
        {"a NUL byte before the key neither ends the line nor hides the key",
         "\0"
         "7\n"s,
         menu + BYE},
        {"a NUL byte after the key is the last character", "7\0\n7\n"s,
         menu + BAD_CHOICE + menu + BYE},
        {"every byte from 0x80 to 0xFF, the last counting", high + "\n7\n",
         menu + BAD_CHOICE + menu + BYE},
        {"bytes from 0x80 to 0xFF before the key", high + "7\n", menu + BYE},
        {"0xB7 is not 7 with its top bit set", "\xB7\n7\n", menu + BAD_CHOICE + menu + BYE},
        {"at the file list 0xB1 is no file number", "1\n\xB1\n1\n7\n",
         menu + list + BAD_CHOICE + list + menu + BYE},
        {"at the DSS cards 0xE1 and 0xC1 are no letter keys", "4\n\xE1\n4\n\xC1\n7\n",
         menu + overview + menu + overview + menu + BYE},
        {"in an item list 0xE1 names no item", "5\n5\n\xE1\n\n7\n",
         menu + inventory + paired + inventory + menu + BYE},
        {"Press enter takes a line of any bytes", "2\n\0"s + high + "\n7\n",
         menu + stats_page("File 1: ", "0") + menu + BYE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_program({file.path()}, c.input), (ProgramRun{c.output, "", 0}));
    }
}

// A carriage return is dropped only right before a newline, even when the newline comes in a
// later read than the carriage return.
TEST(BadInputTest, ACarriageReturnAtTheEndOfWhatArrivedWaitsForWhatFollows) {
    const TempSaveFile file(uniform_saves().front().bytes);
    struct Case {
        const char* what;
        std::string later;  // sent once the program has taken "7\r"; empty: input ends instead
        std::string output;
    };
    const Case cases[] = {
        {"the newline in a read of its own", "\n", main_menu(1) + BYE},
        {"the end of input after it", "", main_menu(1) + BAD_CHOICE + main_menu(1) + BYE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InspectorProcess inspector({file.path()});
        ASSERT_TRUE(inspector.read_until(main_menu(1)));
        ASSERT_TRUE(inspector.send("7\r"));
        ASSERT_TRUE(inspector.wait_until_input_taken());
        if (!c.later.empty()) {
            ASSERT_TRUE(inspector.send(c.later));
        }
        inspector.close_input();
        ASSERT_TRUE(inspector.read_to_end());
        EXPECT_EQ(inspector.transcript(), c.output);
        EXPECT_EQ(inspector.exit_status(), 0);
    }
}

TEST(BadInputTest, StandardInputFromDevNullEndsAsExitDoes) {
    const TempSaveFile file(uniform_saves().front().bytes);
    ChildSetup from_dev_null;
    from_dev_null.input_file = "/dev/null";
    EXPECT_EQ(run_program({file.path()}, "", from_dev_null),
              (ProgramRun{main_menu(1) + BYE, "", 0}));
}

// A session measured at the first point where the program waits with all its work done: after
// loading, at the main menu, or after taking `line` there, before the line is ended.
struct Measured {
    ProgramRun run;
    long peak_kib = -1;
    milliseconds cpu{-1};
    milliseconds to_menu{-1};  // from the start until the main menu arrived
};

Measured measure(const std::string& save_path, const std::string& line, const std::string& rest) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    InspectorProcess inspector({save_path});
    Measured measured;
    EXPECT_TRUE(inspector.read_until(main_menu(1), std::chrono::seconds(30)));
    measured.to_menu = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    EXPECT_TRUE(inspector.send(line, std::chrono::seconds(60)));
    EXPECT_TRUE(inspector.wait_until_input_taken(std::chrono::seconds(60)));
    measured.peak_kib = inspector.peak_resident_kib();
    measured.cpu = inspector.cpu_time();
    EXPECT_TRUE(inspector.send(rest));
    inspector.close_input();
    EXPECT_TRUE(inspector.read_to_end(std::chrono::seconds(30)));
    measured.run = {inspector.transcript(), inspector.error_output(), inspector.exit_status()};
    return measured;
}

// Generous, so that the machine's noise never trips it; holding the file or the line would take
// many times more.
constexpr long MEMORY_MARGIN_KIB = 4 * 1024;
constexpr milliseconds TIME_MARGIN{1000};

void record(const std::string& what, const Measured& measured) {
    ::testing::Test::RecordProperty(what + "_peak_kib", std::to_string(measured.peak_kib));
    ::testing::Test::RecordProperty(what + "_cpu_ms", std::to_string(measured.cpu.count()));
    ::testing::Test::RecordProperty(what + "_to_menu_ms", std::to_string(measured.to_menu.count()));
}

// Only the eight slots are read; the rest of the file is never touched, however large.
TEST(BadInputTest, AFourGibibyteFileLoadsLikeItsFirstBytesInTheSameTimeAndMemory) {
    const fixture::Bytes save = fixture::demo_save().bytes();
    const TempSaveFile small(save);
    const TempSaveFile huge(save);
    // Sparse: the file system stores only the first bytes.
    ASSERT_EQ(truncate(huge.path().c_str(), off_t{1} << 32), 0);

    const std::string keys = every_screen_keys();
    const Measured of_small = measure(small.path(), "", keys);
    const Measured of_huge = measure(huge.path(), "", keys);
    record("small_file", of_small);
    record("huge_file", of_huge);
    EXPECT_EQ(of_small.run.status, 0);
    EXPECT_EQ(of_small.run.error, "");
    EXPECT_EQ(of_huge.run, of_small.run);
    EXPECT_LE(of_huge.peak_kib, of_small.peak_kib + MEMORY_MARGIN_KIB);
    EXPECT_LE(of_huge.cpu, of_small.cpu + TIME_MARGIN);
}

// A line is never held whole: only its last character counts.
TEST(BadInputTest, ATenMebibyteLineWithoutANewlineIsReadInConstantMemory) {
    const TempSaveFile file(uniform_saves().front().bytes);
    const std::string long_line = std::string(10 * 1024 * 1024 - 1, 'x') + "7";
    const Measured of_short = measure(file.path(), "x7", "");
    const Measured of_long = measure(file.path(), long_line, "");
    record("short_line", of_short);
    record("long_line", of_long);
    const ProgramRun exit_at_the_end_of_input{main_menu(1) + BYE, "", 0};
    EXPECT_EQ(of_short.run, exit_at_the_end_of_input);
    EXPECT_EQ(of_long.run, exit_at_the_end_of_input);
    EXPECT_GT(of_short.peak_kib, 0);
    EXPECT_LE(of_long.peak_kib, of_short.peak_kib + MEMORY_MARGIN_KIB);
}

}  // namespace
}  // namespace grimspire::testing
