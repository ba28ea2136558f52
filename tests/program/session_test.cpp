#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fixture/save_fixture.hpp"
#include "support/every_screen_walk.hpp"
#include "support/screen_texts.hpp"
#include "support/session_runner.hpp"

namespace grimspire::testing {
namespace {

using fixture::SaveFixture;

SlotRecord named(std::string_view name) {
    SlotRecord slot = fixture::slot_in_use();
    slot.name = fixture::name_of(name);
    return slot;
}

TEST(ProgramEntryTest, ArgumentAndOpenFailuresEndWithStatusOne) {
    EXPECT_EQ(run_with_arguments({}, "7\n"),
              (SessionResult{"I need a file name, doofus!\n\n", 1,
                             "grimspire-inspect: no save file named (see 'grimspire-inspect "
                             "--help')\n"}));
    const std::string missing = ::testing::TempDir() + "/no-such-save.sav";
    EXPECT_EQ(run_with_arguments({missing}, "7\n"),
              (SessionResult{"Error: couldn't open the indicated input file.\n\n", 1,
                             "grimspire-inspect: cannot open '" + missing +
                                 "': No such file or directory\n"}));
}

TEST(ProgramEntryTest, FurtherArgumentsAreIgnoredAndSaidToBe) {
    const TempSaveFile file(SaveFixture{}.bytes());
    EXPECT_EQ(run_with_arguments({file.path(), "--help", "other.sav"}, "7\n"),
              (SessionResult{main_menu(1) + BYE, 0,
                             "grimspire-inspect: ignoring '--help' after the save file\n"
                             "grimspire-inspect: ignoring 'other.sav' after the save file\n"}));
}

TEST(ProgramEntryTest, ALoadFailureShowsOnlyItsMessageAndSaysWhyOnStandardError) {
    const TempSaveFile short_file(fixture::resized(SaveFixture{}.bytes(), 1000));
    EXPECT_EQ(run_with_arguments({short_file.path()}, "7\n"),
              (SessionResult{"Error: read 8 of 976 bytes for file 1\n", 1,
                             "grimspire-inspect: '" + short_file.path() +
                                 "': 1000 bytes, a save file holds at least 7824\n"}));
}

// The size is taken when the file is opened and the slots are read after it: a file cut short
// between the two is said to have changed, never to have a size it did not have.
TEST(ProgramEntryTest, AFileThatShrinksWhileItIsReadIsSaidToHaveChanged) {
    struct Case {
        std::size_t length;  // after it was opened
        std::string message;
    };
    const Case cases[] = {
        {0, "Error: read 0 of 976 bytes for file 0\n"},
        {10, "Error: read 0 of 976 bytes for file 0\n"},
        {1000, "Error: read 8 of 976 bytes for file 1\n"},
        {7823, "Error: read 975 of 976 bytes for file 7\n"},
    };
    for (const bool json : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.length) + (json ? " (JSON)" : ""));
            const TempSaveFile file(SaveFixture{}.bytes());
            const OpenedSaveFile opened = open_save_file(file.path().c_str());
            ASSERT_TRUE(opened.file);
            ASSERT_EQ(truncate(file.path().c_str(), static_cast<off_t>(c.length)), 0);
            StringInput in("7\n");
            StringOutput out;
            StringOutput err;
            const int status = json ? run_json_dump(*opened.file, out, err, file.path())
                                    : run_loaded_session(*opened.file, in, out, err, file.path());
            EXPECT_EQ(status, 1);
            EXPECT_EQ(out.text(), json ? "" : c.message);
            EXPECT_EQ(err.text(), "grimspire-inspect: '" + file.path() +
                                      "' changed while it was read: it was 7824 bytes long when it "
                                      "was opened\n");
        }
    }
    // The comparison says the same, once for a save on both sides, and ends in trouble.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " (comparison)");
        const TempSaveFile file(SaveFixture{}.bytes());
        const OpenedSaveFile opened = open_save_file(file.path().c_str());
        ASSERT_TRUE(opened.file);
        ASSERT_EQ(truncate(file.path().c_str(), static_cast<off_t>(c.length)), 0);
        StringOutput out;
        StringOutput err;
        EXPECT_EQ(
            run_comparison(*opened.file, *opened.file, {}, out, err, file.path(), file.path()), 2);
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(err.text(), "grimspire-inspect: '" + file.path() +
                                  "' changed while it was read: it was 7824 bytes long when it "
                                  "was opened\n");
    }
}

