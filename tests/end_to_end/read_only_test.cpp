// The program only ever reads: after sessions through every screen the save file is as it was,
// nothing was opened for writing, and nothing was left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/every_screen_walk.hpp"
#include "support/inspector_process.hpp"
#include "support/session_runner.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {
namespace {

ProgramRun walk_every_screen(const std::string& save_path, const ChildSetup& setup = {}) {
    return run_program({save_path}, every_screen_keys(), setup);
}

void expect_a_whole_session(const ProgramRun& ending) {
    EXPECT_EQ(ending.error, "");
    EXPECT_EQ(ending.status, 0);
    EXPECT_EQ(ending.output.substr(0, main_menu(1).size()), main_menu(1));
    ASSERT_GE(ending.output.size(), BYE.size());
    EXPECT_EQ(ending.output.substr(ending.output.size() - BYE.size()), BYE);
    // Each key found what it was meant for, so every screen was shown.
    EXPECT_EQ(ending.output.find("Bad choice"), std::string::npos);
    EXPECT_EQ(ending.output.find("doesn't exist"), std::string::npos);
}

fixture::Bytes file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The program run under strace, which writes every call of the program on files to `trace_path`.
// LeakSanitizer cannot work under a tracer; the other tests run the sanitized program whole.
ChildSetup file_calls_traced(const std::string& strace, const std::string& trace_path) {
    ChildSetup traced;
    traced.wrapper = {strace,
                      "--follow-forks",
                      "--quiet=all",
                      "--trace=%file",
                      "--signal=none",
                      "--env=ASAN_OPTIONS=detect_leaks=0",
                      "--output=" + trace_path};
    return traced;
}

TEST(ReadOnlyTest, ASessionThroughEveryScreenLeavesTheSaveFileAsItWas) {
    const fixture::Bytes bytes = fixture::demo_save().bytes();
    const TempSaveFile file(bytes);
    // A modification time far in the past: any write would move it, however coarse the clock.
    const timespec long_ago[2] = {{978307200, 0}, {978307200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.path().c_str(), long_ago, 0), 0);
    struct stat before {};
    ASSERT_EQ(stat(file.path().c_str(), &before), 0);

    expect_a_whole_session(walk_every_screen(file.path()));

    struct stat after {};
    ASSERT_EQ(stat(file.path().c_str(), &after), 0);
    EXPECT_EQ(file_bytes(file.path()), bytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
}

// The calls in a trace of `strace -e trace=%file` that can change a file or make one: any not in
// the list of calls that only look, and any open that asks for more than reading.
std::vector<std::string> calls_that_could_write(const std::string& trace) {
    static const std::set<std::string> looking_only = {
        "execve",     "open",   "openat",   "openat2",   "stat",       "lstat",
        "newfstatat", "statx",  "access",   "faccessat", "faccessat2", "readlink",
        "readlinkat", "statfs", "getxattr", "lgetxattr", "listxattr",  "llistxattr"};
    std::vector<std::string> found;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        const auto open_parenthesis = line.find('(');
        if (open_parenthesis == std::string::npos) continue;
        const auto name_start = line.find_last_of(' ', open_parenthesis);
        const std::string name = line.substr(name_start == std::string::npos ? 0 : name_start + 1,
                                             open_parenthesis - (name_start + 1));
        // A coverage build writes its profile as it ends; that is the build's, not the program's.
        if (line.find(".profraw\"") != std::string::npos) continue;
        // The flags follow the quoted path.
        const auto path_end = line.find('"', line.find('"') + 1);
        const std::string flags = path_end == std::string::npos ? "" : line.substr(path_end);
        const bool opens_for_writing =
            name.rfind("open", 0) == 0 && (flags.find("O_WRONLY") != std::string::npos ||
                                           flags.find("O_RDWR") != std::string::npos ||
                                           flags.find("O_CREAT") != std::string::npos ||
                                           flags.find("O_TRUNC") != std::string::npos);
        if (looking_only.count(name) == 0 || opens_for_writing) found.push_back(line);
    }
    return found;
}

std::size_t opens_of(const std::string& trace, const std::string& path) {
    std::size_t count = 0;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find(" open") != std::string::npos &&
            line.find('"' + path + '"') != std::string::npos) {
            ++count;
        }
    }
    return count;
}

// Without write permission the file loads. As root permission bits stop nothing, so the trace of
// every call that names a file shows what the program asked for, for any user.
TEST(ReadOnlyTest, ASaveFileWithoutWritePermissionLoadsAndIsOnlyEverOpenedForReading) {
    const std::string strace = GRIMSPIRE_STRACE;
    if (strace.empty()) {
        GTEST_SKIP() << "strace is not installed (Debian package strace); this test needs it";
    }
    const TempSaveFile writable(fixture::demo_save().bytes());
    const TempSaveFile read_only(fixture::demo_save().bytes());
    ASSERT_EQ(chmod(read_only.path().c_str(), 0444), 0);
    const std::string trace_path = read_only.path() + ".trace";

    const ProgramRun expected = walk_every_screen(writable.path());
    expect_a_whole_session(expected);
    const ProgramRun traced =
        walk_every_screen(read_only.path(), file_calls_traced(strace, trace_path));
    EXPECT_EQ(traced, expected);

    std::ifstream trace_file(trace_path);
    const std::string trace{std::istreambuf_iterator<char>(trace_file),
                            std::istreambuf_iterator<char>()};
    std::filesystem::remove(trace_path);
    ASSERT_NE(trace.find("execve("), std::string::npos) << "strace traced nothing:\n" << trace;
    EXPECT_EQ(opens_of(trace, read_only.path()), 1u) << trace;
    EXPECT_EQ(calls_that_could_write(trace), std::vector<std::string>{}) << trace;
}

