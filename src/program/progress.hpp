// Standard error of a run over many saves: its lines, and, when it is a terminal and more than one
// save is read, a line beneath them that says how far the run is, drawn over in place.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/terminal.hpp"

namespace grimspire {

class ProgressLine {
  public:
    // `error` is asked here, once, whether it is a terminal and how wide: a confined run may not
    // ask it later. `total` is how many saves there are, where that is known.
    ProgressLine(OutputSink& error, std::optional<std::size_t> total);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Writes `line` to standard error, the progress line cleared first.
    void say(std::string_view line);
    // One more save is done with, read or refused.
    void count_one();
    // Clears the progress line, for good.
    void end();

  private:
    using Clock = std::chrono::steady_clock;
    void draw(Clock::time_point now);
    void clear();

    OutputSink& error_;
    std::optional<std::size_t> total_;
    std::size_t columns_ = 0;  // 0: not a terminal, and nothing is drawn
    std::size_t done_ = 0;
    std::size_t drawn_width_ = 0;  // of the line on the terminal now, 0 for none
    Clock::time_point start_;
    Clock::time_point drawn_at_;
    std::string text_;
};

}  // namespace grimspire
