// The screens laid out for a width: goldens at 40 and 50 columns, written from the rule; on random
// saves, at every width from 40 to 120, the rule's promises screen by screen; and the width of a
// terminal, asked before each screen.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "comparison/comparison.hpp"
#include "fixture/save_fixture.hpp"
#include "program/program.hpp"
#include "support/file_text.hpp"
#include "support/session_runner.hpp"
#include "support/width_checks.hpp"

namespace grimspire::testing {
namespace {

const std::filesystem::path SCREENS_GOLDEN = GRIMSPIRE_SOURCE_DIR "/tests/screens/golden";
const std::filesystem::path COMPARISON_GOLDEN = GRIMSPIRE_SOURCE_DIR "/tests/comparison/golden";

// The stats and equipment pages, a card page, an item page, the relics, the file list and the
// checksum warning of the demo save, at each width as the rule lays them out, checked in.
TEST(WidthGolden, ThePagesAtFortyAndFiftyColumns) {
    const TempSaveFile demo(fixture::demo_save().bytes());
    const std::string keys = file_text(SCREENS_GOLDEN / "width/pages.input");
    const std::string unlimited = run_with_arguments({demo.path()}, keys).output;
    for (const std::string width : {"40", "50"}) {
        SCOPED_TRACE(width);
        const SessionResult result = run_with_arguments({"--width", width, demo.path()}, keys);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.error, "");
        EXPECT_TRUE(result.output ==
                    file_text(SCREENS_GOLDEN / ("width/pages_at_" + width + ".expected")))
            << "the transcript differs; to see where, run the input through the program and diff";
        EXPECT_NE(result.output, unlimited);
    }
}

// The demo pair's comparison at each width; its own files, so that a change of the comparison's
// wording is laid out again by the rule in them alone.
TEST(WidthGolden, TheDemoPairsComparisonAtFortyAndFiftyColumns) {
    const TempSaveFile demo(fixture::demo_save().bytes());
    const TempSaveFile later(fixture::demo_save_played_on().bytes());
    for (const std::string width : {"40", "50"}) {
        SCOPED_TRACE(width);
        const SessionResult result =
            run_with_arguments({"--diff", "--width", width, demo.path(), later.path()}, "");
        EXPECT_EQ(
            result,
            (SessionResult{file_text(COMPARISON_GOLDEN / ("demo_played_on_at_" + width + ".txt")),
                           SAVES_DIFFER_STATUS}));
    }
}

// Hands the session one line at each read and notes where the output stood at each: the console
// writes everything out before a read that may wait, so those are the ends of the screens.
class LineByLine final : public InputSource {
  public:
    LineByLine(std::string typed, const StringOutput& output)
        : typed_(std::move(typed)), output_(output) {}

