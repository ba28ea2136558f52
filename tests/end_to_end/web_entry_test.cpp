// The web page's entry (src/web_main.cpp), built natively as well, so that it runs here and under
// the sanitizers: whole sessions through the C functions the page calls.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "fixture/save_fixture.hpp"
#include "support/every_screen_walk.hpp"
#include "support/session_runner.hpp"

// What src/web_main.cpp exports to the page.
extern "C" {
int grimspire_run_session(const std::uint8_t* save, std::size_t save_size, const char* name,
                          std::size_t name_size, const char* typed, std::size_t typed_size,
                          std::size_t width);
int grimspire_run_json_dump(const std::uint8_t* save, std::size_t save_size, const char* name,
                            std::size_t name_size);
int grimspire_run_comparison(const std::uint8_t* old_save, std::size_t old_size,
                             const char* old_name, std::size_t old_name_size,
                             const std::uint8_t* new_save, std::size_t new_size,
                             const char* new_name, std::size_t new_name_size);
const char* grimspire_output_data();
std::size_t grimspire_output_size();
const char* grimspire_error_data();
std::size_t grimspire_error_size();
int grimspire_waited_for_line();
std::size_t grimspire_shown_size();
std::size_t grimspire_save_file_size();
std::size_t grimspire_safe_text(const char* text, std::size_t size);
const char* grimspire_safe_text_data();
int grimspire_run_details(const std::uint8_t* save, std::size_t save_size);
std::size_t grimspire_demo_save();
const std::uint8_t* grimspire_demo_save_data();
}

namespace grimspire::testing {
namespace {

std::string last_output() {
    return {grimspire_output_data(), grimspire_output_size()};
}
std::string last_error() {
    return {grimspire_error_data(), grimspire_error_size()};
}

// Where the terminal program would sit waiting for the user: its input is the typed bytes and
// then a read that never returns, stood in for by an exception that stops the session there.
struct WouldWait {};
class InputThatWaits final : public InputSource {
  public:
    explicit InputThatWaits(std::string_view typed) : typed_(typed) {}
    std::size_t read_some(std::span<char> buffer) override {
        if (typed_.empty()) {
            throw WouldWait{};
        }
        const std::size_t count = typed_.copy(buffer.data(), buffer.size());
        typed_.remove_prefix(count);
        return count;
    }

