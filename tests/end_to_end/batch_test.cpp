// Many saves in one run of the real program: --jsonl and --csv over saves named on the command
// line and in lists of every kind, the chain of --diff, the progress line on a terminal, and the
// memory a long run holds. Each whole session is compared byte for byte with what the record and
// row writers make of the same saves, loaded in this process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "comparison/comparison.hpp"
#include "csv/csv_rows.hpp"
#include "fixture/save_fixture.hpp"
#include "json/json_lines.hpp"
#include "support/inspector_process.hpp"
#include "text/characters.hpp"

namespace grimspire::testing {
namespace {

namespace fs = std::filesystem;

// A save that the program refuses, and the reason it gives after the quoted path.
struct Entry {
    std::string name;
    std::optional<std::string> refused = std::nullopt;  // the reason after the path, if refused
};

// The saves the rows name, in a folder of their own: two saves made by the encoder, one cut
// short, one named with a line end in it, a folder, and the days of a chain, each a level up.
class BatchFolder {
  public:
    BatchFolder()
        : path_(fs::path(::testing::TempDir()) / ("grimspire-batch-" + std::to_string(getpid()))) {
        fs::create_directories(path_);
        const fixture::Bytes demo = fixture::demo_save().bytes();
        fixture::write_file(path_ / "demo.sav", demo);
        fixture::write_file(path_ / "played.sav", fixture::demo_save_played_on().bytes());
        fixture::write_file(path_ / "short.sav", fixture::resized(demo, 1000));
        fixture::write_file(path_ / "new\nline.sav", demo);
        fs::create_directory(path_ / "folder.d");
        for (int day = 1; day <= 5; ++day) {
            fixture::SaveFixture save = fixture::demo_save();
            save.slots[0]->level += day;
            save.slots[0]->play_time += day * 3600 * FRAMES_PER_SECOND;
            if (day % 2 == 0) save.slots[2] = std::nullopt;
            fixture::write_file(path_ / ("day" + std::to_string(day) + ".sav"), save.bytes());
        }
    }
    ~BatchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    BatchFolder(const BatchFolder&) = delete;
    BatchFolder& operator=(const BatchFolder&) = delete;

    std::string at(const std::string& name) const { return (path_ / name).string(); }

    // Writes a list of `names`' paths, each followed by `separator`.
    std::string list(const std::string& name, const std::vector<std::string>& names,
                     const std::string& separator) const {
        std::ofstream file(path_ / name, std::ios::binary);
        for (const std::string& entry : names)
            file << (entry.empty() ? "" : at(entry)) << separator;
        return at(name);
    }

