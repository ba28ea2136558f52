#include "progress.hpp"

#include <algorithm>

#include "run_steps.hpp"

namespace grimspire {
namespace {

// Often enough to be seen moving, seldom enough to cost nothing and not to flicker.
constexpr std::chrono::milliseconds REDRAW_INTERVAL{250};
constexpr std::size_t NARROWEST_COLUMNS = 30;

}  // namespace

ProgressLine::ProgressLine(OutputSink& error, std::optional<std::size_t> total)
    : error_(error), total_(total), start_(Clock::now()) {
    // A terminal that does not say its width gets a line that fits the narrowest; one too
    // narrow for the line gets none.
    if (const auto columns = error.columns()) {
        columns_ = *columns == 0 ? NARROWEST_WIDTH : *columns;
        columns_ = columns_ < NARROWEST_COLUMNS ? 0 : columns_;
    }
}

ProgressLine::~ProgressLine() {
    end();
}

void ProgressLine::say(std::string_view line) {
    clear();
    write_to_error(error_, line);
}

void ProgressLine::count_one() {
    ++done_;
    if (columns_ == 0 || done_ < 2) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (drawn_width_ == 0 || now - drawn_at_ >= REDRAW_INTERVAL) {
        draw(now);
    }
}

void ProgressLine::end() {
    clear();
    columns_ = 0;
}

// Drawn from the start of the line over the one before, which a carriage return goes back to;
// spaces clear what the line before had beyond it, since not every console takes escapes.
void ProgressLine::draw(Clock::time_point now) {
    text_.clear();
    text_.push_back('\r');
    text_.append(std::string_view("grimspire-inspect: "));
    text_.append(std::to_string(done_));
    if (total_) {
        text_.append(" of ");
        text_.append(std::to_string(*total_));
    }
    text_.append(done_ == 1 ? " save read" : " saves read");
    // Never as wide as the terminal: a line that reached its last column would wrap, and a
    // carriage return would go back to the start of the second line only. The rate is left out
    // whole where it does not fit, rather than cut short.
    const std::size_t room = columns_ - 1;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - start_);
    if (elapsed.count() > 0) {
        const auto rate = static_cast<unsigned long long>(done_) * 1'000'000ULL /
                          static_cast<unsigned long long>(elapsed.count());
        const std::string rate_text = ", " + std::to_string(rate) + " a second";
        if (text_.size() - 1 + rate_text.size() <= room) {
            text_.append(rate_text);
        }
    }
    const std::size_t width = std::min(text_.size() - 1, room);
    text_.resize(width + 1);
    if (width < drawn_width_) {
        text_.append(drawn_width_ - width, ' ');
        text_.append(drawn_width_ - width, '\b');
    }
    write_to_error(error_, text_);
    drawn_width_ = width;
    drawn_at_ = now;
}

void ProgressLine::clear() {
    if (drawn_width_ == 0) {
        return;
    }
    // Made whole, not assigned in pieces, which g++ 12 takes for overlapping copies (-Wrestrict).
    std::string blank(drawn_width_ + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    write_to_error(error_, blank);
    drawn_width_ = 0;
}

}  // namespace grimspire
