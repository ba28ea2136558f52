// The session target: drives the whole program with any save file and any typed input, started
// each way that needs no file, pipe or thread (SessionMode in fuzz_input.hpp), the JSON dump and
// the comparison of two saves included, and checks how every run ends. Its kept inputs are in
// regressions/sessions/.
#include <string>

#include "fuzz_checks.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace grimspire::fuzz;

void memory_save(const DecodedInput& input) {
    Run run;
    run_memory_save(run, input.save, input.typed, input.input_piece);
    check_session_run(run, load_message(input.save.size()),
                      short_file_line("save file", input.save.size()));
}

void no_arguments(const DecodedInput& input) {
    Run run;
    run_program(run, {}, input.typed, input.input_piece);
    check_session_run(run, "I need a file name, doofus!\n\n",
                      "grimspire-inspect: no save file named (see 'grimspire-inspect --help')\n");
}

void missing_file(const DecodedInput& input) {
    // Below a file that is not a directory: no such path can ever exist.
    const std::string missing = "/dev/null/save.sav";
    const std::string reason =
        "grimspire-inspect: cannot open '" + missing + "': Not a directory\n";
    Run run;
    run_program(run, {missing}, input.typed, input.input_piece);
    check_session_run(run, "Error: couldn't open the indicated input file.\n\n", reason);
    Run dump;
    run_program(dump, {"--json", missing}, input.typed, input.input_piece);
    check_json_run(dump, reason);
}

void json_dump(const DecodedInput& input) {
    Run run;
    run_json_dump(run, input.save);
    check_json_run(run, short_file_line("save file", input.save.size()));
}

// The save against a copy the typed input changes, as text and as JSON.
void comparison(const DecodedInput& input) {
    const ComparisonInput compared = comparison_input(input);
    ComparedSaves saves{input.save, compared.new_save, compared.one_save, std::nullopt};
    if (compared.files_given) {
        saves.files = grimspire::FilePair{compared.old_file, compared.new_file};
    }
    Run text;
    run_comparison_of(text, saves, false);
    Run json;
    run_comparison_of(json, saves, true);
    check_comparison_runs(saves, text, json);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = decode_input(Bytes(data, size));
    if (!input) {
        return NOT_AN_INPUT;
    }
    switch (static_cast<SessionMode>(input->mode)) {
        case SessionMode::MemorySave:
            memory_save(*input);
            return 0;
        case SessionMode::Comparison:
            comparison(*input);
            return 0;
        case SessionMode::NoArguments:
            no_arguments(*input);
            return 0;
        case SessionMode::MissingFile:
            missing_file(*input);
            return 0;
        case SessionMode::JsonDump:
            json_dump(*input);
            return 0;
    }
    return NOT_AN_INPUT;
}
