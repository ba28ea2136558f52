// Drives the whole program with any save file, any typed input and each way of starting it, the
// JSON dump included, and checks how every run ends; the layout of an input is in fuzz_input.hpp. A
// broken promise says which on standard error and aborts, so that libFuzzer keeps the input and the
// replay fails.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz_input.hpp"
#include "program/program.hpp"

namespace {

using grimspire::fuzz::StartMode;
using Bytes = std::span<const std::uint8_t>;

[[noreturn]] void broken(const char* promise) {
    std::fprintf(stderr, "session_fuzzer: %s\n", promise);
    std::abort();
}

// The typed input handed over in reads of at most `piece` bytes (0: as much as is asked for), as
// a terminal or a slow pipe would: a line end may then fall between two reads.
class PiecewiseInput final : public grimspire::InputSource {
  public:
    PiecewiseInput(Bytes typed, std::size_t piece) : typed_(typed), piece_(piece) {}

    std::size_t read_some(std::span<char> buffer) override {
        std::size_t count = std::min(buffer.size(), typed_.size() - position_);
        if (piece_ != 0) {
            count = std::min(count, piece_);
        }
        std::copy_n(typed_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
        position_ += count;
        return count;
    }

  private:
    Bytes typed_;
    std::size_t piece_;
    std::size_t position_ = 0;
};

struct Run {
    int status = 0;
    grimspire::StringOutput output;
    grimspire::StringOutput error;
};

// The save bytes as a file of their own, named through /proc/self/fd: no directory is touched.
class MemoryFile {
  public:
    explicit MemoryFile(Bytes bytes) : descriptor_(memfd_create("save", MFD_CLOEXEC)) {
        if (descriptor_ < 0) {
            broken("memfd_create failed");
        }
        for (std::size_t written = 0; written < bytes.size();) {
            const ssize_t n = write(descriptor_, bytes.data() + written, bytes.size() - written);
            if (n <= 0) {
                broken("writing the save file failed");
            }
            written += static_cast<std::size_t>(n);
        }
    }
    ~MemoryFile() { close(descriptor_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

  private:
    int descriptor_;
};

// A pipe that already holds the save bytes (as many as fit without waiting) and whose writer
// has gone: it opens, but cannot be positioned.
class FilledPipe {
  public:
    explicit FilledPipe(Bytes bytes) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            broken("pipe2 failed");
        }
        if (!bytes.empty() && write(ends[1], bytes.data(), bytes.size()) <= 0) {
            broken("filling the pipe failed");
        }
        close(ends[1]);
        read_end_ = ends[0];
    }
    ~FilledPipe() { close(read_end_); }
    FilledPipe(const FilledPipe&) = delete;
    FilledPipe& operator=(const FilledPipe&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(read_end_); }

  private:
    int read_end_ = -1;
};

// Whether `text` is UTF-8 throughout: no stray byte a terminal would take as a control or that
// could swallow the bytes after it.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Piece sizes from 1 to `largest`, the same for the same seed.
class PieceSizes {
  public:
    PieceSizes(std::uint32_t seed, std::size_t largest)
        : state_(seed * 2654435761U + 1), largest_(largest) {}

    std::size_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return 1 + state_ % largest_;
    }

  private:
    std::uint32_t state_;
    std::size_t largest_;
};

// One direction between the program and its peer: a pipe or a socket pair, as small as the
// system lets it be, so that a page of output fills it.
struct Channel {
    int program_end = -1;
    int peer_end = -1;

