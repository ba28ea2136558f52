/*
 * Starts the program under test with pipes or files as its standard streams, then lets a test
 * write, read and watch it under deadlines. Output collects in one transcript, which sending also
 * feeds, because a program blocked on a full output pipe would stop reading its input. A
 * descriptor of -1 marks a stream that is closed on the test's side. Collecting the exit status
 * ends the child's /proc entry, so the methods that read /proc belong before it. run_program shows
 * the usual order: send, close the input, read to the end, take standard error, collect the
 * status.
 */
#include "support/inspector_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace grimspire::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as no limit. Less than a whole millisecond
// left also gives 0.
int milliseconds_until(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// A child that ends before it has read all its input closes the pipe; a write to it must then
// fail with EPIPE instead of killing the test process.
void ignore_broken_pipes() {
    static const bool ignored = [] { return signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    EXPECT_TRUE(ignored);
}

// A file that cannot be opened gives an empty string, which the callers take as a process that is
// gone.
std::string proc_file(pid_t pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// In the child: descriptor `target` becomes the file at `path`; a file that cannot be opened
// ends the child with status 126.
void open_onto(const std::string& path, int flags, int target) {
    const int file = open(path.c_str(), flags);
    // _exit skips the exit handlers and stream buffers the child copied from the test process,
    // which exit would run and flush a second time.
    if (file < 0) _exit(126);
    dup2(file, target);
    close(file);
}

}  // namespace

InspectorProcess::InspectorProcess(const std::vector<std::string>& arguments,
                                   const ChildSetup& setup) {
    ignore_broken_pipes();
    // Everything the child needs is made before the fork: between fork and exec it only
    // rearranges descriptors.
    std::vector<std::string> command = setup.wrapper;
    // The wrapper's words come first, so its first word becomes argv[0] and the program is one of
    // its arguments. execve does not search PATH, so that word has to be a path.
    command.emplace_back(GRIMSPIRE_INSPECT_BINARY);
    command.insert(command.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `command`, which must not change or grow from here
    // until the exec.
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The first of two settings of a name is the one the program finds.
    std::vector<std::string> settings = setup.environment;
    std::vector<char*> environment;
    for (std::string& setting : settings) environment.push_back(setting.data());
    for (char** inherited = environ; !setup.empty_environment && *inherited != nullptr;
         ++inherited) {
        environment.push_back(*inherited);
    }
    environment.push_back(nullptr);

    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        return;
    }
    // The flag belongs to the open pipe end, not to the descriptor number, so it survives the fork
    // and the dup2 onto 0 or 1. The test's own ends are separate and keep their mode.
    if (setup.non_blocking_input) fcntl(in[0], F_SETFL, O_NONBLOCK);
    if (setup.non_blocking_output) fcntl(out[1], F_SETFL, O_NONBLOCK);
    if (setup.output_pipe_size > 0 && fcntl(out[0], F_SETPIPE_SZ, setup.output_pipe_size) < 0) {
        ADD_FAILURE() << "F_SETPIPE_SZ failed: " << std::strerror(errno);
    }
    pid_ = fork();
    if (pid_ == 0) {
        // The program starts with the default disposition, as it does from a shell.
        signal(SIGPIPE, SIG_DFL);
        if (!setup.input_file.empty()) {
            open_onto(setup.input_file, O_RDONLY, 0);
        } else {
            dup2(in[0], 0);
        }
        if (!setup.output_file.empty()) {
            // There is no O_CREAT, so the output file must exist already; otherwise the child ends
            // with 126.
            open_onto(setup.output_file, O_WRONLY, 1);
        } else {
            dup2(out[1], 1);
        }
        dup2(err[1], 2);
        // A copy of in[1] left open in the child would keep its own input pipe from ever reaching
        // end of file.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        // This follows the redirections, so relative input and output paths count from the test's
        // directory, while a relative argv[0] counts from the new one.
        if (!setup.working_directory.empty() && chdir(setup.working_directory.c_str()) != 0) {
            _exit(126);
        }
        if (setup.in_child != nullptr) setup.in_child();
        execve(argv[0], argv.data(), environment.data());
        // Reached only when execve fails; 127 is also what a shell reports for a command it cannot
        // find.
        _exit(127);
    }
    // The parent drops the child's ends. With out[1] still open here, reading would never meet the
    // end of output; with in[0] open, writing to an ended child would not give EPIPE.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
    if (!setup.input_file.empty()) close_input();
    // The test's end never blocks, so that it can read output while the child is not reading.
    if (input_ >= 0) fcntl(input_, F_SETFL, fcntl(input_, F_GETFL) | O_NONBLOCK);
}

InspectorProcess::~InspectorProcess() {
    close_input();
    for (int fd : {output_, error_}) {
        if (fd >= 0) close(fd);
    }
    // Once the child is collected, its number may belong to another process, so it must not be
    // signalled again.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// The suffix is compared with the whole transcript, so output that was read earlier can satisfy it
// without a new read. It also returns false when the output ends first.
bool InspectorProcess::read_until(const std::string& suffix, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!ends_with(suffix)) {
        if (!read_some(deadline)) return false;
    }
    return true;
}

bool InspectorProcess::read_to_end(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!output_ended_) {
        // read_some also returns false on the read that finds the end, so the flag is checked
        // again to tell that from a timeout.
        if (!read_some(deadline) && !output_ended_) return false;
    }
    return true;
}

bool InspectorProcess::read_to_end_slowly(std::size_t piece, std::chrono::milliseconds pause,
                                          std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::string buffer(piece, '\0');
    while (!output_ended_) {
        pollfd waiting{output_, POLLIN, 0};
        if (poll(&waiting, 1, milliseconds_until(deadline)) <= 0) return false;
        // take_output would empty up to 4096 bytes at once; this read frees at most `piece` bytes
        // of the pipe. `piece` must be above 0, as a read of 0 bytes returns 0 and would count as
        // the end.
        const ssize_t n = read(output_, buffer.data(), piece);
        if (n > 0) {
            transcript_.append(buffer, 0, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            output_ended_ = true;
        }
        std::this_thread::sleep_for(pause);
    }
    return true;
}

bool InspectorProcess::send(std::string_view bytes, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!bytes.empty()) {
        if (input_ < 0) {
            ADD_FAILURE() << "the program's input is closed already";
            return false;
        }
        // poll skips a negative descriptor. Without the -1, an ended output would report a hangup
        // on each pass and turn the wait into a busy loop.
        pollfd fds[2] = {{input_, POLLOUT, 0}, {output_ended_ ? -1 : output_, POLLIN, 0}};
        const int wait = milliseconds_until(deadline);
        if (wait == 0) {
            ADD_FAILURE() << "the program stopped reading its input; " << bytes.size()
                          << " bytes not sent";
            return false;
        }
        // After EINTR both revents still hold their initial 0, so the pass falls through to the
        // `continue` and polls again.
        if (poll(fds, 2, wait) < 0 && errno != EINTR) {
            ADD_FAILURE() << "poll failed: " << std::strerror(errno);
            return false;
        }
        if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) take_output();
        // POLLERR on a pipe's writing end: the reading end is closed.
        if ((fds[0].revents & (POLLOUT | POLLERR)) == 0) continue;
        // The descriptor is non-blocking, so a write may take only part: of 100000 bytes, a pipe
        // with room for 65536 leaves 34464 for later passes.
        const ssize_t written = write(input_, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno == EPIPE) {
            return false;
        } else if (errno != EAGAIN && errno != EINTR) {
            ADD_FAILURE() << "write to the program failed: " << std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool InspectorProcess::wait_until_input_taken(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // FIONREAD gives the bytes still in the pipe; 0 means that the program has read them, not
        // that it has acted on them.
        int unread = 0;
        if (input_ < 0 || ioctl(input_, FIONREAD, &unread) != 0) return false;
        if (unread == 0) return true;
        if (Clock::now() >= deadline) return false;
        // The 1 ms poll is both the pause between checks and the chance to drain output that could
        // keep the program from reading on.
        pollfd waiting{output_ended_ ? -1 : output_, POLLIN, 0};
        if (poll(&waiting, 1, 1) > 0) take_output();
    }
}

void InspectorProcess::close_input() {
    if (input_ >= 0) close(input_);
    // The -1 makes a second call harmless; the old number may by then name another open file.
    input_ = -1;
}

int InspectorProcess::exit_status(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) break;
        // A second call after the status was collected ends here, since there is no child left to
        // wait for.
        if (ended < 0) return -1;
        if (Clock::now() >= deadline) {
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reaped_ = true;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A program ended by SIGKILL, signal 9, gives 128 + 9 = 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Gives up after 5 seconds in all and returns what it has by then, without failing the test. Bytes
// returned once are gone from the pipe, so a later call does not repeat them.
std::string InspectorProcess::error_output() {
    std::string text;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        pollfd waiting{error_, POLLIN, 0};
        if (poll(&waiting, 1, milliseconds_until(deadline)) <= 0) break;
        char buffer[256];
        const ssize_t n = read(error_, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

std::string InspectorProcess::proc_status() const {
    return proc_file(pid_, "status");
}

long InspectorProcess::peak_resident_kib() const {
    std::istringstream status(proc_file(pid_, "status"));
    std::string line;
    while (std::getline(status, line)) {
        // The label is 6 characters long; stol skips the blanks after it and stops before the
        // unit. An ended process has no such line, which gives -1.
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

std::string InspectorProcess::memory_map() const {
    return proc_file(pid_, "maps");
}

std::map<int, std::string> InspectorProcess::open_descriptors() const {
    std::map<int, std::string> open;
    const std::filesystem::path folder = "/proc/" + std::to_string(pid_) + "/fd";
    // With the error code, a folder that cannot be opened gives an empty map instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        open[std::stoi(entry.path().filename().string())] =
            std::filesystem::read_symlink(entry.path(), error).string();
    }
    return open;
}

bool InspectorProcess::wait_until_asleep(std::chrono::milliseconds limit) const {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // The state follows the command name, which is in parentheses and may hold spaces.
        const std::string stat = proc_file(pid_, "stat");
        // The last ") " is the one that counts: in "42 (a) b) S 1" the name is "a) b", and the
        // state S stands two characters past the match.
        const auto name_end = stat.rfind(") ");
        const char state = name_end == std::string::npos ? 'X' : stat[name_end + 2];
        if (state == 'S') return true;
        if (state == 'Z' || state == 'X' || Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool InspectorProcess::wait_until_in_call(long number, std::chrono::milliseconds limit) const {
    const auto deadline = Clock::now() + limit;
    // The trailing space keeps call 1 from matching a line that starts with 17.
    const std::string in_call = std::to_string(number) + ' ';
    for (;;) {
        if (proc_file(pid_, "syscall").rfind(in_call, 0) == 0) return true;
        siginfo_t ended{};
        // WNOWAIT leaves an ended child for exit_status to collect. While it still runs, WNOHANG
        // returns with si_pid at 0.
        if (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            ended.si_pid == pid_ || Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool InspectorProcess::stop_and_continue() {
    // The status stays to be collected: an end, for exit_status.
    siginfo_t stopped{};
    // Waiting for the stop matters, as SIGCONT discards a stop signal that is still pending.
    // WEXITED lets the wait return if the program ends instead, and si_code then tells the two
    // apart.
    if (kill(pid_, SIGSTOP) != 0 ||
        waitid(P_PID, static_cast<id_t>(pid_), &stopped, WSTOPPED | WEXITED | WNOWAIT) != 0 ||
        stopped.si_code != CLD_STOPPED) {
        return false;
    }
    return kill(pid_, SIGCONT) == 0;
}

std::chrono::milliseconds InspectorProcess::cpu_time() const {
    // The fields after the command name, which is in parentheses and may hold spaces; user and
    // system time are the 12th and 13th of them, in clock ticks.
    const std::string stat = proc_file(pid_, "stat");
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos) return std::chrono::milliseconds(-1);
    std::istringstream fields(stat.substr(name_end + 2));
    std::string skipped;
    for (int i = 0; i < 11; ++i) fields >> skipped;
    long user = 0, system = 0;
    fields >> user >> system;
    // At 100 ticks a second, 7 user and 5 system ticks give 12 * 1000 / 100 = 120 ms. Multiplying
    // first keeps the part below a second.
    return std::chrono::milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

bool InspectorProcess::ends_with(const std::string& suffix) const {
    // The size check comes first because the subtraction would wrap for a transcript shorter than
    // the suffix.
    return transcript_.size() >= suffix.size() &&
           transcript_.compare(transcript_.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// True only when the transcript grew; a timeout, an interrupted poll and the end of output all
// give false.
bool InspectorProcess::read_some(Clock::time_point deadline) {
    const int wait = milliseconds_until(deadline);
    if (wait == 0 || output_ended_) return false;
    pollfd waiting{output_, POLLIN, 0};
    if (poll(&waiting, 1, wait) <= 0) return false;
    const std::size_t before = transcript_.size();
    take_output();
    return transcript_.size() > before;
}

// Makes a single read on a descriptor that may block, so callers poll first. An interrupted or
// empty read leaves the output open; other errors count as its end.
void InspectorProcess::take_output() {
    char buffer[4096];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n > 0) {
        transcript_.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        output_ended_ = true;
    }
}

// GoogleTest finds this by its name and uses it to show a run in a failed comparison.
void PrintTo(const ProgramRun& run, std::ostream* os) {
    *os << "status " << run.status << ", standard error:\n"
        << run.error << "standard output:\n"
        << run.output;
}

ProgramRun run_program(const std::vector<std::string>& arguments, std::string_view input,
                       const ChildSetup& setup) {
    InspectorProcess inspector(arguments, setup);
    if (setup.input_file.empty()) {
        // The result is dropped because a program may rightly end before reading everything; the
        // status and output show what it did.
        static_cast<void>(inspector.send(input, std::chrono::seconds(30)));
        inspector.close_input();
    }
    EXPECT_TRUE(inspector.read_to_end(std::chrono::seconds(30)))
        << "the program is still writing or waiting after:\n"
        << inspector.transcript();
    // The status comes last, once the output has been read, so the program is not left blocked on
    // a full output pipe while its end is awaited.
    ProgramRun run{inspector.transcript(), inspector.error_output(), -1};
    run.status = inspector.exit_status();
    return run;
}

}  // namespace grimspire::testing
