// The real program keeps nothing its parent left open: every descriptor above standard error is
// closed as it starts, before it opens the save file, so no filter has to tell a parent's files
// from the program's own.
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
    // Its standard streams, the test's pipes, and the save file in the first descriptor free.
    for (const int standard : {0, 1, 2}) {
        EXPECT_EQ(open[standard].rfind("pipe:", 0), 0U) << standard << ": " << open[standard];
        open.erase(standard);
    }
    const std::map<int, std::string> others = {
        {3, std::filesystem::canonical(save.path()).string()}};
    EXPECT_EQ(open, others);
    ASSERT_TRUE(inspector.send("7\n"));
    inspector.close_input();
    EXPECT_EQ(inspector.exit_status(), 0);
}

}  // namespace
}  // namespace grimspire::testing