// The fuzzer enters the session with a save held in memory: what it runs must be the program's
// own session, for a save that loads and for one that does not.
TEST(ProgramEntryTest, ASessionOnASaveInMemoryIsTheSessionOnThatFile) {
    const fixture::Bytes whole = fixture::demo_save().bytes();
    for (const fixture::Bytes& save : {whole, fixture::resized(whole, 1000)}) {
        SCOPED_TRACE(save.size());
        MemorySaveFile file(save);
        StringInput in(every_screen_keys());
        StringOutput out;
        StringOutput err;
        const TempSaveFile on_disk(save);
        const int status = run_loaded_session(file, in, out, err, on_disk.path());
        EXPECT_EQ((SessionResult{out.text(), status, err.text()}),
                  run_with_arguments({on_disk.path()}, every_screen_keys()));
    }
}

TEST(MainMenuTest, WrongKeysAreAnsweredAndTheMenuShownAgain) {
    // Letters, an empty line, digits that name nothing, and a space are all bad choices.
    const std::string input = "a\n\n8\n0\n \n79\nx7\n";
    std::string expected;
    for (int i = 0; i < 6; ++i) {
        expected += main_menu(1) + BAD_CHOICE;
    }
    expected += main_menu(1) + BYE;
    EXPECT_EQ(run_session(SaveFixture{}.bytes(), input), (SessionResult{expected, 0}));
}

TEST(MainMenuTest, EndOfInputEndsAsExitDoes) {
    const auto save = SaveFixture{}.bytes();
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", main_menu(1) + BYE},
        {"7", main_menu(1) + BYE},  // a last line without a newline is still acted on
        {"a", main_menu(1) + BAD_CHOICE + main_menu(1) + BYE},
        {"7\r\n", main_menu(1) + BYE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_session(save, c.input), (SessionResult{c.expected, 0}))
            << ::testing::PrintToString(c.input);
    }
}

TEST(SelectFileTest, WrongKeysEmptySlotsAndRepeatedChoices) {
    SaveFixture save;
    save.slots[0] = named("MIRA");
    save.slots[1] = named("");  // in use, with an empty name
    SlotRecord marked_empty = named("GHOST");
    marked_empty.in_use = false;  // data, but not in use
    marked_empty.raw[0] = 0xFE;
    save.slots[3] = marked_empty;
    const std::array<std::string, 8> entries = {"MIRA",    "",        "no file", "no file",
                                                "no file", "no file", "no file", "no file"};

    // 9 and 0 are bad choices; 4 is an empty slot; an empty line repeats the line before.
    const std::string input = "1\n9\n\n0\n4\n\n2\n1\n1\n7\n";
    const std::string list_1 = file_list(entries, 1);
    const std::string expected = main_menu(1) + list_1 + BAD_CHOICE + list_1 + BAD_CHOICE + list_1 +
                                 BAD_CHOICE + list_1 + NO_SUCH_FILE + list_1 + NO_SUCH_FILE +
                                 list_1 + main_menu(2) + file_list(entries, 2) + main_menu(1) + BYE;
    EXPECT_EQ(run_session(save.bytes(), input), (SessionResult{expected, 0}));
}

TEST(SelectFileTest, AnEmptyLineRepeatsASuccessfulChoiceOnlyWithinOneVisit) {
    SaveFixture save;
    save.slots[2] = named("TOBIAS");
    const std::array<std::string, 8> entries = {"no file", "no file", "TOBIAS",  "no file",
                                                "no file", "no file", "no file", "no file"};
    // On a new visit the choice starts from none, so the first empty line is a bad choice.
    const std::string input = "1\n3\n1\n\n3\n7\n";
    const std::string expected = main_menu(1) + file_list(entries, 1) + main_menu(3) +
                                 file_list(entries, 3) + BAD_CHOICE + file_list(entries, 3) +
                                 main_menu(3) + BYE;
    EXPECT_EQ(run_session(save.bytes(), input), (SessionResult{expected, 0}));
}

TEST(SelectFileTest, EightFilesInUseAreEachListedUnderTheirOwnNumber) {
    // Distinct names of different lengths, so a name shown against its neighbour's number shows.
    const std::array<std::string, 8> entries = {"MIRA",    "TOBIAS",   "QUILL",  "ORSOLT",
                                                "WYNNOCK", "FERRALIN", "ISVELT", "KESTRAM"};
    SaveFixture save;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        save.slots[k] = named(entries[k]);
    }
    const std::string expected = main_menu(1) + file_list(entries, 1) + main_menu(8) +
                                 file_list(entries, 8) + main_menu(7) + BYE;
    EXPECT_EQ(run_session(save.bytes(), "1\n8\n1\n7\n7\n"), (SessionResult{expected, 0}));
}

