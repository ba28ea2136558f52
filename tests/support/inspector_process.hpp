// Runs the real program as a child process whose standard streams the test holds, the way another
// program would drive it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace grimspire::testing {

struct ChildSetup {
    std::string input_file;  // standard input read from this file; empty: a pipe the test writes
    std::string working_directory;     // empty: the test's own
    std::vector<std::string> wrapper;  // a command the program runs under, such as a tracer
    std::string output_file;  // standard output written to this file, such as /dev/full; empty:
                              // a pipe the test reads
    // The program's ends of the pipes non-blocking, as a parent's event loop may leave them.
    bool non_blocking_input = false;
    bool non_blocking_output = false;
    int output_pipe_size = 0;  // the output pipe's capacity in bytes; 0: the system's own
    // Run in the child just before the program starts; only system calls, as after a fork.
    void (*in_child)() = nullptr;
    // Set for the program, such as "NAME=value", over the test's own environment.
    std::vector<std::string> environment;
    // The program gets only `environment`, none of the test's own.
    bool empty_environment = false;
};

class InspectorProcess {
  public:
    explicit InspectorProcess(const std::vector<std::string>& arguments,
                              const ChildSetup& setup = {});
    ~InspectorProcess();
    InspectorProcess(const InspectorProcess&) = delete;
    InspectorProcess& operator=(const InspectorProcess&) = delete;

    // Reads output until it ends with `suffix`; false if that takes longer than `limit`.
    bool read_until(const std::string& suffix,
                    std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Reads output until the program closes it.
    bool read_to_end(std::chrono::milliseconds limit = std::chrono::seconds(5));

    // The same, `piece` bytes at a time with `pause` after each: a reader slower than the writer.
    bool read_to_end_slowly(std::size_t piece, std::chrono::milliseconds pause,
                            std::chrono::milliseconds limit = std::chrono::seconds(30));

    // Writes `bytes` to the program's input, reading its output meanwhile so that neither side
    // waits on a full pipe. False when the program stopped reading first: a program may end
    // before it has read all it was sent, which is no failure of the test.
    [[nodiscard]] bool send(std::string_view bytes,
                            std::chrono::milliseconds limit = std::chrono::seconds(5));

    // Waits until the program has taken from the pipe everything sent to it.
    bool wait_until_input_taken(std::chrono::milliseconds limit = std::chrono::seconds(5));

    void close_input();

    // Waits for the program to end: its exit code, 128 + the signal that ended it, or -1 when it
    // does not end within `limit` (it is then killed).
    int exit_status(std::chrono::milliseconds limit = std::chrono::seconds(10));

    // What the program wrote to standard error, read until it closes it.
    std::string error_output();

    const std::string& transcript() const { return transcript_; }

    // Read while the program runs: the most memory it has held resident so far (its high-water
    // mark since it started, in KiB), and the processor time it has used.
    long peak_resident_kib() const;
    std::chrono::milliseconds cpu_time() const;
    // The lines of /proc/PID/status, such as "Seccomp:\t2".
    std::string proc_status() const;

    // The program's memory map as it stands (/proc/PID/maps): where each file is mapped.
    std::string memory_map() const;

    // The program's open descriptors as they stand (/proc/PID/fd), each with what it is open on,
    // such as a file's path or "pipe:[1234]".
    std::map<int, std::string> open_descriptors() const;

    pid_t pid() const { return pid_; }

    // Waits until the program sleeps (its state S), as in a wait for input or for room to
    // write; false if it ends first or does not sleep within `limit`.
    bool wait_until_asleep(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

    // Waits until the program is in the system call `number` (/proc/PID/syscall, which only a
    // process that may trace it can read); false if it ends first or is not within `limit`.
    bool wait_until_in_call(long number,
                            std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

    // Stops the program with SIGSTOP, as Ctrl-Z does, waits until it has stopped and continues
    // it with SIGCONT, as fg does; false if it ended instead.
    bool stop_and_continue();

  private:
    bool ends_with(const std::string& suffix) const;
    bool read_some(std::chrono::steady_clock::time_point deadline);
    void take_output();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    bool reaped_ = false;
    bool output_ended_ = false;
    std::string transcript_;
};

// One whole run: `input` sent (the program may end before it has read it all), standard input
// closed, and everything the program wrote.
struct ProgramRun {
    std::string output;
    std::string error;
    int status = -1;

    bool operator==(const ProgramRun&) const = default;
};

void PrintTo(const ProgramRun& run, std::ostream* os);

ProgramRun run_program(const std::vector<std::string>& arguments, std::string_view input,
                       const ChildSetup& setup = {});

}  // namespace grimspire::testing
