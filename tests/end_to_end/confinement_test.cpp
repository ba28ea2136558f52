// The real program confines itself once the save file is open: where in its run the filter goes
// on, that it is on while a session waits, that a session shows under it exactly what it shows
// without it, and what a kernel without seccomp, or one that refuses the filter, leaves of a run.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "sandbox/sandbox.hpp"
#include "support/every_screen_walk.hpp"
#include "support/inspector_process.hpp"
#include "support/session_runner.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {
namespace {

#if GRIMSPIRE_SANDBOX && GRIMSPIRE_SANDBOX_KNOWS_MACHINE

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::string read_whole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The calls of one run of the program on `arguments`, one per line as strace writes them.
std::vector<std::string> traced_calls(const std::vector<std::string>& arguments,
                                      const std::string& input) {
    const std::string trace_path =
        ::testing::TempDir() + "/grimspire-confinement-" + std::to_string(getpid()) + ".trace";
    ChildSetup traced;
    traced.wrapper = {GRIMSPIRE_STRACE, "--quiet=all", "--signal=none", "--output=" + trace_path};
    const ProgramRun run = run_program(arguments, input, traced);
    EXPECT_EQ(run.error, "");
    const std::vector<std::string> calls = lines_of(read_whole(trace_path));
    std::filesystem::remove(trace_path);
    return calls;
}

bool starts_with(const std::string& line, const std::string& prefix) {
    return line.rfind(prefix, 0) == 0;
}

bool installs_the_filter(const std::string& line) {
    return (starts_with(line, "prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER") ||
            starts_with(line, "seccomp(SECCOMP_SET_MODE_FILTER")) &&
           line.ends_with(" = 0");
}

bool opens_a_file(const std::string& line) {
    for (const char* call : {"open(", "openat(", "openat2(", "creat(", "open_by_handle_at("}) {
        if (starts_with(line, call)) return true;
    }
    return false;
}

bool starts_a_program(const std::string& line) {
    return starts_with(line, "execve(") || starts_with(line, "execveat(");
}

// Every call that reads a descriptor's bytes.
constexpr const char* READ_CALLS[] = {"read", "readv", "pread64", "preadv", "preadv2"};

TEST(ConfinementTest,
     TheFilterGoesOnAfterTheSaveFileIsOpenedAndBeforeItsFirstReadAndNothingOpensAfter) {
    if (std::string(GRIMSPIRE_STRACE).empty()) {
        GTEST_SKIP() << "strace is not installed (Debian package strace); this test needs it";
    }
    const TempSaveFile save(fixture::demo_save().bytes());
    const TempSaveFile played_on(fixture::demo_save_played_on().bytes());
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
    };
    // The comparison opens the save last, after the other.
    const Case cases[] = {
        {"the menus", {save.path()}, every_screen_keys()},
        {"the JSON dump", {"--json", save.path()}, ""},
        {"the comparison", {"--diff", played_on.path(), save.path()}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> calls = traced_calls(c.arguments, c.input);
        std::string all;
        for (const std::string& line : calls) all += line + '\n';
        SCOPED_TRACE(all);

        std::size_t opened = calls.size();
        std::string descriptor;
        for (std::size_t i = 0; i < calls.size() && opened == calls.size(); ++i) {
            const std::string& line = calls[i];
            const auto result = line.rfind(" = ");
            if (opens_a_file(line) && line.find('"' + save.path() + '"') != std::string::npos &&
                result != std::string::npos) {
                opened = i;
                descriptor = line.substr(result + 3);
            }
        }
        ASSERT_LT(opened, calls.size()) << "no open of the save file";
        ASSERT_NE(descriptor, "-1");

        std::size_t installed = calls.size();
        std::size_t first_read = calls.size();
        for (std::size_t i = opened + 1; i < calls.size(); ++i) {
            if (installed == calls.size() && installs_the_filter(calls[i])) installed = i;
            const bool reads_the_save =
                std::any_of(std::begin(READ_CALLS), std::end(READ_CALLS), [&](const char* call) {
                    return starts_with(calls[i], std::string(call) + "(" + descriptor + ",");
                });
            if (first_read == calls.size() && reads_the_save) first_read = i;
            if (installed < i) {
                EXPECT_FALSE(opens_a_file(calls[i]) || starts_a_program(calls[i])) << calls[i];
            }
        }
        ASSERT_LT(installed, calls.size()) << "the filter was never installed";
        ASSERT_LT(first_read, calls.size()) << "the save file was never read";
        EXPECT_LT(installed, first_read);
    }
}

TEST(ConfinementTest, HelpAndVersionOpenNothingAndGoOnUnconfined) {
    if (std::string(GRIMSPIRE_STRACE).empty()) {
        GTEST_SKIP() << "strace is not installed (Debian package strace); this test needs it";
    }
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        for (const std::string& line : traced_calls({option}, "")) {
            EXPECT_FALSE(installs_the_filter(line)) << line;
        }
    }
}

// The field of /proc/PID/status named `name`, such as "Seccomp".
std::string status_field(const std::string& status, const std::string& name) {
    for (const std::string& line : lines_of(status)) {
        if (starts_with(line, name + ":\t")) return line.substr(name.size() + 2);
    }
    return "";
}

std::string own_status() {
    return read_whole("/proc/self/status");
}