  private:
    fs::path path_;
};

std::string says(const std::string& text) {
    return "grimspire-inspect: " + text + "\n";
}

std::string read_whole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string shown_quoted(const std::string& path) {
    return "'" + terminal_safe_text(path) + "'";
}

const std::string NO_SUCH = ": No such file or directory";

// The line standard error gets for `entry` at `path`, without the program's name, or none.
std::optional<std::string> reason(const Entry& entry, const std::string& path) {
    if (!entry.refused) return std::nullopt;
    if (*entry.refused == "cannot open") return "cannot open " + shown_quoted(path) + NO_SUCH;
    return shown_quoted(path) + *entry.refused;
}
const Entry DEMO{"demo.sav"};
const Entry PLAYED{"played.sav"};
const Entry NEW_LINE{"new\nline.sav"};
const Entry MISSING{"missing.sav", "cannot open"};
const Entry SHORT{"short.sav", ": 1000 bytes, a save file holds at least 7824"};
const Entry FOLDER{"folder.d", " is a directory"};

// What the writers make of the entries, in order, and what standard error says.
ProgramRun expected_batch(const BatchFolder& folder, const std::vector<Entry>& entries, bool csv) {
    ProgramRun run{csv ? std::string(csv_header()) : "", "", 0};
    for (const Entry& entry : entries) {
        const std::string path = folder.at(entry.name);
        if (const std::optional<std::string> why = reason(entry, path)) {
            run.error += says(*why);
            run.status = 1;
            csv ? append_csv_refusal_row(run.output, path, *why)
                : append_refusal_record(run.output, path, *why);
            continue;
        }
        const std::string bytes = read_whole(path);
        MemorySaveFile file({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        auto image = std::make_unique<SaveImage>();
        load_save_image(file, *image);
        csv ? append_csv_rows(run.output, path, *image)
            : append_save_record(run.output, path, *image);
    }
    return run;
}

std::vector<std::string> names_of(const std::vector<Entry>& entries) {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const Entry& entry : entries) names.push_back(entry.name);
    return names;
}

// A FIFO in the folder that a thread of the test writes `text` into once the program opens it.
class ListFifo {
  public:
    ListFifo(const std::string& path, std::string text) : path_(path) {
        mkfifo(path.c_str(), 0600);
        writer_ = std::thread([this, text = std::move(text)] {
            const int fd = open(path_.c_str(), O_WRONLY);
            if (fd < 0) return;
            for (std::size_t at = 0; at < text.size();) {
                const ssize_t n = write(fd, text.data() + at, text.size() - at);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            close(fd);
        });
    }
    ~ListFifo() {
        // A program that never opened it leaves the writer waiting: open it to let it go.
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        writer_.join();
        if (fd >= 0) close(fd);
        unlink(path_.c_str());
    }
    ListFifo(const ListFifo&) = delete;
    ListFifo& operator=(const ListFifo&) = delete;

  private:
    std::string path_;
    std::thread writer_;
};

std::string joined(const BatchFolder& folder, const std::vector<std::string>& names,
                   const std::string& separator) {
    std::string text;
    for (const std::string& name : names) text += (name.empty() ? "" : folder.at(name)) + separator;
    return text;
}

// Every way of naming the saves gives the same records, in the order given: the arguments, a
// list file (lines ending in LF or CR LF, empty lines skipped), standard input, a FIFO, a list
// of NUL-ended paths, and a list with arguments after it. A save refused is said and recorded,
// and the run goes on with the next, with status 1.
TEST(BatchTest, EveryWayOfNamingTheSavesGivesTheWritersRecordsInOrder) {
    const BatchFolder folder;
    const std::vector<Entry> mixed = {DEMO, MISSING, PLAYED, SHORT, FOLDER, DEMO};
    const std::vector<Entry> good = {DEMO, PLAYED};
    const std::vector<Entry> with_line_end = {NEW_LINE, DEMO, MISSING};
    struct Row {
        std::string name;
        std::vector<std::string> arguments;  // before the form's option
        std::vector<Entry> entries;
        std::string input = {};
    };
    std::vector<std::string> argument_paths;
    argument_paths.reserve(mixed.size());
    for (const Entry& entry : mixed) argument_paths.push_back(folder.at(entry.name));
    const std::string lines = folder.list("lines.txt", {"demo.sav", "", "missing.sav"}, "\n");
    {
        std::ofstream more(lines, std::ios::binary | std::ios::app);
        more << folder.at("played.sav") << "\r\n\n" << folder.at("short.sav");  // no line end
    }
    const std::string nul_list =
        folder.list("nul.list", names_of(with_line_end), std::string(1, '\0'));
    const std::vector<Row> rows = {
        {"arguments", argument_paths, mixed},
        {"arguments, every save read", {folder.at("demo.sav"), folder.at("played.sav")}, good},
        {"a list file", {"--saves-from", lines}, {DEMO, MISSING, PLAYED, SHORT}},
        {"standard input", {"--saves-from", "-"}, mixed, joined(folder, names_of(mixed), "\n")},
        {"NUL-ended paths", {"--saves-from", nul_list, "--null"}, with_line_end},
        {"a list, then arguments",
         {"--saves-from", lines, "--", folder.at("folder.d"), folder.at("demo.sav")},
         {DEMO, MISSING, PLAYED, SHORT, FOLDER, DEMO}},
    };
    for (const bool csv : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name + (csv ? " (--csv)" : " (--jsonl)"));
            std::vector<std::string> arguments = {csv ? "--csv" : "--jsonl"};
            arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
            EXPECT_EQ(run_program(arguments, row.input), expected_batch(folder, row.entries, csv));
        }
        SCOPED_TRACE(csv ? "a FIFO (--csv)" : "a FIFO (--jsonl)");
        const ListFifo fifo(folder.at("list.fifo"), joined(folder, names_of(mixed), "\n"));
        EXPECT_EQ(
            run_program({csv ? "--csv" : "--jsonl", "--saves-from", folder.at("list.fifo")}, ""),
            expected_batch(folder, mixed, csv));
    }
}

// A save that is the file standard output goes to is not read, as cat refuses an input that is
// its output: its record says so, and the others are written.
TEST(BatchTest, ASaveThatIsStandardOutputIsRefusedAndTheRunGoesOn) {
    const BatchFolder folder;
    const std::string out = folder.at("out.jsonl");
    fixture::write_file(out, {});
    ChildSetup setup;
    setup.output_file = out;
    const ProgramRun run =
        run_program({"--jsonl", folder.at("demo.sav"), out, folder.at("played.sav")}, "", setup);
    ProgramRun expected = expected_batch(folder, {DEMO}, false);
    const std::string line = shown_quoted(out) + " is the standard output";
    append_refusal_record(expected.output, out, line);
    expected.output += expected_batch(folder, {PLAYED}, false).output;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, says(line));
    EXPECT_EQ(read_whole(out), expected.output);
}

// The comparison of the saves at `paths`, each with the next, as the chain writes it: text laid
// out for `width`, each pair headed by its paths, or a line of JSON a pair.
std::string expected_chain(const std::vector<std::string>& paths, bool json_lines,
                           std::size_t width = 0) {
    std::string text;
    auto areas = std::make_unique<std::array<SaveArea, 2>>();
    for (std::size_t i = 0; i + 1 < paths.size(); ++i) {
        for (std::size_t side = 0; side < 2; ++side) {
            const std::string save = read_whole(paths[i + side]);
            MemorySaveFile file({reinterpret_cast<const std::uint8_t*>(save.data()), save.size()});
            load_save_area(file, (*areas)[side]);
        }
        const Comparison comparison = compare_saves((*areas)[0], (*areas)[1]);
        if (json_lines) {
            append_chain_record(text, paths[i], paths[i + 1], comparison);
            continue;
        }
        if (i > 0) text += "\n";
        if (paths.size() > 2) {
            text +=
                "==> " + shown_quoted(paths[i]) + " -> " + shown_quoted(paths[i + 1]) + " <==\n";
        }
        text += comparison_text(comparison, width);
    }
    return text;
}

// A chain compares each save with the next, only two saves loaded at a time; a save that cannot
// be read ends it after the pairs before it, with status 2 (and, in JSON Lines, its refusal last);
// two saves give the comparison of two saves as it always was, from a list too.
TEST(BatchTest, AChainComparesEachSaveWithTheNext) {
    const BatchFolder folder;
    std::vector<std::string> days;
    for (int day = 1; day <= 5; ++day)
        days.push_back(folder.at("day" + std::to_string(day) + ".sav"));
    const std::string missing = folder.at("missing.sav");
    const std::string missing_line = "cannot open " + shown_quoted(missing) + NO_SUCH;
    std::string refusal;
    append_refusal_record(refusal, missing, missing_line);
    const std::string demo = folder.at("demo.sav");
    const std::vector<std::string> first_three(days.begin(), days.begin() + 3);
    // The first pair of a longer chain, headed, and what follows it cut off.
    const std::string three = expected_chain(first_three, false);
    const std::string first_pair = three.substr(0, three.find("\n==> "));
    const std::string list = folder.list("days.txt", {"day1.sav", "day2.sav", "day3.sav"}, "\n");
    const std::string pair_list = folder.list("pair.txt", {"day1.sav", "day2.sav"}, "\n");
    struct Row {
        std::string name;
        std::vector<std::string> arguments;
        ProgramRun expected;
        std::string input = {};
    };
    std::vector<std::string> five = {"--diff"};
    five.insert(five.end(), days.begin(), days.end());
    std::vector<std::string> five_json = {"--diff", "--jsonl"};
    five_json.insert(five_json.end(), days.begin(), days.end());
    const std::vector<Row> rows = {
        {"five saves", five, {expected_chain(days, false), "", 1}},
        {"five saves, JSON Lines", five_json, {expected_chain(days, true), "", 1}},
        {"at 40 columns",
         {"--diff", "--width", "40", days[0], days[1], days[2]},
         {expected_chain(first_three, false, 40), "", 1}},
        {"nothing differs",
         {"--diff", demo, demo, demo},
         {expected_chain({demo, demo, demo}, false), "", 0}},
        {"a missing save ends it",
         {"--diff", days[0], days[1], missing, days[2]},
         {first_pair, says(missing_line), 2}},
        {"a missing save ends it, JSON Lines",
         {"--diff", "--jsonl", days[0], days[1], missing, days[2]},
         {expected_chain({days[0], days[1]}, true) + refusal, says(missing_line), 2}},
        {"a list", {"--diff", "--saves-from", list}, {expected_chain(first_three, false), "", 1}},
        {"a list of two",
         {"--diff", "--saves-from", pair_list},
         {expected_chain({days[0], days[1]}, false), "", 1}},
        {"standard input, then an argument",
         {"--diff", "--jsonl", "--saves-from", "-", days[2]},
         {expected_chain(first_three, true), "", 1},
         days[0] + "\n" + days[1] + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(run_program(row.arguments, row.input), row.expected);
    }
    // Two saves named on the command line: the bytes of the comparison of two saves.
    EXPECT_EQ(run_program({"--diff", days[0], days[1]}, "").output,
              expected_chain({days[0], days[1]}, false));
    EXPECT_TRUE(expected_chain(days, false).starts_with("==> " + shown_quoted(days[0]) + " -> "));
}

// The program with its standard error on a pseudo-terminal `columns` wide, standard output on
// /dev/null: everything the terminal was sent.
std::string on_terminal_error(const std::vector<std::string>& arguments, int& status,
                              unsigned short columns = 80) {
    termios raw{};
    cfmakeraw(&raw);
    winsize size{24, columns, 0, 0};
    int master = -1;
    int terminal = -1;
    if (openpty(&master, &terminal, nullptr, &raw, &size) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return {};
    }
    std::vector<char*> argv{const_cast<char*>(GRIMSPIRE_INSPECT_BINARY)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(terminal, 2);
        close(master);
        close(terminal);
        close(null);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(terminal);
    std::string shown;
    char buffer[4096];
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 10'000) <= 0) break;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program has closed its end
        shown.append(buffer, static_cast<std::size_t>(n));
    }
    close(master);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return shown;
}

// On a terminal, standard error shows how far the run is from the second save on, on a line
// drawn over in place and cleared before any other line and at the end; every line it leaves
// is one of the program's.
TEST(BatchTest, AProgressLineShowsOnATerminalAndIsClearedBeforeEachLineAndAtTheEnd) {
    const BatchFolder folder;
    const std::string missing = folder.at("missing.sav");
    int status = -1;
    const std::string shown = on_terminal_error(
        {"--jsonl", folder.at("demo.sav"), folder.at("played.sav"), missing, folder.at("demo.sav")},
        status);
    EXPECT_EQ(status, 1);
    const std::string line = says("cannot open " + shown_quoted(missing) + NO_SUCH);
    EXPECT_TRUE(shown.starts_with("\rgrimspire-inspect: 2 of 4 saves read")) << shown;
    // Each drawing is cleared, by as many spaces as it took, before the line and at the end.
    const auto line_at = shown.find(line);
    ASSERT_NE(line_at, std::string::npos) << shown;
    const std::string first = shown.substr(1, shown.find('\r', 1) - 1);
    EXPECT_EQ(shown.substr(0, line_at),
              "\r" + first + "\r" + std::string(first.size(), ' ') + "\r");
    const std::string rest = shown.substr(line_at + line.size());
    ASSERT_TRUE(rest.starts_with("\rgrimspire-inspect: 3 of 4 saves read")) << rest;
    const std::string second = rest.substr(1, rest.find('\r', 1) - 1);
    EXPECT_EQ(rest, "\r" + second + "\r" + std::string(second.size(), ' ') + "\r");
    EXPECT_LT(first.size(), 80u);
    // On a narrow terminal the line still fits, and what it says is whole: the rate is there in
    // full or not at all.
    const std::string narrow =
        on_terminal_error({"--jsonl", folder.at("demo.sav"), folder.at("played.sav")}, status, 40);
    const std::string drawn = narrow.substr(1, narrow.find('\r', 1) - 1);
    EXPECT_LT(drawn.size(), 40u) << narrow;
    EXPECT_TRUE(drawn.ends_with(" saves read") || drawn.ends_with(" a second")) << narrow;
    // One save alone shows no progress, and neither does a standard error that is no terminal
    // (every other test's runs).
    EXPECT_EQ(on_terminal_error({"--jsonl", folder.at("demo.sav")}, status), "");
}

// However many saves a run reads, it holds the memory of one: its high-water mark after 2,000
// saves is that after 10, within a tenth.
TEST(BatchTest, MemoryStaysFlatHoweverManySavesAreRead) {
    const BatchFolder folder;
    const auto peak_after = [&](int saves) {
        ChildSetup setup;
        setup.output_file = "/dev/null";
        InspectorProcess inspector({"--jsonl", "--saves-from", "-"}, setup);
        std::string list;
        for (int i = 0; i < saves; ++i)
            list += folder.at(i % 2 == 0 ? "demo.sav" : "played.sav") + "\n";
        EXPECT_TRUE(inspector.send(list, std::chrono::seconds(60)));
        EXPECT_TRUE(inspector.wait_until_input_taken(std::chrono::seconds(60)));
        EXPECT_TRUE(inspector.wait_until_asleep());
        const long peak = inspector.peak_resident_kib();
        inspector.close_input();
        EXPECT_EQ(inspector.exit_status(), 0);
        return peak;
    };
    const long few = peak_after(10);
    const long many = peak_after(2000);
    ::testing::Test::RecordProperty("peak_kib_10", std::to_string(few));
    ::testing::Test::RecordProperty("peak_kib_2000", std::to_string(many));
    EXPECT_GT(few, 0);
    EXPECT_LE(many, few + few / 10) << few << " KiB after 10 saves, " << many << " after 2,000";
}

}  // namespace
}  // namespace grimspire::testing
