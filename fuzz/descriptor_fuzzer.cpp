// The descriptor target: the whole program started on a save in a file or a pipe, and through the
// real descriptor reader and writer over pipes and socket pairs (DescriptorMode in
// fuzz_input.hpp). Each run keeps the promises of a session or a dump, and a save read from a
// file shows exactly what the same save and input show through memory. Its kept inputs are in
// regressions/descriptors/.
#include <signal.h>

#include <string>

#include "descriptors.hpp"
#include "fuzz_checks.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace grimspire::fuzz;

void save_file_path(const DecodedInput& input) {
    const MemoryFile file(input.save);
    Run run;
    run_program(run, {file.path()}, input.typed, input.input_piece);
    check_session_run(run, load_message(input.save.size()),
                      short_file_line(file.path(), input.save.size()));
    Run from_memory;
    run_memory_save(from_memory, input.save, input.typed, input.input_piece);
    check_same_run(run, from_memory,
                   "the save read from a file gave another session than from memory");
}

void pipe_as_save(const DecodedInput& input) {
    const FilledPipe pipe(input.save);
    const std::string reason = "grimspire-inspect: '" + pipe.path() + "' is a pipe\n";
    Run run;
    run_program(run, {pipe.path()}, input.typed, input.input_piece);
    check_session_run(run, "Error: couldn't seek to position for savefile 0\n", reason);
    Run dump;
    run_program(dump, {"--json", pipe.path()}, input.typed, input.input_piece);
    check_json_run(dump, reason);
}

void json_dump_of_file(const DecodedInput& input) {
    const MemoryFile file(input.save);
    Run run;
    run_program(run, {"--json", file.path()}, input.typed, input.input_piece);
    check_json_run(run, short_file_line(file.path(), input.save.size()));
    Run from_memory;
    run_json_dump(from_memory, input.save);
    check_same_run(run, from_memory,
                   "the save read from a file gave another JSON dump than from memory");
}

// The menus and then the JSON dump of the save in a file, through the real descriptor reader and
// writer, must show exactly what they show through memory.
void through_descriptors(const DecodedInput& input) {
    namespace setup = descriptor_setup;
    // A peer that writes to a program already gone gets EPIPE, not the signal.
    static const bool ignoring_broken_pipes = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    if (!ignoring_broken_pipes) {
        broken("SIGPIPE cannot be ignored");
    }
    const Bytes save = input.save;
    const std::uint8_t choices = input.typed.empty() ? 0 : input.typed[0];
    const Bytes typed = input.typed.empty() ? input.typed : input.typed.subspan(1);
    const std::size_t piece = input.input_piece;
    const PieceSizes sizes(choices >> 4, piece == 0 ? 4096 : piece);
    const MemoryFile file(save);

    Run run;
    {
        Channel to_program((choices & setup::INPUT_SOCKET) != 0, true,
                           (choices & setup::INPUT_NON_BLOCKING) != 0);
        Channel from_program((choices & setup::OUTPUT_SOCKET) != 0, false,
                             (choices & setup::OUTPUT_NON_BLOCKING) != 0);
        Peer peer(&to_program, typed, from_program, sizes);
        grimspire::DescriptorInput reader(to_program.program_end);
        grimspire::DescriptorOutput writer(from_program.program_end);
        run.status = grimspire::run_inspector({file.path()}, reader, writer, run.error);
        to_program.close_program_end();
        from_program.close_program_end();
        run.output.write_all(peer.finish());
    }
    check_session_run(run, load_message(save.size()), short_file_line(file.path(), save.size()));
    Run from_memory;
    run_memory_save(from_memory, save, typed, 0);
    check_same_run(run, from_memory,
                   "the session through descriptors showed other than through memory");

    Run dump;
    {
        Channel from_program((choices & setup::OUTPUT_SOCKET) != 0, false,
                             (choices & setup::OUTPUT_NON_BLOCKING) != 0);
        Peer peer(nullptr, {}, from_program, sizes);
        grimspire::StringInput no_input("");
        grimspire::DescriptorOutput writer(from_program.program_end);
        dump.status =
            grimspire::run_inspector({"--json", file.path()}, no_input, writer, dump.error);
        from_program.close_program_end();
        dump.output.write_all(peer.finish());
    }
    check_json_run(dump, short_file_line(file.path(), save.size()));
    Run dump_from_memory;
    run_json_dump(dump_from_memory, save);
    check_same_run(dump, dump_from_memory,
                   "the JSON dump through a descriptor showed other than through memory");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = decode_input(Bytes(data, size));
    if (!input) {
        return NOT_AN_INPUT;
    }
    switch (static_cast<DescriptorMode>(input->mode)) {
        case DescriptorMode::SaveFilePath:
            save_file_path(*input);
            return 0;
        case DescriptorMode::PipeAsSave:
            pipe_as_save(*input);
            return 0;
        case DescriptorMode::JsonDumpOfFile:
            json_dump_of_file(*input);
            return 0;
        case DescriptorMode::Descriptors:
            through_descriptors(*input);
            return 0;
    }
    return NOT_AN_INPUT;
}