// With no file in use no answer could leave the list, so it says so and the main menu comes
// back without reading a line: the next line is the main menu's.
TEST(SelectFileTest, WithNoFileInUseTheListSaysSoAndGoesBack) {
    const std::array<std::string, 8> entries = {"no file", "no file", "no file", "no file",
                                                "no file", "no file", "no file", "no file"};
    const std::string list = file_list(entries, 1);
    const std::string none_in_use = "No file in this save is in use.\n\n\n";
    SaveFixture marked_not_in_use;
    SlotRecord ghost = named("GHOST");
    ghost.in_use = false;  // a whole record, but its mark is not the in-use mark
    ghost.raw[0] = 0xFE;
    marked_not_in_use.slots.fill(ghost);
    const fixture::Bytes blank = SaveFixture{}.bytes();
    struct Case {
        const char* what;
        fixture::Bytes save;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"a blank save, then Exit", blank, "1\n7\n",
         main_menu(1) + list + none_in_use + main_menu(1) + BYE},
        {"a blank save, the list twice", blank, "1\n1\n7\n",
         main_menu(1) + list + none_in_use + main_menu(1) + list + none_in_use + main_menu(1) +
             BYE},
        // The list would answer 8 with "This file doesn't exist"; the main menu has no 8.
        {"a blank save, a file number next", blank, "1\n8\n7\n",
         main_menu(1) + list + none_in_use + main_menu(1) + BAD_CHOICE + main_menu(1) + BYE},
        {"a blank save, the input ends after the list", blank, "1\n",
         main_menu(1) + list + none_in_use + main_menu(1) + BYE},
        {"a blank save a kilobyte longer", fixture::resized(blank, 8848, 0x55), "1\n7\n",
         main_menu(1) + list + none_in_use + main_menu(1) + BYE},
        {"every slot a record not marked in use", marked_not_in_use.bytes(), "1\n7\n",
         main_menu(1) + list + none_in_use + main_menu(1) + BYE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_session(c.save, c.input), (SessionResult{c.expected, 0}));
    }
}

TEST(SelectFileTest, NamesCannotSendControlSequencesToTheTerminal) {
    SaveFixture save;
    SlotRecord slot = fixture::slot_in_use();
    // Decodes to ESC "[2J" BEL: clear screen and ring the bell, were it shown as stored.
    fixture::set_stored_name(slot, {0xDB, 0x1B, 0xF2, 0x0A, 0xC7, 0, 0, 0});
    save.slots[0] = slot;
    SlotRecord wrapped = fixture::slot_in_use();
    // "AB", then 0xC0, which wraps to zero and ends the name, then a byte that is not shown.
    fixture::set_stored_name(wrapped, {1, 2, 0xC0, 3, 0, 0, 0, 0});
    save.slots[1] = wrapped;
    const std::array<std::string, 8> entries = {"?[2J?",   "AB",      "no file", "no file",
                                                "no file", "no file", "no file", "no file"};
    EXPECT_EQ(run_session(save.bytes(), "1\n1\n7\n"),
              (SessionResult{main_menu(1) + file_list(entries, 1) + main_menu(1) + BYE, 0}));
}

TEST(SessionTest, CarriageReturnLineEndsBehaveLikeNewlines) {
    SaveFixture save;
    save.slots[1] = named("TOBIAS");
    const auto lf = run_session(save.bytes(), "1\n2\n6\n\n7\n");
    const auto crlf = run_session(save.bytes(), "1\r\n2\r\n6\r\n\r\n7\r\n");
    EXPECT_EQ(crlf, lf);
    EXPECT_EQ(lf.status, 0);
}

TEST(SessionTest, EveryPromptEndsTheSessionAtTheEndOfInput) {
    SaveFixture save;
    save.slots[0] = named("MIRA");
    // Each input stops at a different screen's read.
    const char* inputs[] = {"1\n",    "2\n",       "3\n",    "4\n", "4\nB\n",         "5\n",
                            "5\n1\n", "5\n1\n1\n", "5\n9\n", "6\n", "2\nignored text"};
    for (const char* input : inputs) {
        const SessionResult result = run_session(save.bytes(), input);
        SCOPED_TRACE(::testing::PrintToString(std::string(input)));
        EXPECT_EQ(result.status, 0);
        ASSERT_GE(result.output.size(), BYE.size());
        EXPECT_EQ(result.output.substr(result.output.size() - BYE.size()), BYE);
        EXPECT_EQ(result.output.find("Bye!"), result.output.size() - BYE.size());
    }
}

}  // namespace
}  // namespace grimspire::testing
