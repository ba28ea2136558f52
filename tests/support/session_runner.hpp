// Runs whole inspector sessions in-process on scripted input and captures everything written.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "program/program.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {

struct SessionResult {
    SessionResult(std::string output_text, int exit_status, std::string error_text = {})
        : output(std::move(output_text)), status(exit_status), error(std::move(error_text)) {}

    std::string output;
    int status;
    std::string error;  // what went to standard error

    bool operator==(const SessionResult&) const = default;
};

// Failures show the whole output as text, so a difference can be read.
inline void PrintTo(const SessionResult& result, std::ostream* os) {
    *os << "status " << result.status << ", output:\n" << result.output;
    if (!result.error.empty()) *os << "\nstandard error:\n" << result.error;
}

inline SessionResult run_with_arguments(const std::vector<std::string>& arguments,
                                        const std::string& input) {
    StringInput in(input);
    StringOutput out;
    StringOutput err;
    const int status = run_inspector(arguments, in, out, err);
    return {out.text(), status, err.text()};
}

// Writes `save` to a file and runs the inspector on it, as a user starting it with that path.
inline SessionResult run_session(const fixture::Bytes& save, const std::string& input) {
    const TempSaveFile file(save);
    return run_with_arguments({file.path()}, input);
}

// The texts every session repeats, exactly as the screens write them.
inline std::string main_menu(int current_file) {
    return "\nGrimspire Save RAM Inspector\n"
           "--------------------------------------------------\n"
           "1. Select file\n2. View stats\n3. View current equipment\n4. View DSS\n"
           "5. View inventory\n6. Recalculate file checksum\n7. Exit\n\n"
           "Current file selected: #" +
           std::to_string(current_file) + "\n";
}

inline const std::string BYE = "Bye!\n\n";
inline const std::string BAD_CHOICE = "Bad choice, try again.\n\n\n";
inline const std::string NO_SUCH_FILE = "This file doesn't exist, pick a different one.\n\n\n";
inline const std::string PRESS_ENTER = "Press enter to return.\n";

}  // namespace grimspire::testing
