// The session target: drives the whole program with any save file and any typed input, started
// each way that needs no file, pipe or thread (SessionMode in fuzz_input.hpp), the JSON dump, the
// JSON Lines and CSV forms and the comparison of two saves included, and checks how every run
// ends. Its kept inputs are in
// regressions/sessions/.
#include <algorithm>
#include <string>
#include <string_view>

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

// The session with no width and laid out for one, the same screen by screen but for the layout.
void memory_save_at_width(const DecodedInput& input) {
    const std::size_t width = screen_width(input.typed.empty() ? 0 : input.typed[0]);
    const Bytes typed = input.typed.empty() ? input.typed : input.typed.subspan(1);
    Run unlimited;
    const auto screens = run_memory_save_screens(unlimited, input.save, typed, 0);
    Run laid_out;
    const auto laid_out_screens = run_memory_save_screens(laid_out, input.save, typed, width);
    // A load failure's one line fits in the narrowest width, so it is shown as it is.
    const std::string failure = load_message(input.save.size());
    const std::string reason = short_file_line("save file", input.save.size());
    check_session_run(unlimited, failure, reason);
    check_session_run(laid_out, failure, reason);
    check_laid_out(screens, laid_out_screens, width);
}

ComparedSaves compared_saves(const DecodedInput& input, const ComparisonInput& compared) {
    ComparedSaves saves{input.save, compared.new_save, compared.one_save, std::nullopt};
    if (compared.files_given) {
        saves.files = grimspire::FilePair{compared.old_file, compared.new_file};
    }
    return saves;
}

// The save against a copy the typed input changes, as text and as JSON.
void comparison(const DecodedInput& input) {
    const ComparisonInput compared = comparison_input(input);
    const ComparedSaves saves = compared_saves(input, compared);
    Run text;
    run_comparison_of(text, saves, false);
    Run json;
    run_comparison_of(json, saves, true);
    // Any bytes as the two paths of a chain's record: the typed input and the new save's header.
    const auto typed = reinterpret_cast<const char*>(input.typed.data());
    const auto header = reinterpret_cast<const char*>(compared.new_save.data());
    check_comparison_runs(
        saves, text, json, std::string_view(typed, input.typed.size()),
        std::string_view(header, std::min(compared.new_save.size(), grimspire::SLOT_BASE_OFFSET)));
}

// The save as a JSON Lines record and as CSV rows, under the typed input as its path.
void records(const DecodedInput& input) {
    check_records(input.save, std::string_view(reinterpret_cast<const char*>(input.typed.data()),
                                               input.typed.size()));
}

// The comparison's text with no width and laid out for one.
void comparison_at_width(const DecodedInput& input) {
    DecodedInput rest = input;
    const std::size_t width = screen_width(input.typed.empty() ? 0 : input.typed[0]);
    rest.typed = input.typed.empty() ? input.typed : input.typed.subspan(1);
    const ComparisonInput compared = comparison_input(rest);
    const ComparedSaves saves = compared_saves(rest, compared);
    Run text;
    run_comparison_of(text, saves, false);
    Run laid_out;
    run_comparison_of(laid_out, saves, false, width);
    if (laid_out.status != text.status || laid_out.error.text() != text.error.text()) {
        broken("a comparison laid out for a width ended otherwise than with none");
    }
    check_laid_out({text.output.text()}, {laid_out.output.text()}, width);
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
        case SessionMode::MemorySaveAtWidth:
            memory_save_at_width(*input);
            return 0;
        case SessionMode::ComparisonAtWidth:
            comparison_at_width(*input);
            return 0;
        case SessionMode::Records:
            records(*input);
            return 0;
    }
    return NOT_AN_INPUT;
}
