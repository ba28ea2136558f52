// The command line through the real program: for each row of arguments, its standard output,
// standard error and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/session_runner.hpp"

namespace grimspire::testing {
namespace {

struct Finished {
    std::string output;
    std::string error;
    int status;  // the exit status, or 128 + the signal that ended it

    bool operator==(const Finished&) const = default;
};

void PrintTo(const Finished& finished, std::ostream* os) {
    *os << "status " << finished.status << "\nstandard output:\n"
        << finished.output << "\nstandard error:\n"
        << finished.error;
}

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// A folder of its own holding the save files the rows name, removed with the test.
class WorkingFolder {
  public:
    WorkingFolder()
        : path_(std::filesystem::path(::testing::TempDir()) /
                ("grimspire-arguments-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
        const fixture::Bytes demo = fixture::demo_save().bytes();
        fixture::write_file(path_ / "demo.sav", demo);
        fixture::write_file(path_ / "-", demo);  // a file named "-"
        fixture::write_file(path_ / "-dash.sav", demo);
        fixture::write_file(path_ / "short.sav", fixture::resized(demo, 1000));
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs the program in `folder` with `arguments`. Standard input is `input`, or with none a pipe
// that stays open and empty, so a read of it waits until the guard alarm ends the program after
// `guard_seconds`. Standard output goes to `output_device` when given.
Finished run_program(const WorkingFolder& folder, const std::vector<std::string>& arguments,
                     const std::optional<std::string>& input, const char* output_device = nullptr,
                     unsigned guard_seconds = 10) {
    const auto in_path = folder.path() / "input.txt";
    const auto out_path = folder.path() / "output.txt";
    const auto err_path = folder.path() / "error.txt";
    if (input) std::ofstream(in_path, std::ios::binary) << *input;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        if (input) {
            const int fd = open(in_path.c_str(), O_RDONLY);
            dup2(fd, 0);
        } else {
            int never_written[2];
            if (pipe(never_written) != 0) _exit(126);
            dup2(never_written[0], 0);  // the write end stays open in the program itself
        }
        const int out = output_device ? open(output_device, O_WRONLY)
                                      : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        alarm(guard_seconds);  // outlives exec: a program that waits too long ends by SIGALRM
        std::vector<char*> argv{const_cast<char*>(GRIMSPIRE_INSPECT_BINARY)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Finished finished{output_device ? std::string() : read_whole(out_path), read_whole(err_path),
                      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return finished;
}

std::string usage_error(const std::string& problem) {
    return "grimspire-inspect: " + problem + "\nTry 'grimspire-inspect --help'.\n";
}

std::string unknown_option(const std::string& option) {
    return usage_error("unknown option '" + option + "'");
}

const std::string JSON_WITHOUT_PATH = usage_error("option '--json' needs the path of a save file");
const std::string NO_FILE_NAME = "I need a file name, doofus!\n\n";
const std::string OPEN_FAILURE = "Error: couldn't open the indicated input file.\n\n";
const std::string VERSION_LINE = "grimspire-inspect " GRIMSPIRE_PROJECT_VERSION "\n";

// The texts the rows expect, each made without the command line under test.
std::string usage_text() {
    return run_with_arguments({"--help"}, "").output;
}

std::string demo_dump() {
    const fixture::Bytes demo = fixture::demo_save().bytes();
    MemorySaveFile file(demo);
    StringOutput output;
    StringOutput error;
    run_json_dump(file, output, error);
    return output.text();
}

TEST(ArgumentsTest, EachRowsOutputErrorAndStatus) {
    const WorkingFolder folder;
    const std::string menus = main_menu(1) + BYE;  // the session answered with 7
    const std::string usage = usage_text();
    const std::string dump = demo_dump();
    ASSERT_TRUE(usage.starts_with("Usage: grimspire-inspect ")) << usage;
    ASSERT_TRUE(dump.starts_with("{\n  \"slots\": [\n")) << dump;

    struct Row {
        std::vector<std::string> arguments;
        Finished expected;
    };
    const Row rows[] = {
        // The interactive program as it always was.
        {{}, {NO_FILE_NAME, "", 1}},
        {{"demo.sav"}, {menus, "", 0}},
        {{"demo.sav", "--bogus", "--json", "more.sav"}, {menus, "", 0}},
        {{"missing.sav"}, {OPEN_FAILURE, "", 1}},
        {{""}, {OPEN_FAILURE, "", 1}},
        {{"short.sav"}, {"Error: read 8 of 976 bytes for file 1\n", "", 1}},
        {{"-"}, {menus, "", 0}},
        {{"--", "-dash.sav"}, {menus, "", 0}},
        {{"--", "--help"}, {OPEN_FAILURE, "", 1}},
        {{"--"}, {NO_FILE_NAME, "", 1}},
        // What the options show; the first of --help and --version decides.
        {{"--help"}, {usage, "", 0}},
        {{"-h"}, {usage, "", 0}},
        {{"--help", "--bogus"}, {usage, "", 0}},
        {{"--json", "--help"}, {usage, "", 0}},
        {{"--version"}, {VERSION_LINE, "", 0}},
        {{"--version", "--help"}, {VERSION_LINE, "", 0}},
        // The dump, its failures on standard error alone.
        {{"--json", "demo.sav"}, {dump, "", 0}},
        {{"--json", "demo.sav", "--bogus"}, {dump, "", 0}},
        {{"--json", "--json", "demo.sav"}, {dump, "", 0}},
        {{"--json", "-"}, {dump, "", 0}},
        {{"--json", "--", "-dash.sav"}, {dump, "", 0}},
        {{"--json", "missing.sav"}, {"", OPEN_FAILURE, 1}},
        {{"--json", "short.sav"}, {"", "Error: read 8 of 976 bytes for file 1\n", 1}},
        // Usage errors.
        {{"--bogus"}, {"", unknown_option("--bogus"), 2}},
        {{"-x", "demo.sav"}, {"", unknown_option("-x"), 2}},
        {{"--HELP"}, {"", unknown_option("--HELP"), 2}},
        {{"-hv"}, {"", unknown_option("-hv"), 2}},
        {{"--json=demo.sav"}, {"", unknown_option("--json=demo.sav"), 2}},
        {{"--bogus", "--help"}, {"", unknown_option("--bogus"), 2}},
        {{"--json", "--bogus", "demo.sav"}, {"", unknown_option("--bogus"), 2}},
        {{"--json"}, {"", JSON_WITHOUT_PATH, 2}},
        {{"--json", "--"}, {"", JSON_WITHOUT_PATH, 2}},
    };
    for (const Row& row : rows) {
        std::string shown;
        for (const std::string& argument : row.arguments) shown += " '" + argument + "'";
        SCOPED_TRACE("arguments:" + shown);
        EXPECT_EQ(run_program(folder, row.arguments, "7\n"), row.expected);
    }
}

TEST(ArgumentsTest, OnlyTheMenusReadStandardInput) {
    const WorkingFolder folder;
    EXPECT_EQ(run_program(folder, {"--json", "demo.sav"}, std::nullopt).status, 0);
    EXPECT_EQ(run_program(folder, {"--help"}, std::nullopt).status, 0);
    EXPECT_EQ(run_program(folder, {"--version"}, std::nullopt).status, 0);
    // The menus do wait for an answer, so the guard is seen to work.
    EXPECT_EQ(run_program(folder, {"demo.sav"}, std::nullopt, nullptr, 1).status, 128 + SIGALRM);
}

TEST(ArgumentsTest, AFailedWriteOfWhatTheOptionsShowEndsWithStatusOne) {
    const WorkingFolder folder;
    const std::string no_space = "grimspire-inspect: write error: No space left on device\n";
    struct Row {
        std::vector<std::string> arguments;
        Finished expected;
    };
    const Row rows[] = {
        {{"--json", "demo.sav"}, {"", no_space, 1}},
        {{"--help"}, {"", no_space, 1}},
        {{"--version"}, {"", no_space, 1}},
        // Nothing goes to standard output, so nothing fails there.
        {{"--bogus"}, {"", unknown_option("--bogus"), 2}},
        {{"--json", "short.sav"}, {"", "Error: read 8 of 976 bytes for file 1\n", 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.front());
        EXPECT_EQ(run_program(folder, row.arguments, "", "/dev/full"), row.expected);
    }
}

}  // namespace
}  // namespace grimspire::testing
