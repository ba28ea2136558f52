// --watch through the real program: a save written in each way a game, an emulator or a copy tool
// writes one, and what the watch shows of it, on standard output and error, and its status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/file_text.hpp"
#include "support/inspector_process.hpp"
#include "watch/temp_folder.hpp"
#include "watch/watch.hpp"

namespace grimspire::testing {
namespace {

using namespace std::chrono_literals;

// A zone given by rule, so that the stamps' offset is known without the system's zone files.
const std::string ZONE = "TZ=<+0130>-1:30";
const std::string STAMP_PATTERN = R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\+01:30)";

std::string golden(const std::string& path) {
    return file_text(GRIMSPIRE_SOURCE_DIR "/tests/" + path);
}

// The transcript with each line that is a time stamp of the zone written as "<time>": a line
// that is not one stays as it is, and fails the comparison.
std::string stamps_hidden(const std::string& transcript) {
    static const std::regex stamp_line("(^|\n)" + STAMP_PATTERN + "\n");
    return std::regex_replace(transcript, stamp_line, "$1<time>\n");
}

class WatchSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.made());
        save = folder.file("game.sav");
        ASSERT_TRUE(rewrite_in_place(save, demo));
    }

    // Starts the program on the save, run from its folder, and waits until it sleeps in its wait.
    std::unique_ptr<InspectorProcess> start(std::vector<std::string> options = {}) {
        options.insert(options.begin(), "--watch");
        options.emplace_back("game.sav");
        ChildSetup setup;
        setup.working_directory = folder.path();
        setup.environment = {ZONE};
        auto inspector = std::make_unique<InspectorProcess>(options, setup);
        EXPECT_TRUE(inspector->wait_until_in_call(SYS_ppoll));
        return inspector;
    }

    TempFolder folder;
    std::string save;
    const fixture::Bytes demo = fixture::demo_save().bytes();
    const fixture::Bytes played = fixture::demo_save_played_on().bytes();
    const std::string played_on = golden("comparison/golden/demo_played_on.txt");
    const std::string played_back = golden("watch/golden/demo_played_back.txt");
};

