// The real program on pipes that a parent left non-blocking, as event loops leave theirs: answers
// that arrive slowly are waited for, and so is room in an output pipe that is drained slowly; a
// wait that a stop and continue or a tracer interrupts goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The end of a non-blocking input, found after the program waited for it, ends the session as
// Exit does, at whichever prompt it waits.
TEST(NonBlockingTest, ANonBlockingInputThatClosesWhileTheProgramWaitsEndsTheSession) {
    const TempSaveFile save(fixture::demo_save().bytes());
    for (const std::string keys : {"", "1\n2\n", "4\n1\n"}) {
        SCOPED_TRACE(keys);
        const SessionResult expected = run_with_arguments({save.path()}, keys);
        ChildSetup setup;
        setup.non_blocking_input = true;
        InspectorProcess inspector({save.path()}, setup);
        ASSERT_TRUE(inspector.send(keys));
        ASSERT_TRUE(inspector.wait_until_input_taken());
        // Its only sleep is the wait for more input, after a read that found none.
        ASSERT_TRUE(inspector.wait_until_asleep());
        inspector.close_input();
        ASSERT_TRUE(inspector.read_to_end());
        EXPECT_EQ(SessionResult(inspector.transcript(), inspector.exit_status(),
                                inspector.error_output()),
                  expected);
    }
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

// A session left waiting in poll: for an answer on a non-blocking input, or for room in a full
// non-blocking output. Once the wait has been interrupted, the answers are sent or the output
// read, and the session must end as it ends undisturbed.
struct Wait {
    const char* what;
    std::vector<std::string> arguments;
    bool for_input;
};

ChildSetup setup_for(const Wait& wait) {
    ChildSetup setup;
    if (wait.for_input) {
        setup.non_blocking_input = true;
    } else {
        setup.non_blocking_output = true;
        setup.output_pipe_size = 4096;  // a page: the JSON dump fills it a few times over
    }
    // A tracer that is no parent of the program may then attach where the system lets a
    // process only trace its own children (Yama's ptrace_scope 1).
    setup.in_child = [] { prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0); };
    return setup;
}

std::vector<Wait> waits(const std::string& save_path) {
    return {{"waiting for an answer", {save_path}, true},
            {"waiting for room to write", {"--json", save_path}, false}};
}

// Leaves `inspector` waiting as `wait` says.
bool left_waiting(InspectorProcess& inspector, const Wait& wait) {
    if (wait.for_input) {
        if (!inspector.read_until(main_menu(1))) return false;
    } else {
        inspector.close_input();
    }
    // Its only sleep: the reads and writes that would block return at once, and it then polls.
    return inspector.wait_until_asleep();
}

SessionResult let_go_on(InspectorProcess& inspector, const Wait& wait, const std::string& keys) {
    if (wait.for_input) {
        EXPECT_TRUE(inspector.send(keys));
        inspector.close_input();
    }
    EXPECT_TRUE(inspector.read_to_end(std::chrono::seconds(30)));
    return {inspector.transcript(), inspector.exit_status(), inspector.error_output()};
}

TEST(NonBlockingTest, ASessionStoppedAndContinuedWhileItWaitsGoesOnToItsEnd) {
    const TempSaveFile save(fixture::demo_save().bytes());
    const std::string keys = every_screen_keys();
    for (const Wait& wait : waits(save.path())) {
        SCOPED_TRACE(wait.what);
        InspectorProcess inspector(wait.arguments, setup_for(wait));
        ASSERT_TRUE(left_waiting(inspector, wait));
        // The kernel resumes the interrupted wait (RESUMED_WAIT below says how).
        ASSERT_TRUE(inspector.stop_and_continue());
        EXPECT_EQ(let_go_on(inspector, wait, keys),
                  run_with_arguments(wait.arguments, wait.for_input ? keys : ""));
    }
}

// strace attached to a session already under way, as `strace -p` attaches.
class Tracer {
  public:
    explicit Tracer(pid_t traced) {
        std::vector<std::string> command = {GRIMSPIRE_STRACE, "--quiet=all", "--output=/dev/null",
                                            "-p", std::to_string(traced)};
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        int err[2];
        if (pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(err[1], 2);
            close(err[0]);
            close(err[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(err[1]);
        error_ = err[0];
    }
    ~Tracer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (error_ >= 0) close(error_);
    }
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    // Waits until strace traces `traced`; false, with what strace said, if it ends first.
    bool wait_until_attached(const InspectorProcess& traced, std::string& refusal) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string status = traced.proc_status();
            const std::string field = "\nTracerPid:\t" + std::to_string(pid_) + '\n';
            if (status.find(field) != std::string::npos) return true;
            if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                char text[512];
                const ssize_t n = read(error_, text, sizeof text);
                refusal.assign(text, n > 0 ? static_cast<std::size_t>(n) : 0);
                return false;
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
        refusal = "strace did not attach in time";
        return false;
    }

  private:
    pid_t pid_ = -1;
    int error_ = -1;
};

// The call a session is in once the kernel has resumed its wait after a stop: restart_syscall
// where the C library's poll is poll; where it is ppoll (64-bit ARM), ppoll made again.
#if defined(SYS_poll)
constexpr long RESUMED_WAIT = SYS_restart_syscall;
#else
constexpr long RESUMED_WAIT = SYS_ppoll;
#endif

TEST(NonBlockingTest, ATracerAttachingWhileASessionWaitsLetsItGoOnToItsEnd) {
    if (std::string(GRIMSPIRE_STRACE).empty()) {
        GTEST_SKIP() << "strace is not installed (Debian package strace); this test needs it";
    }
    const TempSaveFile save(fixture::demo_save().bytes());
    const std::string keys = every_screen_keys();
    for (const Wait& wait : waits(save.path())) {
        SCOPED_TRACE(wait.what);
        ChildSetup setup = setup_for(wait);
        // LeakSanitizer cannot work under a tracer; the other tests run the sanitized program
        // whole.
        setup.environment = {"ASAN_OPTIONS=detect_leaks=0"};
        InspectorProcess inspector(wait.arguments, setup);
        ASSERT_TRUE(left_waiting(inspector, wait));
        Tracer tracer(inspector.pid());
        std::string refusal;
        if (!tracer.wait_until_attached(inspector, refusal)) {
            if (refusal.find("Operation not permitted") != std::string::npos) {
                GTEST_SKIP() << "this system does not let strace attach to the program: "
                             << refusal;
            }
            FAIL() << "strace ended before it attached: " << refusal;
        }
        // Attaching interrupts the wait, which the program then resumes, traced.
        ASSERT_TRUE(inspector.wait_until_in_call(RESUMED_WAIT));
        EXPECT_EQ(let_go_on(inspector, wait, keys),
                  run_with_arguments(wait.arguments, wait.for_input ? keys : ""));
    }
}

}  // namespace
}  // namespace grimspire::testing