    Channel(bool socket, bool program_reads, bool non_blocking) {
        int ends[2];
        if (socket) {
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
                broken("socketpair failed");
            }
            const int smallest = 1;  // the kernel rounds it up to its least
            setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
            setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
            program_end = ends[0];
            peer_end = ends[1];
        } else {
            if (pipe2(ends, O_CLOEXEC) != 0) {
                broken("pipe2 failed");
            }
            fcntl(ends[0], F_SETPIPE_SZ, 4096);
            program_end = program_reads ? ends[0] : ends[1];
            peer_end = program_reads ? ends[1] : ends[0];
        }
        // The peer never waits on one end while the other has work.
        fcntl(peer_end, F_SETFL, O_NONBLOCK);
        if (non_blocking) {
            fcntl(program_end, F_SETFL, O_NONBLOCK);
        }
    }
    ~Channel() {
        close_program_end();
        close_peer_end();
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    void close_program_end() {
        if (program_end >= 0) {
            close(program_end);
        }
        program_end = -1;
    }
    void close_peer_end() {
        if (peer_end >= 0) {
            close(peer_end);
        }
        peer_end = -1;
    }
};

// The other side of the program's descriptors, on a thread of its own: it writes the typed input
// in pieces (none when there is no input channel) and reads the output in pieces until the
// program's end is closed, yielding after each piece so that the program finds its input empty
// and its output full.
class Peer {
  public:
    Peer(Channel* input, Bytes typed, Channel& output, PieceSizes sizes)
        : input_(input), typed_(typed), output_(output), sizes_(sizes) {
        thread_ = std::thread([this] { run(); });
    }
    ~Peer() { finish(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Waits until the output has ended, which the program's end closing makes it do.
    const std::string& finish() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return received_;
    }

  private:
    void run() {
        std::size_t sent = 0;
        bool sending = input_ != nullptr;
        if (sending && typed_.empty()) {
            input_->close_peer_end();
            sending = false;
        }
        for (;;) {
            pollfd ends[2] = {{sending ? input_->peer_end : -1, POLLOUT, 0},
                              {output_.peer_end, POLLIN, 0}};
            if (poll(ends, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                broken("the peer's poll failed");
            }
            if (sending && ends[0].revents != 0) {
                const std::size_t piece = std::min(sizes_.next(), typed_.size() - sent);
                const ssize_t n = write(input_->peer_end, typed_.data() + sent, piece);
                if (n > 0) {
                    sent += static_cast<std::size_t>(n);
                }
                // All sent, or the session ended before it read all (EPIPE, ECONNRESET).
                if (sent == typed_.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    input_->close_peer_end();
                    sending = false;
                }
            }
            if (ends[1].revents != 0) {
                char buffer[4096];
                const std::size_t piece = std::min(sizes_.next(), sizeof buffer);
                const ssize_t n = read(output_.peer_end, buffer, piece);
                if (n > 0) {
                    received_.append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    break;
                }
            }
            sched_yield();
        }
        if (sending) {
            input_->close_peer_end();
        }
    }

    Channel* input_;
    Bytes typed_;
    Channel& output_;
    PieceSizes sizes_;
    std::string received_;
    std::thread thread_;
};

// The same promise for UTF-8 text: the C1 controls are the pairs C2 80 to C2 9F there, while
// 0x80 to 0x9F on their own are the second bytes of other characters. `text` is valid UTF-8.
bool holds_terminal_control_in_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) {
            return true;
        }
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            return true;
        }
    }
    return false;
}

// What loading a save of `length` bytes shows: nothing when all eight slots are there in full,
// else the short read of the first slot that is not (a position past the end reads 0 bytes).
std::string load_message(std::size_t length) {
    using grimspire::SLOT_BASE_OFFSET, grimspire::SLOT_COUNT, grimspire::SLOT_SIZE;
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
        const std::size_t start = SLOT_BASE_OFFSET + slot * SLOT_SIZE;
        if (length < start + SLOT_SIZE) {
            const std::size_t arrived = length > start ? length - start : 0;
            return "Error: read " + std::to_string(arrived) + " of " + std::to_string(SLOT_SIZE) +
                   " bytes for file " + std::to_string(slot) + "\n";
        }
    }
    return {};
}

// What standard error says of a file of `length` bytes that is too short, named `name`.
std::string short_file_line(std::string_view name, std::size_t length) {
    return length >= grimspire::SAVE_FILE_SIZE
               ? std::string()
               : "grimspire-inspect: '" + std::string(name) + "': " + std::to_string(length) +
                     " bytes, a save file holds at least 7824\n";
}

