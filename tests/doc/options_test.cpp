// Every option and every exit status is named wherever a user may look for them: the --help
// text, the README and the manual page; the help's option block and the bash completion are the
// program's table of options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "doc/option_table.hpp"
#include "fixture/save_fixture.hpp"
#include "support/file_text.hpp"
#include "support/session_runner.hpp"

namespace grimspire::testing {
namespace {

const std::vector<int> EXIT_STATUSES = {0, 1, 2};

// The manual page's source with its escaped hyphens ("\-") as the hyphens a reader sees.
std::string man_page_text() {
    std::string text = file_text(GRIMSPIRE_MAN_PAGE);
    for (auto at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at)) {
        text.erase(at, 1);
    }
    return text;
}

bool is_word_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '=';
}

// Whether `option` stands in `text` as a word of its own, not as a part of a longer option.
bool names_option(const std::string& text, const std::string& option) {
    for (auto at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        const bool starts = at == 0 || !is_word_character(text[at - 1]);
        const auto end = at + option.size();
        const bool ends = end == text.size() || !is_word_character(text[end]);
        if (starts && ends) return true;
    }
    return false;
}

struct Document {
    std::string name;
    std::string text;
    std::string statuses_heading;       // where its list of exit statuses begins
    std::string status_row_prefix;      // how a row of that list begins, before the number
    std::string status_row_suffix;      // and what follows the number
    std::string diff_statuses_heading;  // where the statuses of --diff, another mapping, begin
};

std::vector<Document> documents() {
    return {
        {"--help", run_with_arguments({"--help"}, "").output, "\nExit status:\n", "\n  ", "  ",
         "\nWith --diff the statuses are those of diff and cmp:\n"},
        {"README.md", file_text(GRIMSPIRE_SOURCE_DIR "/README.md"), "\n## Exit status\n", "\n| ",
         " |", "\nWith `--diff` the statuses are those of `diff` and `cmp`"},
        {"manual page", man_page_text(), "\n.SH EXIT STATUS\n", "\n.TP\n.B ", "\n",
         "\nWith\n.BR --diff\nthe statuses are those of\n"},
    };
}

TEST(OptionsDocumentedTest, EveryOptionAndExitStatusIsNamed) {
    for (const Document& document : documents()) {
        SCOPED_TRACE(document.name);
        for (const std::string& option : option_spellings()) {
            EXPECT_TRUE(names_option(document.text, option)) << option;
        }
        const auto statuses_at = document.text.find(document.statuses_heading);
        ASSERT_NE(statuses_at, std::string::npos) << "no list of exit statuses";
        const std::string statuses = document.text.substr(statuses_at);
        const auto diff_at = statuses.find(document.diff_statuses_heading);
        ASSERT_NE(diff_at, std::string::npos) << "no list of the statuses of --diff";
        // Both lists name each status: the one up to the statuses of --diff, and theirs.
        for (const std::string& list : {statuses.substr(0, diff_at), statuses.substr(diff_at)}) {
            for (const int status : EXIT_STATUSES) {
                const std::string row = document.status_row_prefix + std::to_string(status) +
                                        document.status_row_suffix;
                EXPECT_NE(list.find(row), std::string::npos) << "status " << status;
            }
        }
    }
}

// The row of the help's menu block for `menu`, its lines joined: a row goes on over the lines
// indented under it, and a phrase may be broken between them.
std::string menu_row(const std::string& help, const std::string& menu) {
    const auto block = help.find("\nMenus:\n");
    const auto row = block == std::string::npos ? block : help.find("\n  " + menu + " ", block);
    if (row == std::string::npos) return {};
    std::string joined;
    std::size_t at = row + 1;
    for (;;) {
        const auto end = help.find('\n', at);
        joined += help.substr(at, end - at);
        if (end == std::string::npos || help.compare(end, 4, "\n   ") != 0) break;
        at = help.find_first_not_of(' ', end + 1);
        joined += ' ';
    }
    return joined;
}

