// The real program keeps nothing its parent left open: once it has opened its save files, every
// other descriptor above standard error is closed before a byte is read, so no filter has to tell
// a parent's files from the program's own. Opening first lets /dev/fd/N name what was handed down.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "fixture/save_fixture.hpp"
#include "support/inspector_process.hpp"
#include "support/session_runner.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {
namespace {

// Descriptors 3 to 9 open on /dev/null, inherited across the program's start.
void open_descriptors_3_to_9() {
    const int null = open("/dev/null", O_RDWR);
    for (int target = 3; target <= 9; ++target) {
        if (target != null) dup2(null, target);
    }
    if (null > 9) close(null);
}

TEST(InheritedDescriptorsTest, ASessionWaitingForInputHoldsNoneOfThem) {
    const TempSaveFile save(fixture::demo_save().bytes());
    ChildSetup setup;
    setup.in_child = open_descriptors_3_to_9;
    InspectorProcess inspector({save.path()}, setup);
    ASSERT_TRUE(inspector.read_until(main_menu(1)));
    std::map<int, std::string> open = inspector.open_descriptors();
    // Its standard streams, the test's pipes, and the save file alone, opened while those it
    // inherited were still open, so above them.
    for (const int standard : {0, 1, 2}) {
        EXPECT_EQ(open[standard].rfind("pipe:", 0), 0U) << standard << ": " << open[standard];
        open.erase(standard);
    }
    ASSERT_EQ(open.size(), 1U);
    EXPECT_GT(open.begin()->first, 9);
    EXPECT_EQ(open.begin()->second, std::filesystem::canonical(save.path()).string());
    ASSERT_TRUE(inspector.send("7\n"));
    inspector.close_input();
    EXPECT_EQ(inspector.exit_status(), 0);
}

// The descriptor a parent hands down for a save named /dev/fd/N, as a shell's <(...) does.
constexpr int HANDED_DOWN = 57;

// Puts `descriptor` at HANDED_DOWN, inherited by the programs started until it is closed.
void hand_down(int descriptor) {
    ASSERT_EQ(dup2(descriptor, HANDED_DOWN), HANDED_DOWN);
    close(descriptor);
}

TEST(InheritedDescriptorsTest, ASaveNamedByTheDescriptorItWasHandedDownAs) {
    const fixture::Bytes bytes = fixture::demo_save().bytes();
    const TempSaveFile save(bytes);
    const std::string handed_down = "/dev/fd/" + std::to_string(HANDED_DOWN);
    const ProgramRun from_its_path = run_program({"--json", save.path()}, "");
    ASSERT_EQ(from_its_path.status, 0);

    // A regular file opens and reads as under its own path.
    hand_down(open(save.path().c_str(), O_RDONLY));
    EXPECT_EQ(run_program({"--json", handed_down}, ""), from_its_path);
    close(HANDED_DOWN);

    // A pipe is refused for what it is, before the open could wait or take its bytes.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], bytes.data(), 4096), 4096);
    close(ends[1]);
    hand_down(ends[0]);
    const ProgramRun from_a_pipe = run_program({"--json", handed_down}, "");
    close(HANDED_DOWN);
    EXPECT_EQ(from_a_pipe,
              (ProgramRun{"", "grimspire-inspect: '" + handed_down + "' is a pipe\n", 1}));
}

}  // namespace
}  // namespace grimspire::testing