  private:
    std::string_view typed_;
};

// The output a terminal shows when the session waits after `typed`; empty when it never waits.
std::string shown_while_waiting(const fixture::Bytes& save, std::string_view typed) {
    MemorySaveFile file(save);
    InputThatWaits in(typed);
    StringOutput out;
    StringOutput err;
    try {
        run_loaded_session(file, in, out, err);
    } catch (const WouldWait&) {
        return out.text();
    }
    return {};
}

TEST(WebEntryTest, ASessionShowsWhatATerminalShowsUntilItWaits) {
    const fixture::Bytes demo = fixture::demo_save().bytes();
    const fixture::Bytes short_save = fixture::resized(demo, 1000);
    struct Case {
        const fixture::Bytes& save;
        std::string typed;
        bool waits;
        std::string name = {};  // as the page names the file; its path on disk when empty
    };
    const Case cases[] = {
        {demo, "", true},
        {demo, "\n", true},  // a lone Enter
        {demo, "1\n5\n2\n", true},
        {demo, "5\n1\n3", true},  // the last line not yet ended
        {demo, every_screen_keys(), false},
        {demo, "7\nmore lines after Exit\n", false},
        {short_save, "", false},
        {short_save, "2\n", false},
        {short_save, "", false, "s"},  // a name of one byte, which standard error quotes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.typed) + ", " + std::to_string(c.save.size()) +
                     ", " + c.name);
        const TempSaveFile file(c.save);
        const std::string name = c.name.empty() ? file.path() : c.name;
        const int status = grimspire_run_session(c.save.data(), c.save.size(), name.data(),
                                                 name.size(), c.typed.data(), c.typed.size(), 0);
        // The program names the file by the path it was given, the page by the name it was
        // given: what standard error says is otherwise the same.
        SessionResult expected = run_with_arguments({file.path()}, c.typed);
        const std::string path_quoted = "'" + file.path() + "'";
        const std::string name_quoted = "'" + name + "'";
        for (std::size_t at = expected.error.find(path_quoted); at != std::string::npos;
             at = expected.error.find(path_quoted, at + name_quoted.size())) {
            expected.error.replace(at, path_quoted.size(), name_quoted);
        }
        EXPECT_EQ((SessionResult{last_output(), status, last_error()}), expected);
        EXPECT_EQ(grimspire_waited_for_line(), c.waits ? 1 : 0);
        EXPECT_EQ(last_output().substr(0, grimspire_shown_size()),
                  c.waits ? shown_while_waiting(c.save, c.typed) : last_output());
    }
}

// Given a width, the page's session is the program's with --width, and a width below the
// narrowest is laid out as a terminal that narrow would be, for the narrowest.
TEST(WebEntryTest, AWidthLaysTheSessionOutAsTheOptionDoes) {
    const fixture::Bytes demo = fixture::demo_save().bytes();
    const TempSaveFile file(demo);
    const std::string name = file.path();
    const std::string typed = every_screen_keys();
    struct Case {
        std::size_t width;
        const char* option;
    };
    for (const Case& c : {Case{40, "40"}, Case{57, "57"}, Case{12, "40"}}) {
        SCOPED_TRACE(c.width);
        const int status = grimspire_run_session(demo.data(), demo.size(), name.data(), name.size(),
                                                 typed.data(), typed.size(), c.width);
        const SessionResult expected = run_with_arguments({"--width", c.option, name}, typed);
        EXPECT_EQ((SessionResult{last_output(), status, last_error()}), expected);
        EXPECT_NE(expected.output, run_with_arguments({name}, typed).output);
    }
}

TEST(WebEntryTest, NothingTypedAndNoSaveAreEmptyInputs) {
    const TempSaveFile file({});
    const std::string name = file.path();
    const int status = grimspire_run_session(nullptr, 0, name.data(), name.size(), nullptr, 0, 0);
    EXPECT_EQ((SessionResult{last_output(), status, last_error()}), run_with_arguments({name}, ""));
    EXPECT_EQ(grimspire_waited_for_line(), 0);
}

TEST(WebEntryTest, TheJsonDumpIsTheOneTheOptionWrites) {
    const fixture::Bytes demo = fixture::demo_save().bytes();
    for (const fixture::Bytes& save : {demo, fixture::resized(demo, 3000)}) {
        SCOPED_TRACE(save.size());
        const TempSaveFile file(save);
        const std::string name = file.path();
        const int status =
            grimspire_run_json_dump(save.data(), save.size(), name.data(), name.size());
        EXPECT_EQ((SessionResult{last_output(), status, last_error()}),
                  run_with_arguments({"--json", name}, ""));
    }
}

// The page's comparison is the one --diff --json writes, on saves that differ, that do not, and
// that cannot be loaded, either or both; each save named as the program names its path.
TEST(WebEntryTest, TheComparisonIsTheOneTheOptionWrites) {
    const fixture::Bytes demo = fixture::demo_save().bytes();
    const fixture::Bytes played_on = fixture::demo_save_played_on().bytes();
    const fixture::Bytes short_save = fixture::resized(demo, 3000);
    const fixture::Bytes empty;
    struct Case {
        const fixture::Bytes& old_save;
        const fixture::Bytes& new_save;
        int status;
    };
    const Case cases[] = {
        {demo, played_on, 1},  {played_on, demo, 1},        {demo, demo, 0},  {demo, short_save, 2},
        {short_save, demo, 2}, {short_save, short_save, 2}, {empty, demo, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.old_save.size()) + " against " +
                     std::to_string(c.new_save.size()));
        const TempSaveFile old_file(c.old_save);
        const TempSaveFile new_file(c.new_save);
        const std::string old_name = old_file.path();
        const std::string new_name = new_file.path();
        const int status = grimspire_run_comparison(
            c.old_save.data(), c.old_save.size(), old_name.data(), old_name.size(),
            c.new_save.data(), c.new_save.size(), new_name.data(), new_name.size());
        EXPECT_EQ(status, c.status);
        EXPECT_EQ((SessionResult{last_output(), status, last_error()}),
                  run_with_arguments({"--diff", "--json", old_name, new_name}, ""));
    }
}