// Each key --help names takes a session on the demo save to the screen it names there: each
// row's phrase stands in the help's row for that menu, and the keys, typed from the main menu,
// show the row's screen where the keys before the last did not.
TEST(OptionsDocumentedTest, EachKeyTheHelpNamesLeadsWhereItSays) {
    const std::string help = run_with_arguments({"--help"}, "").output;
    struct Case {
        const char* menu;
        const char* phrase;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"main menu", "1 select file", "1\n", "\nChoose a file\n"},
        {"main menu", "2 stats", "2\n", "\nFile 1: MIRA - Stats\n"},
        {"main menu", "3 equipment", "3\n", "\nFile 1: MIRA - Current Equipment\n"},
        {"main menu", "4 DSS cards", "4\n", "\nFile 1: MIRA - Owned DSS Cards\n"},
        {"main menu", "5 inventory", "5\n", "\nFile 1: MIRA - Inventory\n"},
        {"main menu", "6 recalculate checksum", "6\n", "\nThe file checksum value is "},
        {"select file", "1 to 8: a file in use", "1\n5\n", "Current file selected: #5\n"},
        {"DSS cards", "1 to 9 and A: the action cards", "4\n1\n", "\nAction Card - Mercury\n"},
        {"DSS cards", "1 to 9 and A: the action cards", "4\nA\n", "\nAction Card - Pluto\n"},
        {"DSS cards", "B to K: the attribute cards", "4\nb\n", "\nAttribute Card - Salamander\n"},
        {"DSS cards", "B to K: the attribute cards", "4\nK\n", "\nAttribute Card - Black Dog\n"},
        {"inventory", "1 to 8: an item class", "5\n1\n", "\nFile 1: MIRA - Armor\n"},
        {"inventory", "1 to 8: an item class", "5\n8\n", "\nFile 1: MIRA - Usable Items\n"},
        {"inventory", "9: relics", "5\n9\n", "\nFile 1: MIRA - Relics\n"},
        {"inventory", "in a class, 1 to 9, A, B, ...: an item", "5\n1\n1\n",
         "\nItem - Leather Armor [ 1]\n"},
        {"inventory", "in a class, 1 to 9, A, B, ...: an item", "5\n1\nB\n",
         "\nItem - Shining Armor [ 0]\n"},
        {"other pages", "an empty line, or a key that names nothing there, goes back", "4\n\n",
         "press enter to return.\n\nGrimspire Save RAM Inspector\n"},
        {"other pages", "an empty line, or a key that names nothing there, goes back", "4\nZ\n",
         "press enter to return.\n\nGrimspire Save RAM Inspector\n"},
    };
    const fixture::Bytes demo = fixture::demo_save().bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + ": " + c.phrase + ", keys " + c.keys);
        const std::string row = menu_row(help, c.menu);
        EXPECT_NE(row.find(c.phrase), std::string::npos) << row;
        const std::string keys = c.keys;
        const std::string before = keys.substr(0, keys.rfind('\n', keys.size() - 2) + 1);
        const std::string after = run_session(demo, keys).output;
        EXPECT_NE(after.find(c.shown), std::string::npos) << after;
        EXPECT_EQ(run_session(demo, before).output.find(c.shown), std::string::npos);
    }
    // 7 exits at once, whatever follows.
    EXPECT_NE(menu_row(help, "main menu").find("7 exit"), std::string::npos);
    EXPECT_EQ(run_session(demo, "7\n2\n").output.find(" - Stats"), std::string::npos);
    EXPECT_NE(run_session(demo, "2\n").output.find(" - Stats"), std::string::npos);
}

TEST(OptionsDocumentedTest, HelpFitsEightyColumns) {
    const std::string help = run_with_arguments({"--help"}, "").output;
    std::size_t line_start = 0;
    for (std::size_t at = help.find('\n'); at != std::string::npos;
         at = help.find('\n', line_start)) {
        EXPECT_LT(at - line_start, 80u) << help.substr(line_start, at - line_start);
        line_start = at + 1;
    }
    EXPECT_EQ(line_start, help.size());  // it ends with a line end
}

