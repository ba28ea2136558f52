// The steps every run that reads saves takes, shared by the single runs (program.cpp) and the
// runs over many saves (batch.cpp).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command_line.hpp"
#include "error_lines.hpp"
#include "program/program.hpp"
#include "sandbox/sandbox.hpp"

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

// Gives up every call the rest of the run does not need, through `enter`, which enters one of the
// sandbox's walls. False when the kernel has a sandbox but would not take this one: the run stops
// there, standard error saying why, before a byte of a save is read. A run that does not confine
// itself (a test's or the fuzzer's, or any in a build without the sandbox) goes on as it is.
template <typename Enter>
bool confine_by(Confinement confinement, OutputSink& error, Enter enter) {
    if (!GRIMSPIRE_SANDBOX || confinement != Confinement::Sandbox) {
        return true;
    }
    const sandbox::Entry entry = enter();
    if (entry.outcome != sandbox::Outcome::Refused) {
        return true;
    }
    write_to_error(error, sandbox_refused_line(entry.error_number));
    return false;
}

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
