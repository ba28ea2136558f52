// The steps every run that reads saves takes, shared by the single runs (program.cpp) and the
// runs over many saves (batch.cpp).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "program/program.hpp"

namespace grimspire {

// What the options and the failed writes add goes to standard error, as Unix tools do; a failed
// write there is not said anywhere, the status still tells.
void write_to_error(OutputSink& error, std::string_view message);

// Why a save file cannot be loaded before a byte of it is read: the menus' own message and the
// line for standard error.
struct Refusal {
    std::string screen_message;
    std::string reason;
};
std::optional<Refusal> refusal_of(const OpenedSaveFile& opened, const std::string& path);

// Closes every descriptor the real program inherited but those in `kept`; a run in a test's or
// the fuzzer's process closes nothing of its host's.
void close_inherited_keeping(Confinement confinement, std::span<const int> kept);

// The width the menus and the comparison's text are laid out for: the one given, or the
// terminal's.
ScreenWidth screens_width(const CommandLine& command);

// The runs over many saves: --jsonl or --csv, and a chain of --diff.
int run_batch(const CommandLine& command, InputSource& input, OutputSink& output, OutputSink& error,
              Confinement confinement);
int run_chain(const CommandLine& command, InputSource& input, OutputSink& output, OutputSink& error,
              Confinement confinement);

}  // namespace grimspire