// Whatever the save and the input: the screens in UTF-8 with nothing a terminal would act on,
// and either a session that opens with the main menu and ends as Exit does, with status 0 and
// nothing on standard error (no write fails here), or exactly `failure` with status 1 and
// exactly `reason` on standard error.
void check_session_run(const Run& run, std::string_view failure, std::string_view reason) {
    const std::string& text = run.output.text();
    if (!is_valid_utf8(text) || holds_terminal_control_in_utf8(text)) {
        broken("the output holds a control character or is not UTF-8");
    }
    if (run.error.text() != reason) {
        broken("standard error holds other than the reason the session could not start");
    }
    if (failure.empty()) {
        if (run.status != 0) {
            broken("a session that loaded ended with a status other than 0");
        }
        if (!text.starts_with("\nGrimspire Save RAM Inspector\n")) {
            broken("a session that loaded did not open with the main menu");
        }
        if (!text.ends_with("\nBye!\n\n")) {
            broken("a session that loaded did not end with \"Bye!\"");
        }
    } else {
        if (run.status != 1) {
            broken("a run that could not load ended with a status other than 1");
        }
        if (text != failure) {
            broken("a run that could not load showed other than its one message");
        }
    }
}

// The dump is one JSON document, valid UTF-8, that a terminal shows as text, with status 0; or,
// when the save does not load, nothing on standard output and exactly `failure`, the program's
// line that says why, on standard error, with status 1.
void check_json_run(const Run& run, std::string_view failure) {
    const std::string& text = run.output.text();
    if (failure.empty()) {
        if (run.status != 0) {
            broken("a JSON dump of a save that loads ended with a status other than 0");
        }
        if (!run.error.text().empty()) {
            broken("a JSON dump of a save that loads wrote to standard error");
        }
        if (!text.starts_with('{') || !text.ends_with("}\n") || !nlohmann::json::accept(text)) {
            broken("a JSON dump is not one JSON document ending in a newline");
        }
        if (holds_terminal_control_in_utf8(text)) {
            broken("a JSON dump holds a control character");
        }
    } else {
        if (run.status != 1) {
            broken("a JSON dump of a save that cannot load ended with a status other than 1");
        }
        if (!text.empty()) {
            broken("a JSON dump of a save that cannot load wrote to standard output");
        }
        if (run.error.text() != failure) {
            broken("a JSON dump of a save that cannot load showed other than its one message");
        }
    }
}

void run_json_dump(Run& run, Bytes save) {
    grimspire::MemorySaveFile save_file(save);
    run.status = grimspire::run_json_dump(save_file, run.output, run.error);
}

void run_memory_save(Run& run, Bytes save, Bytes typed, std::size_t piece) {
    grimspire::MemorySaveFile save_file(save);
    PiecewiseInput input(typed, piece);
    run.status = grimspire::run_loaded_session(save_file, input, run.output, run.error);
}

void run_program(Run& run, const std::vector<std::string>& arguments, Bytes typed,
                 std::size_t piece) {
    PiecewiseInput input(typed, piece);
    run.status = grimspire::run_inspector(arguments, input, run.output, run.error);
}

