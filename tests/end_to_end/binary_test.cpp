// Runs the real program through pipes, the way another program would drive it.
#include <gtest/gtest.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/every_screen_walk.hpp"
#include "support/inspector_process.hpp"
#include "support/session_runner.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {
namespace {

// Starts the program as a child process, answers its prompts through a pipe, and checks its
// output, exit status and error output. Two tests run a whole session on a temporary save with two
// named slots, one ended by a menu answer and the other by closing the input. The other two give
// it arguments it must refuse and expect status 1. Each test reads to the end of the output before
// it asks for the exit status.
fixture::SaveFixture two_slot_save() {
    fixture::SaveFixture save;
    SlotRecord slot = fixture::slot_in_use();
    slot.name = fixture::name_of("MIRA");
    save.slots[0] = slot;
    slot.name = fixture::name_of("TOBIAS");
    save.slots[1] = slot;
    return save;
}

// Each line is written only once the prompt it answers has arrived, so a prompt held back in a
// buffer makes the test time out instead of passing.
TEST(BinaryTest, EveryPromptArrivesBeforeTheProgramWaitsForItsAnswer) {
    const TempSaveFile file(two_slot_save().bytes());
    InspectorProcess inspector({file.path()});
    struct Step {
        std::string prompt;
        std::string answer;
    };
    // The argument of main_menu follows the selected file: answering 2 to the file list turns
    // main_menu(1) into main_menu(2). An empty answer goes back one level, so after class 1 it
    // takes two of them, one at the item prompt and one at the class prompt, to reach main_menu(2)
    // again.
    const Step steps[] = {
        {main_menu(1), "2\n"},
        {PRESS_ENTER, "\n"},
        {main_menu(1), "1\n"},
        {"8. no file\n\nCurrent file selected: #1\n", "2\n"},
        {main_menu(2), "5\n"},
        {"Select an inventory class or press enter to return.\n", "1\n"},
        {"Select an inventory item or press enter to return.\n", "\n"},
        {"Select an inventory class or press enter to return.\n", "\n"},
        {main_menu(2), "4\n"},
        {"Enter a character for more info or press enter to return.\n", "\n"},
        {main_menu(2), "6\n"},
        {PRESS_ENTER, "\n"},
        {main_menu(2), "7\n"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(inspector.read_until(step.prompt)) << "still waiting for:\n"
                                                       << step.prompt << "\nafter:\n"
                                                       << inspector.transcript();
        ASSERT_TRUE(inspector.send(step.answer));
    }
    // The input is still open here, so the program has to end because of the answer 7 and not
    // because its input ran out.
    ASSERT_TRUE(inspector.read_to_end());
    EXPECT_EQ(inspector.transcript().substr(inspector.transcript().size() - BYE.size()), BYE);
    EXPECT_EQ(inspector.exit_status(), 0);
    EXPECT_EQ(inspector.error_output(), "");
}

TEST(BinaryTest, ClosingInputEndsTheProgramAsExitDoes) {
    const TempSaveFile file(two_slot_save().bytes());
    InspectorProcess inspector({file.path()});
    ASSERT_TRUE(inspector.read_until(main_menu(1)));
    ASSERT_TRUE(inspector.send("1\n"));
    // Waiting for this line makes sure the input closes at the file choice, one level below the
    // main menu.
    ASSERT_TRUE(inspector.read_until("Current file selected: #1\n"));
    inspector.close_input();
    ASSERT_TRUE(inspector.read_to_end());
    EXPECT_EQ(inspector.exit_status(), 0);
    EXPECT_EQ(inspector.transcript().substr(inspector.transcript().size() - BYE.size()), BYE);
}

TEST(BinaryTest, FailuresPrintTheirMessagesOnStandardOutputWithStatusOne) {
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        std::string error;
    };
    const Case cases[] = {
        {{},
         "I need a file name, doofus!\n\n",
         "grimspire-inspect: no save file named (see 'grimspire-inspect --help')\n"},
        {{"/nonexistent/dir/save.sav"},
         "Error: couldn't open the indicated input file.\n\n",
         "grimspire-inspect: cannot open '/nonexistent/dir/save.sav': No such file or directory\n"},
        // Standard input fed by a pipe is not a file: it is never read as one.
        {{"/dev/stdin"},
         "Error: couldn't seek to position for savefile 0\n",
         "grimspire-inspect: '/dev/stdin' is a pipe\n"},
    };
    // Both streams are compared whole, so one extra line on either fails the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // The zero bytes give the /dev/stdin case something to read, so its failure can't come
        // from an empty pipe.
        InspectorProcess inspector(c.arguments);
        // The program may end before it reads this, and then the write fails: no matter.
        static_cast<void>(inspector.send(std::string(64, '\0')));
        inspector.close_input();
        ASSERT_TRUE(inspector.read_to_end());
        EXPECT_EQ(inspector.transcript(), c.output);
        EXPECT_EQ(inspector.exit_status(), 1);
        EXPECT_EQ(inspector.error_output(), c.error);
    }
}

