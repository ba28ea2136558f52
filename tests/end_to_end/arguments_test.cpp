// The command line through the real program: for each row of arguments, its standard output,
// standard error and exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/inspector_process.hpp"
#include "support/session_runner.hpp"

namespace grimspire::testing {
namespace {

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

// The program started in `folder`, its standard output in a pipe or in `output_file`.
ChildSetup in_folder(const WorkingFolder& folder, const std::string& output_file = {}) {
    ChildSetup setup;
    setup.working_directory = folder.path().string();
    setup.output_file = output_file;
    return setup;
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
        ProgramRun expected;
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
        EXPECT_EQ(run_program(row.arguments, "7\n", in_folder(folder)), row.expected);
    }
}

// Standard input stays open and empty: a program that read it would wait.
TEST(ArgumentsTest, OnlyTheMenusReadStandardInput) {
    const WorkingFolder folder;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--json", "demo.sav"}, {"--help"}, {"--version"}}) {
        SCOPED_TRACE(arguments.front());
        InspectorProcess inspector(arguments, in_folder(folder));
        EXPECT_TRUE(inspector.read_to_end());
        EXPECT_EQ(inspector.exit_status(), 0);
    }
    // The menus do wait for an answer, which shows that the others would have been seen to.
    InspectorProcess menus({"demo.sav"}, in_folder(folder));
    EXPECT_TRUE(menus.read_until(main_menu(1)));
    EXPECT_FALSE(menus.read_to_end(std::chrono::milliseconds(300)));
}

TEST(ArgumentsTest, AFailedWriteOfWhatTheOptionsShowEndsWithStatusOne) {
    const WorkingFolder folder;
    const std::string no_space = "grimspire-inspect: write error: No space left on device\n";
    struct Row {
        std::vector<std::string> arguments;
        ProgramRun expected;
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
        EXPECT_EQ(run_program(row.arguments, "", in_folder(folder, "/dev/full")), row.expected);
    }
}

}  // namespace
}  // namespace grimspire::testing