// One session through every way of writing the save, each change shown once, in order: rewritten
// in place, replaced by a rename, written by a program that keeps it open, rewritten with the same
// bytes (nothing shown), cut short (said once on standard error however often it is written so)
// and written whole again, then the folder removed, which ends the watch with status 1. A rewrite
// in place empties the save for a moment, which a read that a write before it woke could see: the
// session lets the watch settle after each write that shows nothing, and cuts the save short by
// renames, which no read sees half done.
TEST_F(WatchSessionTest, FollowsEveryWayOfWritingTheSaveUntilItsFolderGoes) {
    ASSERT_FALSE(played_on.empty());
    ASSERT_FALSE(played_back.empty());
    const auto inspector = start();
    const auto settle = [&inspector] {
        std::this_thread::sleep_for(2 * watch::QUIET_AFTER_MODIFY);
        EXPECT_TRUE(inspector->wait_until_in_call(SYS_ppoll));
    };
    std::string expected = "<time>\n" + played_on;
    ASSERT_TRUE(rewrite_in_place(save, played));
    ASSERT_TRUE(inspector->read_until(played_on)) << inspector->transcript();

    ASSERT_TRUE(replace_by_rename(save, demo));
    expected += "\n<time>\n" + played_back;
    ASSERT_TRUE(inspector->read_until(played_back)) << inspector->transcript();

    const int kept_open = open(save.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(kept_open, 0);
    ASSERT_TRUE(write_bytes(kept_open, played));
    expected += "\n<time>\n" + played_on;
    ASSERT_TRUE(inspector->read_until(played_on)) << inspector->transcript();
    close(kept_open);  // its close shows nothing more: the bytes are those shown
    settle();

    ASSERT_TRUE(rewrite_in_place(save, played));
    settle();

    // Both short versions are taken in before the whole one comes, however slow the machine.
    const fixture::Bytes cut_short = fixture::resized(demo, 100);
    ASSERT_TRUE(replace_by_rename(save, cut_short));
    ASSERT_TRUE(replace_by_rename(save, cut_short));
    settle();
    ASSERT_TRUE(replace_by_rename(save, demo));
    expected += "\n<time>\n" + played_back;
    ASSERT_TRUE(inspector->read_until(played_back)) << inspector->transcript();

    std::filesystem::remove_all(folder.path());
    EXPECT_EQ(inspector->exit_status(), 1);
    EXPECT_EQ(stamps_hidden(inspector->transcript()), expected);
    EXPECT_EQ(inspector->error_output(),
              "grimspire-inspect: 'game.sav': 100 bytes, a save file holds at least 7824\n"
              "grimspire-inspect: the folder of 'game.sav' went away: the watch ends\n");
}

// The text follows --width as --diff's does, and --files compares the one pair.
TEST_F(WatchSessionTest, LaysTheTextOutAsTheComparisonDoes) {
    const auto inspector = start({"--width", "40"});
    ASSERT_TRUE(rewrite_in_place(save, played));
    const std::string at_40 = golden("comparison/golden/demo_played_on_at_40.txt");
    ASSERT_TRUE(inspector->read_until(at_40)) << inspector->transcript();
    std::filesystem::remove_all(folder.path());
    EXPECT_EQ(inspector->exit_status(), 1);
    EXPECT_EQ(stamps_hidden(inspector->transcript()), "<time>\n" + at_40);
}

// With --jsonl each change is one line: the chain's record of the pair, the save's path on both
// sides, with the time first.
TEST_F(WatchSessionTest, WritesEachChangeAsALineOfJson) {
    const auto inspector = start({"--jsonl"});
    ASSERT_TRUE(replace_by_rename(save, played));
    ASSERT_TRUE(inspector->read_until("}\n")) << inspector->transcript();
    std::filesystem::remove_all(folder.path());
    EXPECT_EQ(inspector->exit_status(), 1);
    const std::string line = inspector->transcript();
    const std::string head = R"({"time":")";
    ASSERT_TRUE(line.starts_with(head)) << line;
    const std::string stamp = line.substr(head.size(), line.find('"', head.size()) - head.size());
    EXPECT_TRUE(std::regex_match(stamp, std::regex(STAMP_PATTERN))) << stamp;
    const auto record = nlohmann::ordered_json::parse(line);
    EXPECT_EQ(record.dump(), line.substr(0, line.size() - 1));  // compact, one line
    const auto expected = nlohmann::ordered_json{
        {"time", stamp},
        {"old_path", "game.sav"},
        {"new_path", "game.sav"},
        {"comparison",
         nlohmann::ordered_json::parse(golden("comparison/golden/demo_played_on.json"))}};
    EXPECT_EQ(record, expected);
}

// A stop signal ends the watch with status 0, whether it comes while the watch sleeps or just as
// a change is being shown; standard error stays empty.
TEST_F(WatchSessionTest, EndsWithStatusZeroOnAStopSignal) {
    for (const int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        const auto inspector = start();
        ASSERT_EQ(kill(inspector->pid(), signal_number), 0);
        EXPECT_EQ(inspector->exit_status(), 0);
        EXPECT_EQ(inspector->transcript(), "");
        EXPECT_EQ(inspector->error_output(), "");
    }
    const auto inspector = start();
    ASSERT_TRUE(rewrite_in_place(save, played));
    ASSERT_EQ(kill(inspector->pid(), SIGTERM), 0);
    EXPECT_EQ(inspector->exit_status(), 0);
    EXPECT_EQ(inspector->error_output(), "");
}

// A save that cannot be read when the watch starts ends it at once, saying why.
TEST_F(WatchSessionTest, ASaveThatCannotBeReadAtTheStartEndsIt) {
    ASSERT_TRUE(rewrite_in_place(save, fixture::resized(demo, 100)));
    ChildSetup setup;
    setup.working_directory = folder.path();
    InspectorProcess inspector({"--watch", "game.sav"}, setup);
    EXPECT_EQ(inspector.exit_status(), 1);
    EXPECT_EQ(inspector.error_output(),
              "grimspire-inspect: 'game.sav': 100 bytes, a save file holds at least 7824\n");
}

}  // namespace
}  // namespace grimspire::testing
