// The command line through the real program: for each row of arguments, its standard output,
// standard error and exit status.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "sandbox/sandbox.hpp"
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
        fixture::write_file(path_ / "played.sav", fixture::demo_save_played_on().bytes());
        fixture::write_file(path_ / "-", demo);  // a file named "-"
        fixture::write_file(path_ / "-dash.sav", demo);
        fixture::write_file(path_ / "short.sav", fixture::resized(demo, 1000));
        std::filesystem::create_directory(path_ / "folder.d");
        mkfifo((path_ / "pipe.fifo").c_str(), 0600);
        make_socket_file(path_ / "socket.sock");
    }
    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    // A socket bound to a name stays in the folder after it is closed; nothing can open it.
    static void make_socket_file(const std::filesystem::path& path) {
        const int socket_descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(
            bind(socket_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address),
            0);
        close(socket_descriptor);
    }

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
    return "grimspire-inspect: " + problem + " (see 'grimspire-inspect --help')\n";
}

// What standard error says for a file the program could not load, or for an argument.
std::string says(const std::string& text) {
    return "grimspire-inspect: " + text + "\n";
}
std::string too_short(const std::string& name, int bytes) {
    return says("'" + name + "': " + std::to_string(bytes) +
                " bytes, a save file holds at least 7824");
}
std::string ignoring(const std::string& argument) {
    return says("ignoring '" + argument + "' after the save file");
}

std::string unknown_option(const std::string& option) {
    return usage_error("unknown option '" + option + "'");
}

const std::string JSON_WITHOUT_PATH = usage_error("option '--json' needs the path of a save file");
const std::string FILES_NEEDED = "option '--files' needs K,L: two file numbers from 1 to 8";
const std::string FILES_WITHOUT_DIFF = usage_error("option '--files' needs '--diff' or '--watch'");
const std::string FILES_TWICE = usage_error("option '--files' is given twice");
const std::string DIFF_WITHOUT_PATHS =
    usage_error("option '--diff' needs two save files, OLD and NEW");

std::string bad_files(const std::string& value) {
    return usage_error(FILES_NEEDED + ", not '" + value + "'");
}
const std::string WIDTH_NEEDED = "option '--width' needs N: a number of columns, 40 or more";
std::string bad_width(const std::string& value) {
    return usage_error(WIDTH_NEEDED + ", not '" + value + "'");
}
std::string json_path_after(const std::string& argument) {
    return usage_error("option '--json' takes one save file, and '" + argument +
                       "' follows it; '--jsonl' takes many");
}
std::string json_with_diff_path_after(const std::string& argument) {
    return usage_error("option '--json' with '--diff' compares two save files, and '" + argument +
                       "' follows them; '--jsonl' compares a chain");
}
std::string does_not_go(const std::string& option, const std::string& other) {
    return usage_error("option '" + option + "' does not go with '" + other + "'");
}
const std::string SAVES_FROM_NEEDED =
    "option '--saves-from' needs FILE: a file that lists the saves, or - for standard input";
// The heading of the pair of a chain that compares the demo save with itself.
const std::string PAIR_HEADING = "==> 'demo.sav' -> 'demo.sav' <==\n";
// The header row --csv writes first, made without the command line under test.
std::string csv_header_row() {
    return run_with_arguments({"--csv"}, "").output;
}
const std::string NO_FILE_NAME = "I need a file name, doofus!\n\n";
const std::string NO_FILE_NAMED = usage_error("no save file named");
const std::string OPEN_FAILURE = "Error: couldn't open the indicated input file.\n\n";
const std::string NO_SUCH_FILE = ": No such file or directory";
// What a file that cannot be positioned shows, and anything that is not a regular file.
const std::string NOT_A_FILE = "Error: couldn't seek to position for savefile 0\n";
// --version's text: the version, then what of the sandbox this kernel offers, as the sandbox's own
// door finds it, and whether the program uses it.
const std::string VERSION_LINE =
    "grimspire-inspect " GRIMSPIRE_PROJECT_VERSION "\nsandbox: Landlock " +
    (sandbox::landlock_abi() > 0 ? "ABI " + std::to_string(sandbox::landlock_abi())
                                 : std::string("none")) +
    (sandbox::seccomp_filters_available() ? ", seccomp filters available"
                                          : ", seccomp filters not available") +
    (GRIMSPIRE_SANDBOX ? "" : " (not used by this build)") + "\n";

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

