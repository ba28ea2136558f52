// The manual page against the program: what a session shows and how it ends must be described.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/session_runner.hpp"

namespace grimspire::testing {
namespace {

// Splits at newlines with std::getline, so blank lines stay as empty strings but a final newline
// adds none: "a\n\nb\n" gives "a", "", "b". Empty text gives an empty list.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Reads the page afresh on each call. The failed expectation does not stop the test, so a page
// that cannot be opened yields no lines and section() then reports its section as missing too.
std::vector<std::string> man_page_lines() {
    std::ifstream page(GRIMSPIRE_MAN_PAGE);
    EXPECT_TRUE(page.is_open()) << GRIMSPIRE_MAN_PAGE;
    std::ostringstream text;
    text << page.rdbuf();
    return lines_of(text.str());
}

// The source lines of one section, from its .SH line to the next.
std::vector<std::string> section(const std::string& title) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : man_page_lines()) {
        if (line.starts_with(".SH ")) {
            // Every .SH line closes the section before it and opens a new one only if the whole
            // line matches, so a quoted or differently spaced title is not found. The heading
            // itself is left out.
            inside = line == ".SH " + title;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    // A heading with nothing under it fails here just like an absent one.
    EXPECT_FALSE(lines.empty()) << "no section " << title;
    return lines;
}

// Looks within single lines, so a text that the page breaks over two source lines is not found.
bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(ManPageTest, DescribesEveryMainMenuChoice) {
    const std::string output = run_session(fixture::SaveFixture{}.bytes(), "7\n").output;
    const std::vector<std::string> menus = section("MENUS");
    std::vector<std::string> choices;
    for (const std::string& line : lines_of(output)) {
        // The size test comes first and keeps the indexing in range. "7. X" passes, while "10. X"
        // does not, because its second and third characters are "0.".
        if (line.size() > 3 && line[0] >= '1' && line[0] <= '9' && line.substr(1, 2) == ". ") {
            choices.push_back(line);
        }
    }
    // Stops the test here, since with no choices the loop below would check nothing and pass.
    ASSERT_FALSE(choices.empty()) << output;
    for (const std::string& choice : choices) {
        EXPECT_TRUE(contains(menus, choice)) << "MENUS does not describe \"" << choice << "\"";
    }
}

// The statuses listed in EXIT STATUS, each as ".TP" followed by ".B status".
std::set<int> documented_statuses() {
    std::set<int> statuses;
    const std::vector<std::string> lines = section("EXIT STATUS");
    // Written as i + 1 < size because size() - 1 would wrap round to a huge value for an empty
    // section.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == ".TP" && lines[i + 1].starts_with(".B ")) {
            // Skips the three characters of ".B ", so ".B 2" gives 2. std::stoi throws if no
            // number follows.
            statuses.insert(std::stoi(lines[i + 1].substr(3)));
        }
    }
    return statuses;
}

// Output that can never be written, as on a full disk.
class FullDisk final : public OutputSink {
  public:
    void write_all(std::string_view) override { throw WriteFailure{ENOSPC}; }
};

TEST(ManPageTest, DescribesTheStatusOfEveryWayTheProgramEnds) {
    fixture::SaveFixture two_files;
    // Slots count from 0 here, so this is the second file of "--files 1,2" below.
    two_files.slots[1] = fixture::slot_in_use();
    const fixture::Bytes save = two_files.bytes();
    const TempSaveFile short_file(fixture::resized(save, 1000));
    const TempSaveFile whole_file(save);
    struct Ending {
        const char* name;
        std::vector<std::string> arguments;
        std::string input;
        bool output_fails = false;
    };
    const Ending endings[] = {
        {"Exit", {whole_file.path()}, "7\n"},
        {"end of input", {whole_file.path()}, ""},
        {"no file name", {}, ""},
        {"file cannot be opened", {::testing::TempDir() + "/no-such-save.sav"}, ""},
        {"file too short", {short_file.path()}, ""},
        {"output cannot be written", {whole_file.path()}, "7\n", true},
        {"--help", {"--help"}, ""},
        {"--version", {"--version"}, ""},
        {"--json", {"--json", whole_file.path()}, ""},
        {"--json on a file too short", {"--json", short_file.path()}, ""},
        {"--json cannot be written", {"--json", whole_file.path()}, "", true},
        {"unknown option", {"--bogus"}, ""},
        {"--json without a file name", {"--json"}, ""},
        {"--diff of a save with itself", {"--diff", whole_file.path(), whole_file.path()}, ""},
        {"--diff of two files that differ",
         {"--diff", "--files", "1,2", whole_file.path(), whole_file.path()},
         ""},
        {"--diff of a file too short", {"--diff", whole_file.path(), short_file.path()}, ""},
        {"--diff cannot be written", {"--diff", whole_file.path(), whole_file.path()}, "", true},
        {"--files without --diff", {"--files", "1,2", whole_file.path()}, ""},
    };
    // The check runs one way: a status that the page lists but no ending returns goes unnoticed.
    const std::set<int> documented = documented_statuses();
    for (const Ending& ending : endings) {
        StringInput input(ending.input);
        StringOutput screen;
        FullDisk full_disk;
        StringOutput error;
        // The two sinks have different types, so the cast gives the conditional expression the
        // common type OutputSink&.
        const int status = run_inspector(
            ending.arguments, input,
            ending.output_fails ? static_cast<OutputSink&>(full_disk) : screen, error);
        EXPECT_TRUE(documented.contains(status))
            << "EXIT STATUS does not list " << status << ", the status after " << ending.name;
    }
}

}  // namespace
}  // namespace grimspire::testing
