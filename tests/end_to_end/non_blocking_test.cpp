// The real program on pipes that a parent left non-blocking, as event loops leave theirs: answers
// that arrive slowly are waited for, and so is room in an output pipe that is drained slowly.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/every_screen_walk.hpp"
#include "support/inspector_process.hpp"
#include "support/session_runner.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {
namespace {

using std::chrono::milliseconds;

TEST(NonBlockingTest, AnswersThatArriveSlowlyOnANonBlockingInputAreWaitedFor) {
    const TempSaveFile save(fixture::demo_save().bytes());
    const std::string keys = every_screen_keys();
    const SessionResult expected = run_with_arguments({save.path()}, keys);

    ChildSetup setup;
    setup.non_blocking_input = true;
    InspectorProcess inspector({save.path()}, setup);
    // The first byte of each line and then the rest, each after the program has had time to
    // find its input empty.
    const std::string_view all = keys;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\n', start) + 1;
        for (const std::string_view piece :
             {all.substr(start, 1), all.substr(start + 1, end - start - 1)}) {
            std::this_thread::sleep_for(milliseconds(1));
            if (!piece.empty()) {
                ASSERT_TRUE(inspector.send(piece));
            }
        }
        start = end;
    }
    inspector.close_input();
    ASSERT_TRUE(inspector.read_to_end(std::chrono::seconds(30)));
    EXPECT_EQ(
        SessionResult(inspector.transcript(), inspector.exit_status(), inspector.error_output()),
        expected);
}

TEST(NonBlockingTest, ANonBlockingOutputThatDrainsSlowlyGetsEveryByte) {
    const TempSaveFile save(fixture::demo_save().bytes());
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
    };
    const Case cases[] = {
        {"the JSON dump", {"--json", save.path()}, ""},
        {"every screen", {save.path()}, every_screen_keys()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SessionResult expected = run_with_arguments(c.arguments, c.input);
        // A pipe of one page, read a few hundred bytes at a time: the program finds it full
        // again and again.
        ChildSetup setup;
        setup.non_blocking_output = true;
        setup.output_pipe_size = 4096;
        InspectorProcess inspector(c.arguments, setup);
        if (!c.input.empty()) {
            // All of it fits in the input pipe, so the program never waits for it.
            ASSERT_TRUE(inspector.send(c.input));
        }
        inspector.close_input();
        ASSERT_TRUE(inspector.read_to_end_slowly(700, milliseconds(1)));
        EXPECT_EQ(SessionResult(inspector.transcript(), inspector.exit_status(),
                                inspector.error_output()),
                  expected);
    }
}

}  // namespace
}  // namespace grimspire::testing