    std::size_t read_some(std::span<char> buffer) override {
        screen_ends_.push_back(output_.text().size());
        const std::size_t line_end = typed_.find('\n', position_);
        const std::size_t end = line_end == std::string::npos ? typed_.size() : line_end + 1;
        const std::size_t count = std::min(buffer.size(), end - position_);
        std::copy_n(typed_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
        position_ += count;
        return count;
    }

    // The screens of the whole output, in order.
    std::vector<std::string> screens() const {
        std::vector<std::string> split;
        std::size_t start = 0;
        for (const std::size_t end : screen_ends_) {
            split.push_back(output_.text().substr(start, end - start));
            start = end;
        }
        split.push_back(output_.text().substr(start));
        return split;
    }

  private:
    std::string typed_;
    std::size_t position_ = 0;
    const StringOutput& output_;
    std::vector<std::size_t> screen_ends_;
};

// The screens of a session on `save` answered with `keys`, laid out for `width` (0: none).
std::vector<std::string> session_screens(const fixture::Bytes& save, const std::string& keys,
                                         std::size_t width) {
    MemorySaveFile file(save);
    StringOutput output;
    StringOutput error;
    LineByLine input(keys, output);
    const ScreenWidth screen_width = width == 0 ? ScreenWidth{} : ScreenWidth::given(width);
    EXPECT_EQ(run_loaded_session(file, input, output, error, "save file", screen_width), 0);
    EXPECT_EQ(error.text(), "");
    return input.screens();
}

// Checks each screen at every width from 40 to 120 against the same screen with no width; some of
// them are laid out otherwise at 40, or the check would prove nothing.
void expect_every_width_keeps_the_rule(const fixture::Bytes& save, const std::string& keys) {
    const std::vector<std::string> unlimited = session_screens(save, keys, 0);
    for (std::size_t width = NARROWEST_WIDTH; width <= 120; ++width) {
        SCOPED_TRACE("width " + std::to_string(width));
        const std::vector<std::string> laid_out = session_screens(save, keys, width);
        ASSERT_EQ(laid_out.size(), unlimited.size());
        if (width == NARROWEST_WIDTH) {
            EXPECT_NE(laid_out, unlimited);
        }
        for (std::size_t i = 0; i < unlimited.size(); ++i) {
            EXPECT_EQ(layout_fault(unlimited[i], laid_out[i], width), "")
                << "screen " << i << ", with no width:\n"
                << unlimited[i] << "\nlaid out:\n"
                << laid_out[i];
        }
    }
}

// Keys that open, on each file of `save` in use, every kind of page with what varies by save (a
// card and an item chosen by `random`), and the messages of a bad choice and a file not in use.
std::string walk_of(const fixture::Bytes& save, std::mt19937& random) {
    MemorySaveFile file(save);
    SaveImage image;
    load_save_image(file, image);
    std::string keys = "x\n";
    std::string unused;
    for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
        if (!image.slots[k].in_use) {
            unused = std::to_string(k + 1);
        }
    }
    const std::string card_keys = "123456789ABCDEFGHIJK";
    for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
        if (!image.slots[k].in_use) {
            continue;
        }
        keys += "1\n" + (unused.empty() ? "" : unused + "\n") + std::to_string(k + 1) + "\n";
        keys += "2\n\n3\n\n4\n" + std::string(1, card_keys[random() % card_keys.size()]) + "\n\n\n";
        keys += "5\n";
        for (char item_class = '1'; item_class <= '8'; ++item_class) {
            keys += std::string(1, item_class) + "\n" + std::to_string(1 + random() % 2) + "\n\n\n";
        }
        keys += "9\n\n\n6\n\n";
    }
    return keys + "7\n";
}

TEST(WidthRule, OnRandomSavesEveryScreenAtEveryWidth) {
    std::mt19937 random(20270105);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fixture::SavePair pair = fixture::random_save_pair(random);
        for (const fixture::Bytes& save : {pair.old_save, pair.new_save}) {
            expect_every_width_keeps_the_rule(save, walk_of(save, random));
        }
    }
}

// Every card page and every item page: the catalogue's texts at every width.
TEST(WidthRule, EveryPageOfTheDemoAtEveryWidth) {
    expect_every_width_keeps_the_rule(fixture::demo_save().bytes(),
                                      file_text(SCREENS_GOLDEN / "every_page_of_file_1.input"));
}

TEST(WidthRule, OnRandomPairsTheComparisonAtEveryWidth) {
    std::mt19937 random(20270106);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fixture::SavePair pair = fixture::random_save_pair(random);
        SaveArea before;
        SaveArea after;
        fixture::load_pair(pair, before, after);
        const Comparison comparison = compare_saves(before, after);
        const std::string unlimited = comparison_text(comparison);
        if (!comparison.same()) {
            EXPECT_NE(comparison_text(comparison, NARROWEST_WIDTH), unlimited);
        }
        for (std::size_t width = NARROWEST_WIDTH; width <= 120; ++width) {
            EXPECT_EQ(layout_fault(unlimited, comparison_text(comparison, width), width), "")
                << "width " << width << ", with no width:\n"
                << unlimited << "\nlaid out:\n"
                << comparison_text(comparison, width);
        }
    }
}

