// The manual page against the program: what a session shows and how it ends must be described.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/option_table.hpp"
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

// The manual page's names of the operands, italic there, against the help's, in capitals.
const std::map<std::string, std::string> OPERANDS = {
    {"save-file", "SAVE"}, {"old", "OLD"}, {"new", "NEW"}, {"K", "K"}, {"L", "L"}, {"N", "N"},
    {"file", "FILE"}};

// The arguments of a macro line: words, or the text between double quotes.
std::vector<std::string> macro_arguments(const std::string& text) {
    std::vector<std::string> arguments;
    for (std::size_t at = text.find_first_not_of(' '); at != std::string::npos;
         at = text.find_first_not_of(' ', at)) {
        const bool quoted = text[at] == '"';
        const auto end = quoted ? text.find('"', at + 1) : text.find(' ', at);
        arguments.push_back(text.substr(at + (quoted ? 1 : 0), end - at - (quoted ? 1 : 0)));
        at = end == std::string::npos ? end : end + 1;
    }
    return arguments;
}

// A piece of text in roman, and italic: italic words are operands, shown as the help names them
// (a word the help has no name for shows as "?word?", and so differs).
std::string in_font(std::string text, bool italic) {
    for (const auto& [escape, character] : std::vector<std::pair<std::string, std::string>>{
             {"\\-", "-"}, {"\\(aq", "'"}, {"\\(lq", "\""}, {"\\(rq", "\""}, {"\\&", ""}}) {
        for (auto at = text.find(escape); at != std::string::npos; at = text.find(escape, at)) {
            text.replace(at, escape.size(), character);
            at += character.size();
        }
    }
    if (!italic) return text;
    std::string shown;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const auto operand = OPERANDS.find(word);
        shown += (shown.empty() ? "" : " ") +
                 (operand == OPERANDS.end() ? "?" + word + "?" : operand->second);
    }
    return (text.starts_with(' ') ? " " : "") + shown;
}

// What a reader sees of the source lines of a paragraph, filled into one line, the fonts gone.
std::string rendered(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        std::string shown;
        if (!line.starts_with('.')) {
            shown = in_font(line, false);
        } else {
            const auto macro_end = line.find(' ');
            const std::string macro = line.substr(1, macro_end - 1);
            const std::vector<std::string> arguments =
                macro_end == std::string::npos ? std::vector<std::string>{}
                                               : macro_arguments(line.substr(macro_end));
            if (macro == "B" || macro == "I") {
                std::string joined;
                for (const std::string& argument : arguments) {
                    joined += (joined.empty() ? "" : " ") + argument;
                }
                shown = in_font(joined, macro == "I");
            } else if (macro.size() == 2 && macro[0] != macro[1] &&
                       macro.find_first_not_of("BIR") == std::string::npos) {
                // BR, RB, IR, RI, BI, IB: the fonts alternate, one argument each
                for (std::size_t i = 0; i < arguments.size(); ++i) {
                    shown += in_font(arguments[i], macro[i % 2] == 'I');
                }
            }
        }
        if (!shown.empty()) text += (text.empty() ? "" : " ") + shown;
    }
    return text;
}

// Each entry of OPTIONS: the option as its tag shows it, then what its paragraph says.
std::vector<std::pair<std::string, std::string>> option_entries() {
    std::vector<std::pair<std::string, std::string>> entries;
    const std::vector<std::string> lines = section("OPTIONS");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != ".TP") continue;
        std::vector<std::string> paragraph;
        std::size_t end = i + 2;
        for (; end < lines.size() && !lines[end].starts_with(".TP") &&
               !lines[end].starts_with(".PP") && !lines[end].starts_with(".RS");
             ++end) {
            paragraph.push_back(lines[end]);
        }
        entries.emplace_back(rendered({lines[i + 1]}), rendered(paragraph));
    }
    return entries;
}