// A comparison opens each of its two saves once, for reading only, and one path given twice once;
// both saves keep every byte.
TEST(ReadOnlyTest, AComparisonOpensEachSaveOnceForReadingOnly) {
    const std::string strace = GRIMSPIRE_STRACE;
    if (strace.empty()) {
        GTEST_SKIP() << "strace is not installed (Debian package strace); this test needs it";
    }
    const fixture::Bytes old_bytes = fixture::demo_save().bytes();
    const fixture::Bytes new_bytes = fixture::demo_save_played_on().bytes();
    const TempSaveFile old_save(old_bytes);
    const TempSaveFile new_save(new_bytes);
    struct Case {
        std::vector<std::string> arguments;
        std::size_t old_opens;
        std::size_t new_opens;
        int status;
    };
    const Case cases[] = {
        {{"--diff", old_save.path(), new_save.path()}, 1, 1, 1},
        {{"--diff", "--files", "1,2", old_save.path(), old_save.path()}, 1, 0, 1},
        {{"--diff", "--json", new_save.path(), new_save.path()}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const std::string trace_path = old_save.path() + ".trace";
        const ProgramRun traced =
            run_program(c.arguments, "", file_calls_traced(strace, trace_path));
        EXPECT_EQ(traced.status, c.status);
        EXPECT_EQ(traced.error, "");
        std::ifstream trace_file(trace_path);
        const std::string trace{std::istreambuf_iterator<char>(trace_file),
                                std::istreambuf_iterator<char>()};
        std::filesystem::remove(trace_path);
        ASSERT_NE(trace.find("execve("), std::string::npos) << "strace traced nothing:\n" << trace;
        EXPECT_EQ(opens_of(trace, old_save.path()), c.old_opens) << trace;
        EXPECT_EQ(opens_of(trace, new_save.path()), c.new_opens) << trace;
        EXPECT_EQ(calls_that_could_write(trace), std::vector<std::string>{}) << trace;
    }
    EXPECT_EQ(file_bytes(old_save.path()), old_bytes);
    EXPECT_EQ(file_bytes(new_save.path()), new_bytes);
}

// A path to anything but a regular file is refused without being opened: a writer waiting on a
// named pipe is not released (it would then die of SIGPIPE), and a device is never opened, since
// opening some acts on them (a serial line raises its modem lines).
TEST(ReadOnlyTest, ANamedPipeOrADeviceIsRefusedWithoutBeingOpened) {
    const std::string strace = GRIMSPIRE_STRACE;
    if (strace.empty()) {
        GTEST_SKIP() << "strace is not installed (Debian package strace); this test needs it";
    }
    const TempSaveFile save(fixture::demo_save().bytes());
    const std::string fifo = save.path() + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer's open waits until a reader opens the pipe.
    const pid_t writer = fork();
    if (writer == 0) {
        const int end = open(fifo.c_str(), O_WRONLY);
        _exit(end >= 0 ? 0 : 1);
    }
    ASSERT_GT(writer, 0);
    struct Case {
        std::string path;
        std::string kind;
    };
    const Case cases[] = {{fifo, "a pipe"}, {"/dev/null", "a character device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string trace_path = save.path() + ".trace";
        const ProgramRun traced =
            run_program({"--json", c.path}, "", file_calls_traced(strace, trace_path));
        EXPECT_EQ(traced,
                  (ProgramRun{"", "grimspire-inspect: '" + c.path + "' is " + c.kind + "\n", 1}));
        std::ifstream trace_file(trace_path);
        const std::string trace{std::istreambuf_iterator<char>(trace_file),
                                std::istreambuf_iterator<char>()};
        std::filesystem::remove(trace_path);
        ASSERT_NE(trace.find("execve("), std::string::npos) << "strace traced nothing:\n" << trace;
        EXPECT_EQ(opens_of(trace, c.path), 0U) << trace;
    }
    int status = 0;
    EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer was released";
    // Released by the test's own reader.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    close(reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::filesystem::remove(fifo);
}

TEST(ReadOnlyTest, ASessionRunInAnEmptyWorkingDirectoryLeavesItEmpty) {
    const TempSaveFile file(fixture::demo_save().bytes());
    std::string directory = ::testing::TempDir() + "/grimspire-empty-XXXXXX";
    ASSERT_NE(mkdtemp(directory.data()), nullptr);

    ChildSetup in_directory;
    in_directory.working_directory = directory;
    expect_a_whole_session(walk_every_screen(file.path(), in_directory));

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        left.push_back(entry.path().filename().string());
    }
    std::filesystem::remove_all(directory);
    EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
}  // namespace grimspire::testing
