#include "watch/watch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "watch/temp_folder.hpp"

namespace grimspire::watch {
namespace {

using namespace std::chrono_literals;
using grimspire::testing::TempFolder;

const std::vector<std::uint8_t> FIRST_VERSION(64, 0x11);
const std::vector<std::uint8_t> SECOND_VERSION(64, 0x22);

// A quiet time that no prompt report may come near: a report that waited for it was late.
constexpr auto LONG_QUIET = 3s;

class FolderWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.made());
        save_path = folder.file("game.sav");
        ASSERT_TRUE(grimspire::testing::rewrite_in_place(save_path, FIRST_VERSION));
        Resolution resolution = resolve_save_path(save_path.c_str());
        ASSERT_TRUE(resolution.save) << std::strerror(resolution.error_number);
        save = *resolution.save;
    }

    // The time `watch.wait()` took, and what it ended with.
    static std::pair<Event, std::chrono::steady_clock::duration> timed_wait(FolderWatch& watch) {
        const auto start = std::chrono::steady_clock::now();
        const Event event = watch.wait();
        return {event, std::chrono::steady_clock::now() - start};
    }

    TempFolder folder;
    std::string save_path;
    WatchedSave save;
};

TEST_F(FolderWatchTest, ResolvesTheSavesFolderAndName) {
    EXPECT_EQ(save.name, "game.sav");
    EXPECT_EQ(save.folder, std::filesystem::canonical(folder.path()).string());
    EXPECT_EQ(save.path, save.folder + "/game.sav");
    // A link to the save and a path through ".." resolve to the save itself.
    const std::string link = folder.file("link.sav");
    ASSERT_EQ(symlink("game.sav", link.c_str()), 0);
    const std::string roundabout = folder.path() + "/../" +
                                   std::filesystem::path(folder.path()).filename().string() +
                                   "/link.sav";
    const Resolution resolved = resolve_save_path(roundabout.c_str());
    ASSERT_TRUE(resolved.save);
    EXPECT_EQ(resolved.save->path, save.path);
    EXPECT_EQ(resolved.save->folder, save.folder);
    EXPECT_EQ(resolved.save->name, "game.sav");
}

TEST_F(FolderWatchTest, AMissingSaveIsNotResolved) {
    const Resolution resolution = resolve_save_path(folder.file("none.sav").c_str());
    EXPECT_FALSE(resolution.save);
    EXPECT_EQ(resolution.error_number, ENOENT);
}

// Each way a save is written is reported once, and at once where the writer closed it or moved
// it into place: a report that waited for the quiet time would be late.
struct WriteCase {
    const char* name;
    std::function<bool(const std::string& path)> write;
};

TEST_F(FolderWatchTest, ReportsEachWayOfWritingTheSaveAtOnce) {
    const std::vector<WriteCase> cases = {
        {"rewritten in place",
         [](const std::string& path) {
             return grimspire::testing::rewrite_in_place(path, SECOND_VERSION);
         }},
        {"replaced by a rename",
         [](const std::string& path) {
             return grimspire::testing::replace_by_rename(path, SECOND_VERSION);
         }},
        {"rewritten with the same bytes",
         [](const std::string& path) {
             return grimspire::testing::rewrite_in_place(path, FIRST_VERSION);
         }},
        {"written beside and moved in from another name",
         [](const std::string& path) {
             const std::string other = path + ".tmp";
             return grimspire::testing::rewrite_in_place(other, SECOND_VERSION) &&
                    rename(other.c_str(), path.c_str()) == 0;
         }},
    };
    for (const WriteCase& write_case : cases) {
        SCOPED_TRACE(write_case.name);
        FolderWatch watch(save, LONG_QUIET);
        ASSERT_TRUE(watch.started()) << std::strerror(watch.error_number());
        ASSERT_TRUE(write_case.write(save_path));
        const auto [event, took] = timed_wait(watch);
        EXPECT_EQ(event, Event::Written);
        EXPECT_LT(took, LONG_QUIET / 2);
    }
}