TEST(ConfinementTest, ASessionWaitingForInputIsConfined) {
    const TempSaveFile save(fixture::demo_save().bytes());
    InspectorProcess inspector({save.path()});
    ASSERT_TRUE(inspector.read_until(main_menu(1)));
    const std::string status = inspector.proc_status();
    EXPECT_EQ(status_field(status, "NoNewPrivs"), "1");
    EXPECT_EQ(status_field(status, "Seccomp"), "2");  // filter mode
    // One filter of its own above any the test itself runs under.
    EXPECT_EQ(std::stoi(status_field(status, "Seccomp_filters")),
              std::stoi(status_field(own_status(), "Seccomp_filters")) + 1);
    ASSERT_TRUE(inspector.send("7\n"));
    inspector.close_input();
    EXPECT_EQ(inspector.exit_status(), 0);
}

ProgramRun in_process(const std::vector<std::string>& arguments, const std::string& input) {
    const SessionResult result = run_with_arguments(arguments, input);
    return {result.output, result.error, result.status};
}

TEST(ConfinementTest, UnderTheFilterARunShowsExactlyWhatItShowsWithout) {
    const TempSaveFile demo(fixture::demo_save().bytes());
    const TempSaveFile cut_short(fixture::resized(fixture::demo_save().bytes(), 5000));
    const TempSaveFile played_on(fixture::demo_save_played_on().bytes());
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
    };
    const Case cases[] = {
        {"every screen", {demo.path()}, every_screen_keys()},
        {"the end of input at the first prompt", {demo.path()}, ""},
        {"the JSON dump", {"--json", demo.path()}, ""},
        {"a save file cut short", {cut_short.path()}, "7\n"},
        {"the JSON dump of a save file cut short", {"--json", cut_short.path()}, ""},
        {"the comparison of two saves", {"--diff", demo.path(), played_on.path()}, ""},
        {"the comparison as JSON", {"--diff", "--json", demo.path(), played_on.path()}, ""},
        {"two files of one save", {"--diff", "--files", "1,2", demo.path(), demo.path()}, ""},
        {"the comparison with a save cut short", {"--diff", demo.path(), cut_short.path()}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_program(c.arguments, c.input), in_process(c.arguments, c.input));
    }
}

// The errors that the outer filter below gives the program's own attempt to install its filter,
// and its query of the personality; 0 lets the call run.
int refusal = 0;
int personality_refusal = 0;

constexpr std::uint32_t outcome_of(int error_number) {
    return error_number == 0 ? SECCOMP_RET_ALLOW
                             : SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error_number);
}

// A kernel without seccomp, or one that will not take the program's filter, as a parent's filter
// makes it look: both ways of installing a filter fail with `refusal`, personality with
// `personality_refusal`, and all else runs.
void refuse_filters() {
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_personality, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, outcome_of(personality_refusal)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_seccomp, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_prctl, 0, 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_SECCOMP, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, outcome_of(refusal)),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        _exit(126);
    }
}

TEST(ConfinementTest, WithoutSeccompARunGoesOnUnconfinedAndARefusedFilterEndsIt) {
    const TempSaveFile demo(fixture::demo_save().bytes());
    const std::vector<std::string> menus = {demo.path()};
    const std::vector<std::string> dump = {"--json", demo.path()};
    const std::vector<std::string> comparison = {"--diff", demo.path(), demo.path()};
    const std::string input = every_screen_keys();
    struct Case {
        int error_number;
        std::vector<std::string> arguments;
        ProgramRun expected;
        int personality_error_number = 0;
    };
    const Case cases[] = {
        // An outer sandbox that refuses the query of the personality: the filter still goes on,
        // and the run is what it is without one.
        {0, menus, in_process(menus, input), EPERM},
        {0, dump, in_process(dump, ""), ENOSYS},
        // A kernel without seccomp filters, or without seccomp at all.
        {EINVAL, menus, in_process(menus, input)},
        {EINVAL, dump, in_process(dump, "")},
        {ENOSYS, menus, in_process(menus, input)},
        // A kernel that has them but would not take this one: nothing of the save file is shown.
        {EPERM,
         menus,
         {"", "grimspire-inspect: cannot enter the sandbox: Operation not permitted\n", 1}},
        {ENOMEM,
         dump,
         {"", "grimspire-inspect: cannot enter the sandbox: Cannot allocate memory\n", 1}},
        // The comparison's trouble is status 2.
        {EINVAL, comparison, in_process(comparison, "")},
        {EPERM,
         comparison,
         {"", "grimspire-inspect: cannot enter the sandbox: Operation not permitted\n", 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error_number));
        SCOPED_TRACE(c.arguments.front());
        SCOPED_TRACE(c.personality_error_number);
        refusal = c.error_number;
        personality_refusal = c.personality_error_number;
        ChildSetup refused;
        refused.in_child = refuse_filters;
        const bool reads_input = c.arguments == menus;
        EXPECT_EQ(run_program(c.arguments, reads_input ? input : "", refused), c.expected);
    }
}

#else

TEST(ConfinementTest, ThisBuildHasTheSandboxOff) {
    GTEST_SKIP() << "this build has the sandbox off (GRIMSPIRE_SANDBOX=OFF, as the sanitizer, "
                    "fuzz and coverage presets set it), or the sandbox does not know this "
                    "machine's calls";
}

#endif

}  // namespace
}  // namespace grimspire::testing