// A row of the help's option block: the option's name, its text with the lines of the row joined
// by line ends, and the column its text begins in.
struct HelpRow {
    std::string name;
    std::string text;
    std::size_t text_column;
};

std::vector<HelpRow> help_option_rows(const std::string& help) {
    const std::string heading =
        "\nOptions (they stand before the paths; the menus ignore what follows SAVE):\n";
    const auto start = help.find(heading);
    if (start == std::string::npos) return {};
    const auto at = start + heading.size();
    std::istringstream block(help.substr(at, help.find("\n\n", at) - at));
    std::vector<HelpRow> rows;
    for (std::string line; std::getline(block, line);) {
        if (line.starts_with("   ") && !rows.empty()) {
            const auto indent = line.find_first_not_of(' ');
            // A line indented otherwise than its row's text keeps its spaces, and so differs.
            rows.back().text += '\n' + line.substr(indent == rows.back().text_column ? indent : 0);
            continue;
        }
        const auto name_end = line.find("  ", 2);
        const auto text_at = line.find_first_not_of(' ', name_end);
        if (!line.starts_with("  ") || text_at == std::string::npos) {
            rows.push_back({"(not a row) " + line, "", 0});
            continue;
        }
        rows.push_back({line.substr(2, name_end - 2), line.substr(text_at), text_at});
    }
    return rows;
}

// The help's option block holds one row for each option of the table, in its order: the name with
// its value's, the summary, then the rest, every text in one column two spaces after the widest
// name.
TEST(OptionsDocumentedTest, TheHelpsOptionBlockIsTheTable) {
    const std::vector<HelpRow> rows = help_option_rows(run_with_arguments({"--help"}, "").output);
    ASSERT_EQ(rows.size(), OPTIONS.size());
    std::size_t widest = 0;
    for (const Option& option : OPTIONS) widest = std::max(widest, shown_name(option).size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Option& option = OPTIONS[i];
        SCOPED_TRACE(option.name);
        EXPECT_EQ(rows[i].name, shown_name(option));
        EXPECT_EQ(rows[i].text, std::string(option.summary) + std::string(option.more));
        EXPECT_EQ(rows[i].text_column, 2 + widest + 2);
    }
}

// The words of the completion's line "local NAME='...'".
std::vector<std::string> completion_words(const std::string& script, const std::string& name) {
    const std::string start = "\n    local " + name + "='";
    const auto at = script.find(start);
    if (at == std::string::npos) return {"(no line for " + name + ")"};
    const auto words_at = at + start.size();
    std::istringstream words(script.substr(words_at, script.find('\'', words_at) - words_at));
    return {std::istream_iterator<std::string>(words), {}};
}

// The bash completion offers exactly the table's options, passes over the value of each that
// takes one, completing it, and offers nothing after an option that ends the command.
TEST(OptionsDocumentedTest, TheCompletionKnowsTheTablesOptions) {
    const std::string script = file_text(GRIMSPIRE_SOURCE_DIR "/completion/grimspire-inspect");
    const auto with_value = [](const Option& option) { return option.takes_value(); };
    const auto final = [](const Option& option) { return option.modes == INFO_MODE; };
    EXPECT_EQ(completion_words(script, "options"), option_spellings());
    EXPECT_EQ(completion_words(script, "with_value"), option_spellings(with_value));
    EXPECT_EQ(completion_words(script, "final"), option_spellings(final));
    for (const std::string& option : option_spellings(with_value)) {
        EXPECT_NE(script.find("\n                    " + option + ") COMPREPLY="),
                  std::string::npos)
            << "the completion does not complete the value of " << option;
    }
}

}  // namespace
}  // namespace grimspire::testing