// A program that keeps the save open writes it and pauses: the save counts as written once it has
// been quiet for the quiet time after its last write, and not before.
TEST_F(FolderWatchTest, ASaveKeptOpenIsReportedOnceQuiet) {
    FolderWatch watch(save);
    ASSERT_TRUE(watch.started());
    const int descriptor = open(save_path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // Three writes a little apart, each of which must put the report off again.
    std::thread writer([descriptor] {
        for (int piece = 0; piece < 3; ++piece) {
            (void)grimspire::testing::write_bytes(descriptor, std::span(SECOND_VERSION).first(16));
            std::this_thread::sleep_for(QUIET_AFTER_MODIFY / 2);
        }
    });
    const auto [event, took] = timed_wait(watch);
    writer.join();
    EXPECT_EQ(event, Event::Written);
    // The last write comes two halves of the quiet time after the first, give or take the
    // thread's start.
    EXPECT_GE(took, QUIET_AFTER_MODIFY * 7 / 4);
    EXPECT_LT(took, 10 * QUIET_AFTER_MODIFY);
    close(descriptor);
}

// What happens to the folder's other files is slept through: only the save's own write ends the
// wait, however much goes on beside it first.
TEST_F(FolderWatchTest, OtherFilesOfTheFolderAreSleptThrough) {
    FolderWatch watch(save, LONG_QUIET);
    ASSERT_TRUE(watch.started());
    const std::string other = folder.file("other.sav");
    ASSERT_TRUE(grimspire::testing::rewrite_in_place(other, SECOND_VERSION));
    ASSERT_TRUE(grimspire::testing::replace_by_rename(folder.file("game.sav.bak"), SECOND_VERSION));
    const int descriptor = open(other.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_TRUE(grimspire::testing::write_bytes(descriptor, SECOND_VERSION));
    constexpr auto pause = 300ms;
    std::thread writer([this, pause] {
        std::this_thread::sleep_for(pause);
        (void)grimspire::testing::rewrite_in_place(save_path, SECOND_VERSION);
    });
    const auto [event, took] = timed_wait(watch);
    writer.join();
    close(descriptor);
    EXPECT_EQ(event, Event::Written);
    EXPECT_GE(took, pause);
    EXPECT_LT(took, LONG_QUIET / 2);
}

// The folder going away ends the watch, however it goes: removed, or moved elsewhere.
TEST_F(FolderWatchTest, TheFolderGoingAwayEndsIt) {
    const std::vector<std::pair<const char*, std::function<bool()>>> cases = {
        {"removed",
         [this] { return unlink(save_path.c_str()) == 0 && rmdir(folder.path().c_str()) == 0; }},
        {"moved away",
         [this] {
             return rename(folder.path().c_str(), (folder.path() + "-moved").c_str()) == 0 &&
                    rename((folder.path() + "-moved").c_str(), folder.path().c_str()) == 0;
         }},
    };
    // The moves come first, since the folder is there again after them.
    for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
        SCOPED_TRACE(it->first);
        FolderWatch watch(save, LONG_QUIET);
        ASSERT_TRUE(watch.started());
        ASSERT_TRUE(it->second());
        EXPECT_EQ(watch.wait(), Event::FolderGone);
    }
}

TEST_F(FolderWatchTest, AFolderThatIsNotThereDoesNotStart) {
    WatchedSave gone = save;
    gone.folder = folder.file("none");
    const FolderWatch watch(gone);
    EXPECT_FALSE(watch.started());
    EXPECT_EQ(watch.error_number(), ENOENT);
    EXPECT_EQ(watch.descriptor(), -1);
}

std::tm broken_down(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    return local;
}

TEST(TimeStampTest, WritesIso8601WithTheOffset) {
    struct Case {
        std::tm local;
        long offset;
        const char* stamp;
    };
    const std::array cases = {
        Case{broken_down(2027, 1, 4, 23, 40, 12), 3600, "2027-01-04T23:40:12+01:00"},
        Case{broken_down(2027, 7, 4, 0, 0, 0), 0, "2027-07-04T00:00:00+00:00"},
        Case{broken_down(1999, 12, 31, 23, 59, 59), -(3 * 3600 + 30 * 60),
             "1999-12-31T23:59:59-03:30"},
        Case{broken_down(2030, 2, 28, 5, 6, 7), 5 * 3600 + 45 * 60, "2030-02-28T05:06:07+05:45"},
        Case{broken_down(999, 3, 1, 1, 2, 3), -10 * 3600, "0999-03-01T01:02:03-10:00"},
    };
    for (const Case& stamp_case : cases) {
        EXPECT_EQ(format_time_stamp(stamp_case.local, stamp_case.offset), stamp_case.stamp);
    }
}

// The zone's offset at the moment stamped, summer time included, in a zone given by rule so that
// the test needs no zone files.
TEST(TimeStampTest, TheLocalTimeCarriesTheZonesOffsetAtThatMoment) {
    const char* before = std::getenv("TZ");
    const std::string kept = before != nullptr ? before : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    load_local_time_zone();
    EXPECT_EQ(local_time_stamp(1799102412), "2027-01-04T23:40:12+01:00");
    EXPECT_EQ(local_time_stamp(1814740812), "2027-07-05T00:40:12+02:00");
    setenv("TZ", "<-0330>3:30", 1);
    load_local_time_zone();
    EXPECT_EQ(local_time_stamp(1799102412), "2027-01-04T19:10:12-03:30");
    if (before != nullptr) {
        setenv("TZ", kept.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    load_local_time_zone();
}

}  // namespace
}  // namespace grimspire::watch