// An output that shows in a terminal whose width changes: the columns it gives at each ask, the
// last of them again once they run out.
class ResizedTerminal final : public OutputSink {
  public:
    explicit ResizedTerminal(std::vector<std::optional<std::size_t>> widths)
        : widths_(std::move(widths)) {}
    void write_all(std::string_view bytes) override { text_.append(bytes); }
    std::optional<std::size_t> columns() const override {
        return widths_[std::min(asked_++, widths_.size() - 1)];
    }
    const std::string& text() const { return text_; }
    std::size_t asked() const { return asked_; }

  private:
    std::vector<std::optional<std::size_t>> widths_;
    mutable std::size_t asked_ = 0;
    std::string text_;
};

// Each screen is laid out for the width the terminal has as it begins: asked at the first, then
// after each answer; a terminal narrower than the narrowest width gets that, one that gives no
// width gets none, and an output that is no terminal is not asked again.
TEST(WidthRule, TheTerminalsWidthIsAskedBeforeEachScreen) {
    const fixture::Bytes demo = fixture::demo_save().bytes();
    const std::string keys = "2\n\n2\n\n2\n\n7\n";  // stats three times
    const auto screens_at = [&](std::size_t width) { return session_screens(demo, keys, width); };
    // The screens: the main menu, then stats and the main menu three times, and Bye.
    const auto session = [](const std::vector<std::vector<std::string>>& by_screen) {
        std::string text;
        for (std::size_t i = 0; i < by_screen.size(); ++i) text += by_screen[i][i];
        return text;
    };
    const auto none = screens_at(0);
    const auto at_40 = screens_at(40);
    const auto at_50 = screens_at(50);
    const auto at_80 = screens_at(80);
    ASSERT_EQ(none.size(), 8u);
    struct Case {
        const char* what;
        std::vector<std::optional<std::size_t>> widths;
        std::string expected;
        std::size_t asks;
    };
    const Case cases[] = {
        {"resized between the screens",
         {80, 80, 40, 40, 50, 50, 80, 80},
         session({at_80, at_80, at_40, at_40, at_50, at_50, at_80, at_80}),
         8},
        {"narrower than the narrowest width", {20}, session(std::vector(8, at_40)), 8},
        {"a terminal that gives no width, then one",
         {0, 0, 0, 50},
         session({none, none, none, at_50, at_50, at_50, at_50, at_50}),
         8},
        {"no terminal", {std::nullopt, 40}, session(std::vector(8, none)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempSaveFile file(demo);
        StringInput input(keys);
        ResizedTerminal output(c.widths);
        StringOutput error;
        EXPECT_EQ(run_inspector({file.path()}, input, output, error), 0);
        EXPECT_EQ(output.text(), c.expected);
        EXPECT_EQ(output.asked(), c.asks);
    }
}

// --diff asks once, for its one text; --json never.
TEST(WidthRule, TheComparisonAsksTheTerminalOnceAndTheJsonNever) {
    const TempSaveFile demo(fixture::demo_save().bytes());
    const TempSaveFile later(fixture::demo_save_played_on().bytes());
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> same_as;
        std::size_t asks;
    };
    const Case cases[] = {
        {{"--diff", demo.path(), later.path()},
         {"--diff", "--width", "40", demo.path(), later.path()},
         1},
        {{"--diff", "--json", demo.path(), later.path()},
         {"--diff", "--json", demo.path(), later.path()},
         0},
        {{"--json", demo.path()}, {"--json", demo.path()}, 0},
        {{"--diff", "--width", "50", demo.path(), later.path()},
         {"--diff", "--width", "50", demo.path(), later.path()},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
        StringInput input("");
        ResizedTerminal output({40});
        StringOutput error;
        const int status = run_inspector(c.arguments, input, output, error);
        EXPECT_EQ((SessionResult{output.text(), status, error.text()}),
                  run_with_arguments(c.same_as, ""));
        EXPECT_EQ(output.asked(), c.asks);
    }
}

}  // namespace
}  // namespace grimspire::testing