// The comparison of the demo save's file K with its file L, made in-process.
std::string demo_files_compared(std::size_t k, std::size_t l) {
    const fixture::Bytes demo = fixture::demo_save().bytes();
    MemorySaveFile file(demo);
    StringOutput output;
    StringOutput error;
    run_comparison(file, file, {false, FilePair{k - 1, l - 1}}, output, error);
    return output.text();
}

std::string golden_comparison(const std::string& name) {
    std::ifstream file(GRIMSPIRE_SOURCE_DIR "/tests/comparison/golden/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(ArgumentsTest, EachRowsOutputErrorAndStatus) {
    const WorkingFolder folder;
    const std::string menus = main_menu(1) + BYE;  // the session answered with 7
    const std::string usage = usage_text();
    const std::string dump = demo_dump();
    const std::string played_on = golden_comparison("demo_played_on.txt");
    const std::string played_on_json = golden_comparison("demo_played_on.json");
    const std::string files_1_2 = demo_files_compared(1, 2);
    const std::string played_on_40 = golden_comparison("demo_played_on_at_40.txt");
    // The session answered with 7 at 40 columns: only the main menu's rule is too wide for it.
    std::string menus_at_40 = menus;
    menus_at_40.replace(menus_at_40.find(std::string(50, '-')), 50, std::string(40, '-'));
    ASSERT_TRUE(played_on.starts_with("File 1: MIRA\n")) << played_on;
    ASSERT_TRUE(files_1_2.starts_with("File 1 -> file 2: MIRA\n")) << files_1_2;
    ASSERT_TRUE(usage.starts_with("Usage: grimspire-inspect ")) << usage;
    ASSERT_TRUE(dump.starts_with("{\n  \"slots\": [\n")) << dump;

    struct Row {
        std::vector<std::string> arguments;
        ProgramRun expected;
    };
    const Row rows[] = {
        // The interactive program as it always was; standard error says why it stopped.
        {{}, {NO_FILE_NAME, NO_FILE_NAMED, 1}},
        {{"demo.sav"}, {menus, "", 0}},
        {{"demo.sav", "--bogus", "--json", "more.sav"},
         {menus, ignoring("--bogus") + ignoring("--json") + ignoring("more.sav"), 0}},
        {{"missing.sav"}, {OPEN_FAILURE, says("cannot open 'missing.sav'" + NO_SUCH_FILE), 1}},
        {{""}, {OPEN_FAILURE, says("cannot open ''" + NO_SUCH_FILE), 1}},
        {{"short.sav"},
         {"Error: read 8 of 976 bytes for file 1\n", too_short("short.sav", 1000), 1}},
        {{"-"}, {menus, "", 0}},
        {{"--", "-dash.sav"}, {menus, "", 0}},
        {{"--", "--help"}, {OPEN_FAILURE, says("cannot open '--help'" + NO_SUCH_FILE), 1}},
        {{"--"}, {NO_FILE_NAME, NO_FILE_NAMED, 1}},
        // Nothing but a regular file is read: a device, a pipe or a folder could wait forever
        // or hand out bytes that other readers are owed.
        {{"folder.d"}, {NOT_A_FILE, says("'folder.d' is a directory"), 1}},
        {{"/dev/null"}, {NOT_A_FILE, says("'/dev/null' is a character device"), 1}},
        {{"pipe.fifo"}, {NOT_A_FILE, says("'pipe.fifo' is a pipe"), 1}},
        {{"socket.sock"}, {NOT_A_FILE, says("'socket.sock' is a socket"), 1}},
        // A file of /proc is regular but says it holds nothing; it is not read.
        {{"/proc/self/status"},
         {"Error: read 0 of 976 bytes for file 0\n", too_short("/proc/self/status", 0), 1}},
        // What options show; the first of --help and --version decides.
        {{"--help"}, {usage, "", 0}},
        {{"-h"}, {usage, "", 0}},
        {{"--help", "--bogus"}, {usage, "", 0}},
        {{"--json", "--help"}, {usage, "", 0}},
        {{"--version"}, {VERSION_LINE, "", 0}},
        {{"--version", "--help"}, {VERSION_LINE, "", 0}},
        // The dump: its failures on standard error alone, and only as the program's lines.
        {{"--json", "demo.sav"}, {dump, "", 0}},
        // One save: what follows it is refused, naming the option that takes more.
        {{"--json", "demo.sav", "--bogus"}, {"", json_path_after("--bogus"), 2}},
        {{"--json", "demo.sav", "played.sav"}, {"", json_path_after("played.sav"), 2}},
        {{"--json", "--json", "demo.sav"}, {dump, "", 0}},
        {{"--json", "-"}, {dump, "", 0}},
        {{"--json", "--", "-dash.sav"}, {dump, "", 0}},
        {{"--json", "missing.sav"}, {"", says("cannot open 'missing.sav'" + NO_SUCH_FILE), 1}},
        {{"--json", "short.sav"}, {"", too_short("short.sav", 1000), 1}},
        {{"--json", "folder.d"}, {"", says("'folder.d' is a directory"), 1}},
        // The comparison: 0 when nothing differs, 1 when something does, 2 for any trouble, and
        // its failures on standard error alone, each save's.
        {{"--diff", "demo.sav", "demo.sav"}, {"Nothing differs.\n", "", 0}},
        {{"--diff", "demo.sav", "played.sav"}, {played_on, "", 1}},
        {{"--diff", "--json", "demo.sav", "played.sav"}, {played_on_json, "", 1}},
        {{"--json", "--diff", "--", "demo.sav", "played.sav"}, {played_on_json, "", 1}},
        {{"--diff", "--files", "1,2", "demo.sav", "demo.sav"}, {files_1_2, "", 1}},
        {{"--files", "1,2", "--diff", "demo.sav", "demo.sav"}, {files_1_2, "", 1}},
        // Options stand before the paths: after OLD, "--" is NEW, and a third path makes a chain.
        {{"--diff", "demo.sav", "--", "demo.sav"},
         {"", says("cannot open '--'" + NO_SUCH_FILE), 2}},
        {{"--diff", "--files", "5,5", "--", "-dash.sav", "-"}, {"Nothing differs.\n", "", 0}},
        {{"--diff", "missing.sav", "demo.sav"},
         {"", says("cannot open 'missing.sav'" + NO_SUCH_FILE), 2}},
        {{"--diff", "missing.sav", "gone.sav"},
         {"",
          says("cannot open 'missing.sav'" + NO_SUCH_FILE) +
              says("cannot open 'gone.sav'" + NO_SUCH_FILE),
          2}},
        {{"--diff", "demo.sav", "folder.d"}, {"", says("'folder.d' is a directory"), 2}},
        {{"--diff", "short.sav", "demo.sav"}, {"", too_short("short.sav", 1000), 2}},
        {{"--diff", "--files", "1,1", "short.sav", "short.sav"},
         {"", too_short("short.sav", 1000), 2}},
        {{"--diff", "--help"}, {usage, "", 0}},
        {{"--diff", "--files", "0,9", "demo.sav", "demo.sav"}, {"", bad_files("0,9"), 2}},
        {{"--diff", "--files", "0,1", "demo.sav", "demo.sav"}, {"", bad_files("0,1"), 2}},
        {{"--diff", "--files", "9,1", "demo.sav", "demo.sav"}, {"", bad_files("9,1"), 2}},
        {{"--diff", "--files", "1,9", "demo.sav", "demo.sav"}, {"", bad_files("1,9"), 2}},
        {{"--diff", "--files", "1,0", "demo.sav", "demo.sav"}, {"", bad_files("1,0"), 2}},
        {{"--diff", "--files", "12", "demo.sav", "demo.sav"}, {"", bad_files("12"), 2}},
        {{"--diff", "--files", "1,2,3", "demo.sav", "demo.sav"}, {"", bad_files("1,2,3"), 2}},
        {{"--diff", "demo.sav", "demo.sav", "--files"},
         {PAIR_HEADING + "Nothing differs.\n", says("cannot open '--files'" + NO_SUCH_FILE), 2}},
        {{"--diff", "--files"}, {"", usage_error(FILES_NEEDED), 2}},
        {{"--files"}, {"", usage_error(FILES_NEEDED), 2}},
        // The argument after --files is its value, whatever it begins with.
        {{"--files", "--diff", "demo.sav", "demo.sav"}, {"", bad_files("--diff"), 2}},
        // One pair of files at a time: a second --files is refused, not taken over the first.
        {{"--diff", "--files", "1,2", "--files", "3,4", "demo.sav", "demo.sav"},
         {"", FILES_TWICE, 2}},
        {{"--diff", "--files", "1,2", "--files", "1,2", "demo.sav", "demo.sav"},
         {"", FILES_TWICE, 2}},
        {{"--files", "1,2", "--diff", "--files", "9,9", "demo.sav", "demo.sav"},
         {"", FILES_TWICE, 2}},
        {{"--diff", "--files", "1,2", "--files"}, {"", FILES_TWICE, 2}},
        {{"--files", "1,2", "demo.sav", "demo.sav"}, {"", FILES_WITHOUT_DIFF, 2}},
        {{"--files", "1,2", "demo.sav"}, {"", FILES_WITHOUT_DIFF, 2}},
        {{"--files", "1,2"}, {"", FILES_WITHOUT_DIFF, 2}},
        {{"--json", "--files", "1,2", "demo.sav"}, {"", FILES_WITHOUT_DIFF, 2}},
        {{"--diff", "demo.sav"}, {"", DIFF_WITHOUT_PATHS, 2}},
        {{"--diff"}, {"", DIFF_WITHOUT_PATHS, 2}},
        {{"--diff", "--"}, {"", DIFF_WITHOUT_PATHS, 2}},
        {{"--diff", "demo.sav", "demo.sav", "more.sav"},
         {PAIR_HEADING + "Nothing differs.\n", says("cannot open 'more.sav'" + NO_SUCH_FILE), 2}},
        {{"--diff", "--json", "demo.sav", "demo.sav", "more.sav"},
         {"", json_with_diff_path_after("more.sav"), 2}},
        // The forms of many saves, and what does not go with them.
        {{"--jsonl"}, {"", "", 0}},
        {{"--csv", "--"}, {csv_header_row(), "", 0}},
        {{"--jsonl", "--csv", "demo.sav"}, {"", does_not_go("--jsonl", "--csv"), 2}},
        {{"--json", "--jsonl", "demo.sav"}, {"", does_not_go("--json", "--jsonl"), 2}},
        {{"--jsonl", "--json", "demo.sav"}, {"", does_not_go("--json", "--jsonl"), 2}},
        {{"--diff", "--json", "--jsonl", "demo.sav", "demo.sav"},
         {"", does_not_go("--json", "--jsonl"), 2}},
        {{"--csv", "--diff", "demo.sav", "demo.sav"}, {"", does_not_go("--csv", "--diff"), 2}},
        {{"--jsonl", "--width", "50", "demo.sav"}, {"", does_not_go("--width", "--jsonl"), 2}},
        {{"--diff", "--json", "--saves-from", "-", "demo.sav"},
         {"", does_not_go("--json", "--saves-from"), 2}},
        {{"--jsonl", "--null", "demo.sav"},
         {"", usage_error("option '--null' needs '--saves-from'"), 2}},
        {{"--null", "demo.sav"},
         {"", usage_error("option '--null' needs '--jsonl' or '--csv' or '--diff'"), 2}},
        {{"--json", "--saves-from", "-", "demo.sav"},
         {"", usage_error("option '--saves-from' needs '--jsonl' or '--csv' or '--diff'"), 2}},
        {{"--jsonl", "--saves-from"}, {"", usage_error(SAVES_FROM_NEEDED), 2}},
        {{"--jsonl", "--saves-from", "-", "--saves-from", "-"},
         {"", usage_error("option '--saves-from' is given twice"), 2}},
        {{"--jsonl", "--saves-from", "missing.txt", "demo.sav"},
         {"", says("cannot open the list of saves 'missing.txt'" + NO_SUCH_FILE), 1}},
        {{"--jsonl", "--saves-from", "folder.d"},
         {"", says("cannot open the list of saves 'folder.d': Is a directory"), 1}},
        {{"--diff", "--saves-from", "missing.txt", "demo.sav"},
         {"", says("cannot open the list of saves 'missing.txt'" + NO_SUCH_FILE), 2}},
        {{"--diff", "--saves-from", "/dev/null", "demo.sav"}, {"", DIFF_WITHOUT_PATHS, 2}},
        // Standard input is the list: its one line, "7", is OLD.
        {{"--diff", "--saves-from", "-", "demo.sav"},
         {"", says("cannot open '7'" + NO_SUCH_FILE), 2}},
        {{"--diff", "--bogus", "demo.sav", "demo.sav"}, {"", unknown_option("--bogus"), 2}},
        // The watch takes one save and nothing after it; what it shows is in watch_test.cpp.
        {{"--watch"}, {"", usage_error("option '--watch' needs the path of a save file"), 2}},
        {{"--watch", "--files", "1,2", "--"},
         {"", usage_error("option '--watch' needs the path of a save file"), 2}},
        {{"--watch", "demo.sav", "demo.sav"},
         {"", usage_error("option '--watch' takes one save file, and 'demo.sav' follows it"), 2}},
        {{"--watch", "--json", "demo.sav"},
         {"", usage_error("option '--json' does not go with '--watch'"), 2}},
        {{"--watch", "missing.sav"}, {"", says("cannot open 'missing.sav'" + NO_SUCH_FILE), 1}},
        // A width for the screens and the comparison's text, 40 or more; the JSON has none.
        {{"--width", "40", "demo.sav"}, {menus_at_40, "", 0}},
        {{"--width", "0040", "--", "demo.sav"}, {menus_at_40, "", 0}},
        {{"--width", "50", "demo.sav"}, {menus, "", 0}},
        {{"--width", "99999999999999999999999", "demo.sav"}, {menus, "", 0}},
        {{"--width", "40", "missing.sav"},
         {"Error: couldn't open the indicated input\nfile.\n\n",
          says("cannot open 'missing.sav'" + NO_SUCH_FILE), 1}},
        {{"--width", "40", "folder.d"},
         {"Error: couldn't seek to position for\nsavefile 0\n", says("'folder.d' is a directory"),
          1}},
        {{"--width", "40", "--diff", "demo.sav", "played.sav"}, {played_on_40, "", 1}},
        {{"--diff", "--json", "--width", "40", "demo.sav", "played.sav"}, {played_on_json, "", 1}},
        {{"--width", "39", "demo.sav"}, {"", bad_width("39"), 2}},
        {{"--width", "0", "demo.sav"}, {"", bad_width("0"), 2}},
        {{"--width", "-50", "demo.sav"}, {"", bad_width("-50"), 2}},
        {{"--width", "+50", "demo.sav"}, {"", bad_width("+50"), 2}},
        {{"--width", "5O", "demo.sav"}, {"", bad_width("5O"), 2}},
        {{"--width", "", "demo.sav"}, {"", bad_width(""), 2}},
        {{"--width"}, {"", usage_error(WIDTH_NEEDED), 2}},
        {{"--width", "50", "--width", "60", "demo.sav"},
         {"", usage_error("option '--width' is given twice"), 2}},
        {{"--json", "--width", "50", "demo.sav"},
         {"", usage_error("option '--width' does not go with '--json'"), 2}},
        {{"--width", "50", "--json", "demo.sav"},
         {"", usage_error("option '--width' does not go with '--json'"), 2}},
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
        // What a terminal would obey (set its title, clear the screen, colour) arrives as "?";
        // the characters of valid UTF-8 arrive as they are.
        {{"--\x1b]0;title\a\x1b[2J"}, {"", unknown_option("--?]0;title??[2J"), 2}},
        {{"-\x9b"
          "31m"},
         {"", unknown_option("-?31m"), 2}},
        {{"\x1b[2J.sav"}, {OPEN_FAILURE, says("cannot open '?[2J.sav'" + NO_SUCH_FILE), 1}},
        {{"demo.sav",
          "\xc2\x9b"
          "31m"},
         {menus, ignoring("?31m"), 0}},
        {{"\xc3\xa9t\xc3\xa9.sav"},
         {OPEN_FAILURE, says("cannot open '\xc3\xa9t\xc3\xa9.sav'" + NO_SUCH_FILE), 1}},
        {{"\xc3(\xff.sav"}, {OPEN_FAILURE, says("cannot open '?(?.sav'" + NO_SUCH_FILE), 1}},
        // A bidirectional control would show the rest of the line reversed or moved, a line or
        // paragraph separator would break it, and an invisible character would hide in it; each
        // arrives as "?", their neighbours as they are.
        {{"a\xe2\x80\xae"
          "b.sav"},
         {OPEN_FAILURE, says("cannot open 'a?b.sav'" + NO_SUCH_FILE), 1}},
        {{"x\xd8\x9cy"}, {OPEN_FAILURE, says("cannot open 'x?y'" + NO_SUCH_FILE), 1}},
        {{"--\xe2\x81\xa6x"}, {"", unknown_option("--?x"), 2}},
        {{"demo.sav",
          "\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad"
          "\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9"},
         {menus, ignoring(std::string(12, '?')), 0}},
        {{"demo.sav", "\xe2\x80\xa8\xe2\x80\xa9\xc2\xad\xe2\x80\x8b\xe2\x81\xa0\xef\xbb\xbf"},
         {menus, ignoring(std::string(6, '?')), 0}},
        {{"demo.sav",
          "\xd8\x9b\xd8\x9d\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xaa"
          "\xc2\xac\xc2\xae\xe2\x80\x8a\xe2\x80\x8c\xe2\x81\x9f\xe2\x81\xa1\xef\xbb\xbe"},
         {menus,
          ignoring("\xd8\x9b\xd8\x9d\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xaa"
                   "\xc2\xac\xc2\xae\xe2\x80\x8a\xe2\x80\x8c\xe2\x81\x9f\xe2\x81\xa1\xef\xbb\xbe"),
          0}},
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
         {std::vector<std::string>{"--json", "demo.sav"},
          {"--diff", "demo.sav", "played.sav"},
          {"--help"},
          {"--version"}}) {
        SCOPED_TRACE(arguments.front());
        InspectorProcess inspector(arguments, in_folder(folder));
        EXPECT_TRUE(inspector.read_to_end());
        EXPECT_EQ(inspector.exit_status(), arguments.front() == "--diff" ? 1 : 0);
    }
    // The menus do wait for an answer, which shows that the others would have been seen to.
    InspectorProcess menus({"demo.sav"}, in_folder(folder));
    EXPECT_TRUE(menus.read_until(main_menu(1)));
    EXPECT_FALSE(menus.read_to_end(std::chrono::milliseconds(300)));
}

TEST(ArgumentsTest, AFailedWriteOfWhatTheOptionsShowEndsWithStatusOne) {
    const WorkingFolder folder;
    const std::string no_space = says("cannot write to standard output: No space left on device");
    struct Row {
        std::vector<std::string> arguments;
        ProgramRun expected;
    };
    const Row rows[] = {
        {{"--json", "demo.sav"}, {"", no_space, 1}},
        // but the comparison's, whose trouble is status 2, as diff's is.
        {{"--diff", "demo.sav", "demo.sav"}, {"", no_space, 2}},
        {{"--diff", "--json", "demo.sav", "played.sav"}, {"", no_space, 2}},
        {{"--help"}, {"", no_space, 1}},
        {{"--version"}, {"", no_space, 1}},
        // Nothing goes to standard output, so nothing fails there.
        {{"--bogus"}, {"", unknown_option("--bogus"), 2}},
        {{"--json", "short.sav"}, {"", too_short("short.sav", 1000), 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.front());
        EXPECT_EQ(run_program(row.arguments, "", in_folder(folder, "/dev/full")), row.expected);
    }
}

// Every byte a terminal may act on, in a name the program quotes: each arrives as "?". (A zero
// byte cannot be in an argument.)
TEST(ArgumentsTest, EveryControlByteInAQuotedArgumentArrivesAsAQuestionMark) {
    const WorkingFolder folder;
    std::string controls;
    for (int byte = 1; byte < 0x20; ++byte) controls.push_back(static_cast<char>(byte));
    controls.push_back('\x7f');
    for (int byte = 0x80; byte <= 0x9F; ++byte) controls.push_back(static_cast<char>(byte));
    std::string encoded_c1;  // U+0080..U+009F as UTF-8
    for (int byte = 0x80; byte <= 0x9F; ++byte) encoded_c1 += {'\xc2', static_cast<char>(byte)};
    EXPECT_EQ(run_program({"demo.sav", controls, encoded_c1}, "7\n", in_folder(folder)),
              (ProgramRun{main_menu(1) + BYE,
                          ignoring(std::string(64, '?')) + ignoring(std::string(32, '?')), 0}));
}

}  // namespace
}  // namespace grimspire::testing
