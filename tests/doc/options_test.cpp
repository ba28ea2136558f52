// Every option and every exit status is named wherever a user may look for them: the --help
// text, the README and the manual page.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/session_runner.hpp"

namespace grimspire::testing {
namespace {

const std::vector<std::string> OPTIONS = {"--json", "-h", "--help", "--version", "--"};
const std::vector<int> EXIT_STATUSES = {0, 1, 2};

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), {}};
}

// The manual page's source with its escaped hyphens ("\-") as the hyphens a reader sees.
std::string man_page_text() {
    std::string text = read_file(GRIMSPIRE_MAN_PAGE);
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
    std::string statuses_heading;   // where its list of exit statuses begins
    std::string status_row_prefix;  // how a row of that list begins, before the number
    std::string status_row_suffix;  // and what follows the number
};

std::vector<Document> documents() {
    return {
        {"--help", run_with_arguments({"--help"}, "").output, "\nExit status:\n", "\n  ", "  "},
        {"README.md", read_file(GRIMSPIRE_SOURCE_DIR "/README.md"), "\n## Exit status\n", "\n| ",
         " |"},
        {"manual page", man_page_text(), "\n.SH EXIT STATUS\n", "\n.TP\n.B ", "\n"},
    };
}

TEST(OptionsDocumentedTest, EveryOptionAndExitStatusIsNamed) {
    for (const Document& document : documents()) {
        SCOPED_TRACE(document.name);
        for (const std::string& option : OPTIONS) {
            EXPECT_TRUE(names_option(document.text, option)) << option;
        }
        const auto statuses_at = document.text.find(document.statuses_heading);
        ASSERT_NE(statuses_at, std::string::npos) << "no list of exit statuses";
        const std::string statuses = document.text.substr(statuses_at);
        for (const int status : EXIT_STATUSES) {
            const std::string row =
                document.status_row_prefix + std::to_string(status) + document.status_row_suffix;
            EXPECT_NE(statuses.find(row), std::string::npos) << "status " << status;
        }
    }
}

// The keys --help names for each menu are the keys the menus take (the screens' tests show them);
// this block is compared whole, so a key changed in one place shows here.
TEST(OptionsDocumentedTest, HelpNamesEachMenusKeys) {
    const std::string help = run_with_arguments({"--help"}, "").output;
    const auto begin = help.find("\nMenus:\n");
    ASSERT_NE(begin, std::string::npos);
    const auto end = help.find("\n\n", begin + 1);
    EXPECT_EQ(help.substr(begin, end - begin),
              "\nMenus:\n"
              "  main menu    1 select file, 2 stats, 3 equipment, 4 DSS cards, 5 inventory,\n"
              "               6 recalculate checksum, 7 exit\n"
              "  select file  1 to 8: a file in use\n"
              "  DSS cards    1 to 9 and A: the action cards, B to K: the attribute cards\n"
              "  inventory    1 to 8: an item class, 9: relics;\n"
              "               in a class, 1 to 9, A, B, ...: an item\n"
              "  other pages  an empty line, or a key that names nothing there, goes back");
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

}  // namespace
}  // namespace grimspire::testing