// The menus and then the JSON dump of the save in a file, through the real descriptor reader and
// writer, must show exactly what they show through memory.
void run_through_descriptors(Bytes save, Bytes typed, std::size_t piece) {
    namespace setup = grimspire::fuzz::descriptor_setup;
    // A peer that writes to a program already gone gets EPIPE, not the signal.
    static const bool ignoring_broken_pipes = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    if (!ignoring_broken_pipes) {
        broken("SIGPIPE cannot be ignored");
    }
    const std::uint8_t choices = typed.empty() ? 0 : typed[0];
    typed = typed.empty() ? typed : typed.subspan(1);
    const PieceSizes sizes(choices >> 4, piece == 0 ? 4096 : piece);
    const MemoryFile file(save);

    Run run;
    {
        Channel input((choices & setup::INPUT_SOCKET) != 0, true,
                      (choices & setup::INPUT_NON_BLOCKING) != 0);
        Channel output((choices & setup::OUTPUT_SOCKET) != 0, false,
                       (choices & setup::OUTPUT_NON_BLOCKING) != 0);
        Peer peer(&input, typed, output, sizes);
        grimspire::DescriptorInput reader(input.program_end);
        grimspire::DescriptorOutput writer(output.program_end);
        run.status = grimspire::run_inspector({file.path()}, reader, writer, run.error);
        input.close_program_end();
        output.close_program_end();
        run.output.write_all(peer.finish());
    }
    check_session_run(run, load_message(save.size()), short_file_line(file.path(), save.size()));
    Run from_memory;
    run_memory_save(from_memory, save, typed, 0);
    if (from_memory.status != run.status || from_memory.output.text() != run.output.text()) {
        broken("the session through descriptors showed other than through memory");
    }

    Run dump;
    {
        Channel output((choices & setup::OUTPUT_SOCKET) != 0, false,
                       (choices & setup::OUTPUT_NON_BLOCKING) != 0);
        Peer peer(nullptr, {}, output, sizes);
        grimspire::StringInput no_input("");
        grimspire::DescriptorOutput writer(output.program_end);
        dump.status =
            grimspire::run_inspector({"--json", file.path()}, no_input, writer, dump.error);
        output.close_program_end();
        dump.output.write_all(peer.finish());
    }
    check_json_run(dump, short_file_line(file.path(), save.size()));
    Run dump_from_memory;
    run_json_dump(dump_from_memory, save);
    if (dump_from_memory.status != dump.status ||
        dump_from_memory.output.text() != dump.output.text()) {
        broken("the JSON dump through a descriptor showed other than through memory");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace grimspire::fuzz;
    const auto input = decode_input(Bytes(data, size));
    if (!input) {
        return 0;
    }
    const auto [mode, piece, save, typed] = *input;

    Run run;
    switch (mode) {
        case StartMode::SaveFilePath: {
            const MemoryFile file(save);
            run_program(run, {file.path()}, typed, piece);
            check_session_run(run, load_message(save.size()),
                              short_file_line(file.path(), save.size()));
            // Read from a file or from memory, the same bytes make the same session.
            Run from_memory;
            run_memory_save(from_memory, save, typed, piece);
            if (from_memory.status != run.status ||
                from_memory.output.text() != run.output.text()) {
                broken("the save read from a file gave another session than from memory");
            }
            break;
        }
        case StartMode::NoArguments:
            run_program(run, {}, typed, piece);
            check_session_run(
                run, "I need a file name, doofus!\n\n",
                "grimspire-inspect: no save file named (see 'grimspire-inspect --help')\n");
            break;
        case StartMode::MissingFile: {
            // Below a file that is not a directory: no such path can ever exist.
            const std::string missing = "/dev/null/save.sav";
            const std::string message = "Error: couldn't open the indicated input file.\n\n";
            const std::string reason =
                "grimspire-inspect: cannot open '" + missing + "': Not a directory\n";
            run_program(run, {missing}, typed, piece);
            check_session_run(run, message, reason);
            Run dump;
            run_program(dump, {"--json", missing}, typed, piece);
            check_json_run(dump, reason);
            break;
        }
        case StartMode::PipeAsSave: {
            const FilledPipe pipe(save);
            const std::string message = "Error: couldn't seek to position for savefile 0\n";
            const std::string reason = "grimspire-inspect: '" + pipe.path() + "' is a pipe\n";
            run_program(run, {pipe.path()}, typed, piece);
            check_session_run(run, message, reason);
            Run dump;
            run_program(dump, {"--json", pipe.path()}, typed, piece);
            check_json_run(dump, reason);
            break;
        }
        case StartMode::JsonDump:
            run_json_dump(run, save);
            check_json_run(run, short_file_line("save file", save.size()));
            break;
        case StartMode::JsonDumpOfFile: {
            const MemoryFile file(save);
            run_program(run, {"--json", file.path()}, typed, piece);
            check_json_run(run, short_file_line(file.path(), save.size()));
            Run from_memory;
            run_json_dump(from_memory, save);
            if (from_memory.status != run.status ||
                from_memory.output.text() != run.output.text()) {
                broken("the save read from a file gave another JSON dump than from memory");
            }
            break;
        }
        case StartMode::Descriptors:
            run_through_descriptors(save, typed, piece);
            break;
        case StartMode::MemorySave:
        default:
            run_memory_save(run, save, typed, piece);
            check_session_run(run, load_message(save.size()),
                              short_file_line("save file", save.size()));
            break;
    }
    return 0;
}