TEST(BinaryTest, ANamedPipeNobodyWritesToFailsInsteadOfWaiting) {
    const std::string fifo =
        ::testing::TempDir() + "/grimspire-unwritten-" + std::to_string(getpid()) + ".fifo";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    InspectorProcess inspector({fifo});
    inspector.close_input();
    const bool ended = inspector.read_to_end();
    unlink(fifo.c_str());
    ASSERT_TRUE(ended) << "the program is still waiting";
    EXPECT_EQ(inspector.transcript(), "Error: couldn't seek to position for savefile 0\n");
    EXPECT_EQ(inspector.exit_status(), 1);
}

// The saves are read into memory off the stack, so a small stack is enough for every mode: with
// the stack's random offset turned off and an empty environment, 16 KiB; with the offset on, 24
// KiB every time. A sanitizer's instrumentation needs far more stack than the program does.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
constexpr bool SANITIZED = __has_feature(address_sanitizer);
#else
constexpr bool SANITIZED = false;
#endif

// The stack limit for the program, set in the child as a shell's ulimit would; the random
// offset of the stack turned off too where the limit is the smallest, so that chance plays no
// part in it.
void stack_of_16_kib_at_a_fixed_place() {
    const rlimit limit{16 * 1024, 16 * 1024};
    if (setrlimit(RLIMIT_STACK, &limit) != 0 || personality(ADDR_NO_RANDOMIZE) == -1) _exit(126);
}
void stack_of_24_kib() {
    const rlimit limit{24 * 1024, 24 * 1024};
    if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(126);
}

TEST(BinaryTest, EveryModeFinishesOnASmallStack) {
    if (SANITIZED) {
        GTEST_SKIP() << "a sanitizer's instrumentation needs a larger stack";
    }
    const TempSaveFile old_save(fixture::demo_save().bytes());
    const TempSaveFile new_save(fixture::demo_save_played_on().bytes());
    const std::vector<std::vector<std::string>> modes = {
        {old_save.path()},
        {"--json", old_save.path()},
        {"--diff", old_save.path(), new_save.path()},
    };
    struct Limit {
        const char* what;
        void (*in_child)();
        int runs;
    };
    for (const Limit limit :
         {Limit{"16 KiB, no random offset", stack_of_16_kib_at_a_fixed_place, 1},
          Limit{"24 KiB", stack_of_24_kib, 20}}) {
        for (const std::vector<std::string>& mode : modes) {
            SCOPED_TRACE(std::string(limit.what) + ", " + mode.front());
            const ProgramRun expected = run_program(mode, every_screen_keys());
            ASSERT_NE(expected.output, "");
            ChildSetup small_stack;
            small_stack.in_child = limit.in_child;
            small_stack.empty_environment = true;
            for (int run = 0; run < limit.runs; ++run) {
                ASSERT_EQ(run_program(mode, every_screen_keys(), small_stack), expected)
                    << "run " << run;
            }
        }
    }
}

}  // namespace
}  // namespace grimspire::testing