// The page hands over only as much of a file as the core reads, and shows the file's name as
// the program's standard error quotes it: both must be what the program does with the file.
TEST(WebEntryTest, ThePageReadsAsMuchOfAFileAsTheProgramAndQuotesItsNameAlike) {
    const fixture::Bytes longer =
        fixture::resized(fixture::demo_save().bytes(), SAVE_FILE_SIZE + 5000, 0xAB);
    const TempSaveFile file(longer);
    const std::string name = file.path();
    const std::string typed = "1\n5\n2\n";
    const int status = grimspire_run_session(longer.data(), grimspire_save_file_size(), name.data(),
                                             name.size(), typed.data(), typed.size(), 0);
    EXPECT_EQ((SessionResult{last_output(), status, last_error()}),
              run_with_arguments({name}, typed));

    const std::string missing =
        "a\xe2\x80\xae"
        "b\x1b[2J.sav";
    const std::size_t size = grimspire_safe_text(missing.data(), missing.size());
    const std::string shown(grimspire_safe_text_data(), size);
    EXPECT_EQ(shown, "a?b?[2J.sav");
    EXPECT_EQ(run_with_arguments({missing}, "").error,
              "grimspire-inspect: cannot open '" + shown + "': No such file or directory\n");
}

// The demo save the page offers is the one the tools write, made by the same encoder.
TEST(WebEntryTest, TheDemoSaveIsTheOneTheToolsWrite) {
    for (int call = 0; call < 2; ++call) {
        const std::size_t size = grimspire_demo_save();
        EXPECT_EQ(fixture::Bytes(grimspire_demo_save_data(), grimspire_demo_save_data() + size),
                  fixture::demo_save().bytes());
    }
}

// The overview's details: for each file in use, what the dump names, with the words and bonuses
// the screens show for it; nothing for a save that cannot be loaded.
TEST(WebEntryTest, TheDetailsNameWhatTheDumpNamesInTheScreensWords) {
    fixture::SaveFixture unknown;
    unknown.slots[2] = fixture::slot_in_use();
    unknown.slots[2]->attribute_card = 21;
    unknown.slots[2]->action_card = 11;
    unknown.slots[2]->armor = 55;
    unknown.slots[2]->arm_2 = 255;
    for (const fixture::Bytes& save : {fixture::demo_save().bytes(), unknown.bytes()}) {
        ASSERT_EQ(grimspire_run_details(save.data(), save.size()), 0);
        const auto details = nlohmann::json::parse(last_output());
        ASSERT_EQ(grimspire_run_json_dump(save.data(), save.size(), "s", 1), 0);
        const auto dump = nlohmann::json::parse(last_output());
        ASSERT_EQ(details["slots"].size(), SLOT_COUNT);
        for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
            SCOPED_TRACE(k);
            const auto& slot = dump["slots"][k];
            const auto& detail = details["slots"][k];
            ASSERT_EQ(detail.is_null(), !slot["in_use"].get<bool>());
            if (detail.is_null()) {
                continue;
            }
            const auto names = [](const nlohmann::json& entries) {
                std::vector<std::string> found;
                for (const auto& entry : entries) {
                    found.push_back(entry.is_string() ? entry.get<std::string>()
                                                      : entry["name"].get<std::string>());
                }
                return found;
            };
            EXPECT_EQ(names(detail["dss_cards"]), names(slot["dss_cards"]));
            EXPECT_EQ(names(detail["items"]), names(slot["items"]));
            EXPECT_EQ(names(detail["relics"]), names(slot["relics"]));

            // What the file wears, as its equipment page shows it.
            const std::string typed = "1\n" + std::to_string(k + 1) + "\n3\n";
            const std::string page = run_session(save, typed).output;
            for (const char* key : {"action_card", "attribute_card", "armor", "arm_1", "arm_2"}) {
                SCOPED_TRACE(key);
                const auto& worn = detail["equipment"][key];
                EXPECT_EQ(worn["name"], slot["equipment"][key]["name"]);
                const std::string description = worn["description"];
                if (!worn.contains("rarity")) {
                    EXPECT_NE(page.find('"' + description + "\"\n"), std::string::npos);
                    continue;
                }
                char bonuses[80];
                std::snprintf(bonuses, sizeof bonuses,
                              "* STR: %+4d, DEF: %+4d, INT: %+4d, LCK: %+4d, Rarity: %d\n",
                              worn["STR"].get<int>(), worn["DEF"].get<int>(),
                              worn["INT"].get<int>(), worn["LCK"].get<int>(),
                              worn["rarity"].get<int>());
                EXPECT_NE(page.find("* " + description + "\n" + bonuses), std::string::npos)
                    << page;
            }
        }
    }
    const fixture::Bytes short_save = fixture::resized(fixture::demo_save().bytes(), 3000);
    EXPECT_EQ(grimspire_run_details(short_save.data(), short_save.size()), 1);
    EXPECT_EQ(last_output(), "");
}

}  // namespace
}  // namespace grimspire::testing