// OPTIONS names the table's options in its order, each with its value's name, and each entry opens
// with the summary the help gives, as a phrase of its own.
TEST(ManPageTest, OptionsAreTheTablesEachOpeningWithItsSummary) {
    const auto entries = option_entries();
    ASSERT_EQ(entries.size(), OPTIONS.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Option& option = OPTIONS[i];
        const auto& [tag, paragraph] = entries[i];
        SCOPED_TRACE(option.name);
        EXPECT_EQ(tag, shown_name(option));
        EXPECT_TRUE(paragraph.starts_with(option.summary)) << paragraph;
        EXPECT_TRUE(paragraph.size() == option.summary.size() ||
                    std::isalnum(static_cast<unsigned char>(paragraph[option.summary.size()])) == 0)
            << paragraph;
    }
}

// The options a usage line names, each with the value that follows it: "--files K,L".
std::vector<std::string> named_options(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        std::erase_if(word, [](char c) { return c == '[' || c == ']'; });
        if (!word.empty() && word != "|") words.push_back(word);
    }
    std::vector<std::string> named;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!words[i].starts_with('-')) continue;
        const Option* option = find_option(words[i]);
        named.push_back(option != nullptr && option->takes_value() && i + 1 < words.size()
                            ? words[i] + " " + words[i + 1]
                            : words[i]);
    }
    std::sort(named.begin(), named.end());
    return named;
}

// What a usage line of `mode` names: every spelling of every option that belongs to the mode.
std::vector<std::string> options_of(unsigned mode) {
    std::vector<std::string> spelt;
    for (const Option& option : OPTIONS) {
        if ((option.modes & mode) == 0) continue;
        for (const std::string_view spelling : {option.short_name, option.name}) {
            if (spelling.empty()) continue;
            spelt.push_back(std::string(spelling) +
                            (option.takes_value() ? " " + std::string(option.value) : ""));
        }
    }
    std::sort(spelt.begin(), spelt.end());
    return spelt;
}

// The help's usage and the manual page's synopsis give a line to each mode, in the order of Mode,
// and each line names exactly the options that belong to its mode, with their values' names.
TEST(ManPageTest, EachUsageLineNamesTheOptionsOfItsMode) {
    const std::string help = run_with_arguments({"--help"}, "").output;
    // A usage line too long for the help goes on over the lines indented under it.
    const std::string indent(std::string_view("       grimspire-inspect ").size(), ' ');
    std::vector<std::string> usage;
    for (const std::string& line : lines_of(help.substr(0, help.find("\n\n")))) {
        if (line.starts_with(indent) && !usage.empty()) {
            usage.back() += line.substr(indent.size() - 1);
        } else {
            usage.push_back(line);
        }
    }
    std::vector<std::string> synopsis;
    std::vector<std::string> synopsis_line;
    for (const std::string& line : section("SYNOPSIS")) {
        if (line == ".br") {
            synopsis.push_back(rendered(synopsis_line));
            synopsis_line.clear();
        } else {
            synopsis_line.push_back(line);
        }
    }
    synopsis.push_back(rendered(synopsis_line));
    ASSERT_EQ(usage.size(), ALL_MODES.size()) << help;
    ASSERT_EQ(synopsis.size(), ALL_MODES.size());
    for (std::size_t i = 0; i < ALL_MODES.size(); ++i) {
        SCOPED_TRACE(usage[i]);
        EXPECT_TRUE(
            usage[i].starts_with(i == 0 ? "Usage: grimspire-inspect" : "       grimspire-inspect"));
        EXPECT_EQ(named_options(usage[i]), options_of(ALL_MODES[i]));
        EXPECT_TRUE(synopsis[i].starts_with("grimspire-inspect")) << synopsis[i];
        EXPECT_EQ(named_options(synopsis[i]), options_of(ALL_MODES[i])) << synopsis[i];
    }
}

}  // namespace
}  // namespace grimspire::testing
