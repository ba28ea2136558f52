// The sandbox from inside: a child process enters it and then does one thing, and how the child
// ends shows whether the filter let that through.
#include "sandbox/sandbox.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "save/save_image.hpp"
#include "support/temp_save_file.hpp"
// Only the sandbox itself uses the filter's builder and the list it is built from, so the tests
// take them from beside it, to run the filter as the kernel would.
#include "../../src/sandbox/filter.hpp"

namespace grimspire::testing {
namespace {

// How a child ended: its exit status, or 128 + the signal that ended it.
int ending(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Ends the child with `status` by the bare call. Not marked as never returning: AddressSanitizer
// makes a call of its own before every call to such a function, _exit and abort included.
void end_child(int status) {
    syscall(SYS_exit_group, status);
}

#if GRIMSPIRE_SANDBOX_KNOWS_MACHINE

constexpr int KILLED_BY_SIGSYS = 128 + SIGSYS;

// What the child has at hand: the save file, opened twice, and descriptors it was never meant to
// use, as a parent could have left them open.
struct Descriptors {
    int save;
    int second_save;  // the sandbox's second save file where the child is given two, else unused
    int other;
    int writable;  // a file of one page, open for reading and writing
    pid_t parent;  // another process, known before the sandbox: getppid is not allowed in it
};

using Action = void (*)(const Descriptors&);

// The sanitizers' runtime replaces malloc, does more on abort and checks the memory a read fills
// through a pipe of its own, with calls the program itself does not make; those cases are for the
// plain runtime.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif
constexpr int NOT_CONFINED = 100;  // the child could not enter the sandbox
constexpr int PAGE = 4096;

// Tells run_child to enter the sandbox of a run that opens further saves, given the pipe's
// reading end as its list of paths.
constexpr int FURTHER_SAVES = 0;
// Tells run_child to enter the sandbox of a watch of `watched_folder`, given the pipe's reading
// end as its folder watch.
constexpr int WATCH = -1;
std::string watched_folder;

// Runs `action` in a child whose standard descriptors are /dev/null, after `prepare` and, when
// `confined`, inside the sandbox, given `save_files` of them (1 or 2, or FURTHER_SAVES); the
// child then exits with 0.
int run_child(const std::string& save_path, bool confined, Action action,
              void (*prepare)() = nullptr, int save_files = 1) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The kill is the test's expected end: no core file for it, and the default action for
        // the signals the sanitizers would otherwise catch and report.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        for (const int signal_number : {SIGSEGV, SIGBUS, SIGABRT, SIGILL}) {
            signal(signal_number, SIG_DFL);
        }
        const int null = open("/dev/null", O_RDWR);
        for (int target = 0; target <= 2; ++target) dup2(null, target);
        const int save = open(save_path.c_str(), O_RDONLY | O_CLOEXEC);
        const int second_save = open(save_path.c_str(), O_RDONLY | O_CLOEXEC);
        int pipe_ends[2];
        const int writable = memfd_create("grimspire-sandbox-test", MFD_CLOEXEC);
        if (null < 0 || save < 0 || second_save < 0 || pipe2(pipe_ends, O_NONBLOCK) != 0 ||
            writable < 0 || ftruncate(writable, PAGE) != 0) {
            end_child(NOT_CONFINED + 1);
        }
        if (prepare != nullptr) prepare();
        if (confined) {
            const sandbox::Entry entry =
                save_files == WATCH ? sandbox::enter_sandbox_for_watch(
                                          {watched_folder.c_str(), pipe_ends[0], SAVE_OPEN_FLAGS})
                : save_files == FURTHER_SAVES
                    ? sandbox::enter_sandbox_for_further_saves({pipe_ends[0], SAVE_OPEN_FLAGS})
                    : sandbox::enter_sandbox(save, save_files == 2 ? second_save : -1);
            if (entry.outcome != sandbox::Outcome::Confined) end_child(NOT_CONFINED);
        }
        action({save, second_save, pipe_ends[0], writable, parent});
        end_child(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return ending(status);
}

#if defined(__x86_64__)
// A call on the 32-bit interface, which a 64-bit program can still make: number 20, with 2 as its
// first argument, is getpid there and would be writev to standard error here, which the list
// allows; only the filter's check of the architecture tells them apart.
long call_32_bit_getpid() {
    long result = 20;
    asm volatile("int $0x80" : "+a"(result) : "b"(2L) : "memory");
    return result;
}
#endif

// In pieces, at a place of the file, as the save folder reads its slots.
void read_a_save_file(int descriptor) {
    char first[16], second[8];
    iovec pieces[] = {{first, sizeof first}, {second, sizeof second}};
    if (preadv(descriptor, pieces, 2, 16) != 24) end_child(1);
}
void read_the_save_file(const Descriptors& d) {
    read_a_save_file(d.save);
}
void read_the_second_save_file(const Descriptors& d) {
    read_a_save_file(d.second_save);
}
void read_both_save_files_and_close_them(const Descriptors& d) {
    read_a_save_file(d.second_save);
    read_a_save_file(d.save);
    if (close(d.save) != 0 || close(d.second_save) != 0) end_child(1);
}
void read_no_descriptor_in_pieces(const Descriptors&) {
    char byte;
    iovec piece = {&byte, 1};
    if (preadv(-1, &piece, 1, 0) != -1 || errno != EBADF) end_child(1);
}
void read_the_save_file_in_pieces_where_it_stands(const Descriptors& d) {
    char byte;
    iovec piece = {&byte, 1};
    if (readv(d.save, &piece, 1) != 1) end_child(1);
}
void position_the_save_file(const Descriptors& d) {
    if (lseek(d.save, 16, SEEK_SET) != 16) end_child(1);
}
// As the save folder does where a read of a save said it would wait.
void make_the_save_files_reads_wait(const Descriptors& d) {
    if (fcntl(d.save, F_SETFL, 0) != 0) end_child(1);
}
void read_the_save_file_by_the_plain_call(const Descriptors& d) {
    char bytes[16];
    if (read(d.save, bytes, sizeof bytes) != 16) end_child(1);
}
void read_standard_input_in_pieces(const Descriptors&) {
    char byte;
    iovec piece = {&byte, 1};
    if (preadv(0, &piece, 1, 0) != 0) end_child(1);
}
void read_standard_input(const Descriptors&) {
    char byte;
    if (read(0, &byte, 1) != 0) end_child(1);
}
void write_standard_output_and_error(const Descriptors&) {
    if (write(1, "x", 1) != 1 || write(2, "x", 1) != 1) end_child(1);
}
// Standard output is /dev/null, no terminal: the request is let through, and fails as it does
// there.
void ask_standard_outputs_window_size(const Descriptors&) {
    winsize size{};
    if (ioctl(1, TIOCGWINSZ, &size) != -1 || errno != ENOTTY) end_child(1);
}
void ask_standard_inputs_window_size(const Descriptors&) {
    winsize size{};
    static_cast<void>(ioctl(0, TIOCGWINSZ, &size));
}
void ask_standard_outputs_terminal_settings(const Descriptors&) {
    char settings[256];
    static_cast<void>(ioctl(1, TCGETS, settings));
}
void set_standard_outputs_window_size(const Descriptors&) {
    const winsize size{24, 80, 0, 0};
    static_cast<void>(ioctl(1, TIOCSWINSZ, &size));
}
void grow_and_shrink_memory(const Descriptors&) {
    // A block that malloc maps of its own and many small ones from the heap.
    std::vector<char*> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(static_cast<char*>(std::malloc(i == 0 ? 4 << 20 : 40000)));
    for (char* block : blocks) {
        if (block == nullptr) end_child(1);
        std::memset(block, 1, 40000);
    }
    for (char* block : blocks) std::free(block);
}
void wait_for_standard_input(const Descriptors&) {
    pollfd ready{0, POLLIN, 0};
    if (poll(&ready, 1, 1000) != 1) end_child(1);
}
void abort_the_program(const Descriptors&) {
    std::abort();
}
void open_a_file(const Descriptors&) {
    const int fd = open("/dev/null", O_RDONLY);
    if (fd < 0) end_child(1);
}
#if defined(__x86_64__)
void open_a_file_the_old_way(const Descriptors&) {
    if (syscall(SYS_open, "/dev/null", O_RDONLY) < 0) end_child(1);
}
#endif
void read_another_descriptor(const Descriptors& d) {
    char byte;
    if (read(d.other, &byte, 1) != -1 || errno != EAGAIN) end_child(1);
}
void write_to_the_save_file(const Descriptors& d) {
    if (write(d.save, "x", 1) != -1) end_child(1);  // opened for reading only
}
void write_to_the_second_save_file(const Descriptors& d) {
    if (write(d.second_save, "x", 1) != -1) end_child(1);
}
void seek_standard_input(const Descriptors&) {
    if (lseek(0, 0, SEEK_SET) != 0) end_child(1);
}
void map_executable_memory(const Descriptors&) {
    if (mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) ==
        MAP_FAILED) {
        end_child(1);
    }
}
// A mapping of `descriptor` (-1 with MAP_ANONYMOUS) that the child then reads, and writes when it
// may.
void map_and_touch(int descriptor, int protection, int flags) {
    void* page = mmap(nullptr, PAGE, protection, flags, descriptor, 0);
    if (page == MAP_FAILED) end_child(1);
    volatile unsigned char* byte = static_cast<unsigned char*>(page);
    if ((protection & PROT_WRITE) != 0) *byte = 1;
    static_cast<void>(*byte);
}
void map_anonymous_private_memory(const Descriptors&) {
    map_and_touch(-1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS);
}
void map_anonymous_shared_memory(const Descriptors&) {
    map_and_touch(-1, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS);
}
void map_the_save_file_private(const Descriptors& d) {
    map_and_touch(d.save, PROT_READ, MAP_PRIVATE);
}
void map_the_second_save_file(const Descriptors& d) {
    map_and_touch(d.second_save, PROT_READ, MAP_PRIVATE);
}
void map_the_save_file_shared(const Descriptors& d) {
    map_and_touch(d.save, PROT_READ, MAP_SHARED);
}
void write_a_file_through_a_shared_mapping(const Descriptors& d) {
    map_and_touch(d.writable, PROT_READ | PROT_WRITE, MAP_SHARED);
}
void write_a_file_through_a_validated_shared_mapping(const Descriptors& d) {
    map_and_touch(d.writable, PROT_READ | PROT_WRITE, MAP_SHARED_VALIDATE);
}
void make_memory_executable(const Descriptors&) {
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED || mprotect(page, 4096, PROT_READ | PROT_EXEC) != 0) end_child(1);
}
void run_code_from_a_new_mapping(const Descriptors&) {
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) end_child(1);
    char* code = static_cast<char*>(page);
#if defined(__x86_64__)
    const unsigned char ret[] = {0xC3};
#else
    const unsigned char ret[] = {0xC0, 0x03, 0x5F, 0xD6};
#endif
    std::memcpy(code, ret, sizeof ret);
    __builtin___clear_cache(code, code + sizeof ret);
    reinterpret_cast<void (*)()>(page)();
}
void start_a_program(const Descriptors&) {
    char* const arguments[] = {nullptr};
    execve("/nonexistent/program", arguments, arguments);
}
void make_a_socket(const Descriptors&) {
    if (socket(AF_UNIX, SOCK_STREAM, 0) < 0) end_child(1);
}
void signal_another_process(const Descriptors& d) {
    if (kill(d.parent, 0) != 0) end_child(1);
}
void signal_a_thread_of_another_process(const Descriptors& d) {
    if (syscall(SYS_tgkill, d.parent, d.parent, 0) != 0) end_child(1);
}
void wait_on_a_futex(const Descriptors&) {
    int word = 0;
    static_cast<void>(syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 1, nullptr));
}
#if defined(__x86_64__)
void make_a_32_bit_call(const Descriptors&) {
    if (call_32_bit_getpid() != getpid()) end_child(1);
}
void make_an_x32_call(const Descriptors&) {
    static_cast<void>(syscall(0x40000000 | SYS_getpid));
}
#endif

// The path of the save a run that opens further saves opens inside the sandbox.
std::string further_save_path;

// Opens, looks at and reads a save as the save folder does, then closes it.
void read_a_further_save(const Descriptors&) {
    OpenedSaveFile opened = open_save_file(further_save_path.c_str());
    if (!opened.file) end_child(1);
    SaveImage image;
    try {
        load_save_image(*opened.file, image);
    } catch (const LoadFailure&) {
        end_child(1);
    }
}
void read_the_list_of_paths(const Descriptors& d) {
    char byte;
    if (read(d.other, &byte, 1) != -1 || errno != EAGAIN) end_child(1);
}
void read_a_save_that_is_not_the_list(const Descriptors& d) {
    char bytes[16];
    if (read(d.second_save, bytes, sizeof bytes) != 16) end_child(1);
}
void read_the_monotonic_clock_by_the_call(const Descriptors&) {
    timespec now{};
    if (syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now) != 0) end_child(1);
}
void read_the_wall_clock_by_the_call(const Descriptors&) {
    timespec now{};
    if (syscall(SYS_clock_gettime, CLOCK_REALTIME, &now) != 0) end_child(1);
}
void open_a_save_for_writing(const Descriptors&) {
    const int fd = open(further_save_path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) end_child(1);
}
void open_a_save_with_other_flags(const Descriptors&) {
    const int fd = open(further_save_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) end_child(1);
}
void write_to_a_file_it_opened(const Descriptors& d) {
    if (write(d.writable, "x", 1) != 1) end_child(1);
}
void ask_a_saves_flags(const Descriptors& d) {
    if (fcntl(d.save, F_GETFL) < 0) end_child(1);
}
void close_standard_input(const Descriptors&) {
    if (close(0) != 0) end_child(1);
}

void every_readable_mapping_executable() {
    personality(READ_IMPLIES_EXEC);
}

// An outer filter under which a call that the sandbox lets through fails with ENOSYS instead of
// running, so that any call number can be tried: a call the sandbox kills still ends the child,
// as the kill outranks the error. It lets through what the child itself needs.
void only_pretend_to_run_calls() {
    // Each comparison jumps, when its number matches, over those after it to the allowing return.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getpid, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_personality, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_prctl, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        end_child(NOT_CONFINED + 2);
    }
}

long probed_number = 0;

void make_the_probed_call(const Descriptors&) {
    static_cast<void>(syscall(probed_number, 0, 0, 0, 0, 0, 0));
}

class SandboxTest : public ::testing::Test {
  protected:
    TempSaveFile save{fixture::demo_save().bytes()};
};

TEST_F(SandboxTest, OpeningAFileOnceInsideEndsTheProcessBySigsys) {
    EXPECT_EQ(run_child(save.path(), false, open_a_file), 0);
    EXPECT_EQ(run_child(save.path(), true, open_a_file), KILLED_BY_SIGSYS);
}

TEST_F(SandboxTest, WhatTheRunNeedsGoesThroughAndNothingElse) {
#if defined(__x86_64__)
    if (run_child(save.path(), false, make_a_32_bit_call) != 0) {
        GTEST_SKIP() << "this kernel runs no 32-bit calls, which the cases need";
    }
#endif
    struct Case {
        const char* what;
        Action action;
        int unconfined;
        int confined;
        void (*prepare)() = nullptr;
        bool plain_runtime_only = false;
    };
    const Case cases[] = {
        {"read the save file", read_the_save_file, 0, 0},
        {"read standard input", read_standard_input, 0, 0},
        {"write standard output and error", write_standard_output_and_error, 0, 0},
        {"ask standard output's window size", ask_standard_outputs_window_size, 0, 0},
        {"ask standard input's window size", ask_standard_inputs_window_size, 0, KILLED_BY_SIGSYS},
        {"ask standard output's terminal settings", ask_standard_outputs_terminal_settings, 0,
         KILLED_BY_SIGSYS},
        {"set standard output's window size", set_standard_outputs_window_size, 0,
         KILLED_BY_SIGSYS},
        {"grow and shrink memory", grow_and_shrink_memory, 0, 0, nullptr, true},
        {"wait for standard input", wait_for_standard_input, 0, 0},
        {"abort", abort_the_program, 128 + SIGABRT, 128 + SIGABRT, nullptr, true},
        {"open a file", open_a_file, 0, KILLED_BY_SIGSYS},
#if defined(__x86_64__)
        {"open a file by the old call", open_a_file_the_old_way, 0, KILLED_BY_SIGSYS},
#endif
        {"read another descriptor", read_another_descriptor, 0, KILLED_BY_SIGSYS},
        {"read the save file opened a second time, the sandbox given only the first",
         read_the_second_save_file, 0, KILLED_BY_SIGSYS},
        {"read no descriptor at all", read_no_descriptor_in_pieces, 0, KILLED_BY_SIGSYS},
        {"read the save file by the plain call", read_the_save_file_by_the_plain_call, 0,
         KILLED_BY_SIGSYS},
        {"read standard input in pieces", read_standard_input_in_pieces, 0, KILLED_BY_SIGSYS},
        {"read the save file in pieces where it stands",
         read_the_save_file_in_pieces_where_it_stands, 0, KILLED_BY_SIGSYS},
        {"make the save file's reads wait", make_the_save_files_reads_wait, 0, 0},
        {"ask the save file's flags", ask_a_saves_flags, 0, KILLED_BY_SIGSYS},
        {"write to the save file", write_to_the_save_file, 0, KILLED_BY_SIGSYS},
        {"seek standard input", seek_standard_input, 0, KILLED_BY_SIGSYS},
        {"position the save file", position_the_save_file, 0, KILLED_BY_SIGSYS},
        {"map private memory of its own", map_anonymous_private_memory, 0, 0},
        {"map executable memory", map_executable_memory, 0, KILLED_BY_SIGSYS},
        {"map memory shared with other processes", map_anonymous_shared_memory, 0,
         KILLED_BY_SIGSYS},
        {"map the save file, private", map_the_save_file_private, 0, KILLED_BY_SIGSYS},
        {"map the save file, shared", map_the_save_file_shared, 0, KILLED_BY_SIGSYS},
        {"write a file through a shared mapping", write_a_file_through_a_shared_mapping, 0,
         KILLED_BY_SIGSYS},
        {"write a file through a shared mapping of validated flags",
         write_a_file_through_a_validated_shared_mapping, 0, KILLED_BY_SIGSYS},
        {"make memory executable", make_memory_executable, 0, KILLED_BY_SIGSYS},
        {"run code from a new mapping when a parent made every readable mapping executable",
         run_code_from_a_new_mapping, 0, 128 + SIGSEGV, every_readable_mapping_executable},
        {"start a program", start_a_program, 0, KILLED_BY_SIGSYS},
        {"make a socket", make_a_socket, 0, KILLED_BY_SIGSYS},
        {"signal another process", signal_another_process, 0, KILLED_BY_SIGSYS},
        {"signal a thread of another process", signal_a_thread_of_another_process, 0,
         KILLED_BY_SIGSYS},
        {"wait on a futex", wait_on_a_futex, 0, KILLED_BY_SIGSYS},
#if defined(__x86_64__)
        {"make a 32-bit call", make_a_32_bit_call, 0, KILLED_BY_SIGSYS},
        {"make an x32 call", make_an_x32_call, 0, KILLED_BY_SIGSYS},
#endif
    };
    for (const Case& c : cases) {
        if (SANITIZED && c.plain_runtime_only) continue;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_child(save.path(), false, c.action, c.prepare), c.unconfined);
        EXPECT_EQ(run_child(save.path(), true, c.action, c.prepare), c.confined);
    }
}

// A run that opens further saves opens, looks at, reads and closes each as the save folder does,
// reads its list of paths and the clock of its progress line, and still writes nowhere but to
// standard output and error, opens nothing with other flags, and reads nothing else by the plain
// call.
TEST_F(SandboxTest, OpeningFurtherSavesLetsThroughWhatEachNeedsAndNothingElse) {
    further_save_path = save.path();
    struct Case {
        const char* what;
        Action action;
        int confined;
        bool plain_runtime_only = false;
    };
    const Case cases[] = {
        {"open, look at, read and close a save", read_a_further_save, 0, true},
        {"read a save opened before, and close it", read_both_save_files_and_close_them, 0},
        {"read the list of paths", read_the_list_of_paths, 0},
        {"read standard input", read_standard_input, 0},
        {"write standard output and error", write_standard_output_and_error, 0},
        {"read the monotonic clock by the call", read_the_monotonic_clock_by_the_call, 0},
        {"read the wall clock by the call", read_the_wall_clock_by_the_call, KILLED_BY_SIGSYS},
        {"read a save by the plain call", read_a_save_that_is_not_the_list, KILLED_BY_SIGSYS},
        {"open a save for writing", open_a_save_for_writing, KILLED_BY_SIGSYS},
        {"open a save with other flags", open_a_save_with_other_flags, KILLED_BY_SIGSYS},
        {"write to a file it opened", write_to_a_file_it_opened, KILLED_BY_SIGSYS},
        {"write to a save", write_to_the_save_file, KILLED_BY_SIGSYS},
        {"make a save's reads wait", make_the_save_files_reads_wait, 0},
        {"ask a save's flags", ask_a_saves_flags, KILLED_BY_SIGSYS},
        {"read a save in pieces where it stands", read_the_save_file_in_pieces_where_it_stands,
         KILLED_BY_SIGSYS},
        {"position a save", position_the_save_file, KILLED_BY_SIGSYS},
        {"close standard input", close_standard_input, KILLED_BY_SIGSYS},
        {"map a save file", map_the_second_save_file, KILLED_BY_SIGSYS},
        {"make a socket", make_a_socket, KILLED_BY_SIGSYS},
        {"start a program", start_a_program, KILLED_BY_SIGSYS},
        {"signal another process", signal_another_process, KILLED_BY_SIGSYS},
    };
    for (const Case& c : cases) {
        if (SANITIZED && c.plain_runtime_only) continue;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_child(save.path(), false, c.action, nullptr, FURTHER_SAVES), 0);
        EXPECT_EQ(run_child(save.path(), true, c.action, nullptr, FURTHER_SAVES), c.confined);
    }
}

volatile sig_atomic_t handled_signal = 0;
extern "C" void note_signal(int) {
    handled_signal = 1;
}
void handle_stop_signals() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigaction(SIGTERM, &action, nullptr);
}
// Sleeps in ppoll on the folder watch, which has nothing, until the wait's time is up.
void wait_for_the_folder_watch(const Descriptors& d) {
    pollfd ready{d.other, POLLIN, 0};
    const timespec moment{0, 1000000};
    sigset_t none;
    sigemptyset(&none);
    if (ppoll(&ready, 1, &moment, &none) != 0) end_child(1);
    char byte;
    if (read(d.other, &byte, 1) != -1 || errno != EAGAIN) end_child(1);
}
// A stop signal is handled and returned from, as the watch's handler is.
void handle_a_stop_signal(const Descriptors&) {
    if (raise(SIGTERM) != 0 || handled_signal != 1) end_child(1);
}
// Landlock refuses a file outside the watched folder as it is opened (EACCES), where the kernel
// has Landlock; the filter lets the open through.
std::string outside_path;
void open_a_file_outside_the_folder(const Descriptors&) {
    const int fd = open(outside_path.c_str(), SAVE_OPEN_FLAGS);
    if (fd >= 0 || errno != EACCES) end_child(1);
}

// A watch opens, looks at, reads and closes each version of its save as a run that opens further
// saves does, reads its folder watch and waits for it, reads both clocks and returns from its
// handler of the stop signals; it still writes nowhere but to standard output and error, and
// opens nothing outside its folder.
TEST_F(SandboxTest, AWatchLetsThroughWhatItsWaitsNeedAndNothingElse) {
    further_save_path = save.path();
    watched_folder = std::filesystem::path(save.path()).parent_path().string();
    struct Case {
        const char* what;
        Action action;
        int unconfined;
        int confined;
        bool plain_runtime_only = false;
    };
    const Case cases[] = {
        {"open, look at, read and close a version", read_a_further_save, 0, 0, true},
        {"wait for the folder watch and read it", wait_for_the_folder_watch, 0, 0},
        {"handle a stop signal", handle_a_stop_signal, 0, 0},
        {"read the monotonic clock by the call", read_the_monotonic_clock_by_the_call, 0, 0},
        {"read the wall clock by the call", read_the_wall_clock_by_the_call, 0, 0},
        {"write standard output and error", write_standard_output_and_error, 0, 0},
        {"read a save by the plain call", read_a_save_that_is_not_the_list, 0, KILLED_BY_SIGSYS},
        {"open a save for writing", open_a_save_for_writing, 0, KILLED_BY_SIGSYS},
        {"write to a file it opened", write_to_a_file_it_opened, 0, KILLED_BY_SIGSYS},
        {"write to a save", write_to_the_save_file, 0, KILLED_BY_SIGSYS},
        {"make a socket", make_a_socket, 0, KILLED_BY_SIGSYS},
        {"start a program", start_a_program, 0, KILLED_BY_SIGSYS},
        {"signal another process", signal_another_process, 0, KILLED_BY_SIGSYS},
    };
    for (const Case& c : cases) {
        if (SANITIZED && c.plain_runtime_only) continue;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_child(save.path(), false, c.action, handle_stop_signals, WATCH),
                  c.unconfined);
        EXPECT_EQ(run_child(save.path(), true, c.action, handle_stop_signals, WATCH), c.confined);
    }
    std::cout << "[ landlock ] ABI " << sandbox::landlock_abi() << '\n';
    if (sandbox::landlock_abi() > 0) {
        // The watched folder is one of its own, and the save beside it is outside it, wherever
        // the temporary files and the sources are.
        std::string folder =
            (std::filesystem::path(watched_folder) / "grimspire-watched-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        watched_folder = folder;
        outside_path = save.path();
        EXPECT_EQ(run_child(save.path(), false, open_a_file_outside_the_folder), 1);
        EXPECT_EQ(run_child(save.path(), true, open_a_file_outside_the_folder, nullptr, WATCH), 0);
        rmdir(folder.c_str());
    }
}

// A comparison gives the sandbox two save files: both are read and closed, and still
// nothing else is.
TEST_F(SandboxTest, GivenTwoSaveFilesBothAreReadAndNothingElse) {
    struct Case {
        const char* what;
        Action action;
        int confined;
    };
    const Case cases[] = {
        {"read and close both", read_both_save_files_and_close_them, 0},
        {"read standard input", read_standard_input, 0},
        {"read another descriptor", read_another_descriptor, KILLED_BY_SIGSYS},
        {"read no descriptor at all", read_no_descriptor_in_pieces, KILLED_BY_SIGSYS},
        {"write to a save file", write_to_the_second_save_file, KILLED_BY_SIGSYS},
        {"map a save file", map_the_second_save_file, KILLED_BY_SIGSYS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_child(save.path(), false, c.action, nullptr, 2), 0);
        EXPECT_EQ(run_child(save.path(), true, c.action, nullptr, 2), c.confined);
    }
}

// Every call number, with every argument 0: the few that need no particular argument go through,
// every number between and around them ends the process, and so do those far beyond any call.
// mmap does not: flags of 0 ask for no private mapping. restart_syscall, where the list has it,
// does, as it must: it takes no arguments, and with no interrupted call to resume it only fails.
TEST_F(SandboxTest, OfEveryCallNumberOnlyThoseListedGetThrough) {
    std::vector<long> getting_through = {
        SYS_read,  // of standard input
        SYS_munmap,
        SYS_brk,
        SYS_rt_sigprocmask,
        SYS_getpid,
        SYS_gettid,
        SYS_exit_group,
#if defined(__x86_64__)
        SYS_poll,
        SYS_restart_syscall,
#else
        SYS_ppoll,
#endif
    };
    std::sort(getting_through.begin(), getting_through.end());
    std::vector<long> numbers;
    for (long number = 0; number < 600; ++number) {
#if defined(__x86_64__)
        // uretprobe and uprobe: newer kernels let these through without asking any filter; they
        // act only when made from the kernel's own probe trampolines.
        constexpr long UNFILTERED_URETPROBE = 335;
        constexpr long UNFILTERED_UPROBE = 336;
        if (number == UNFILTERED_URETPROBE || number == UNFILTERED_UPROBE) continue;
#endif
        numbers.push_back(number);
    }
    for (const long number : {0x3FFFFFFFL, 0x40000000L, 0x40000001L, 0x7FFFFFFFL, -1L}) {
        numbers.push_back(number);
    }
    // A run that opens further saves lets no more through: its calls need a descriptor of its own,
    // the monotonic clock or the exact flags of a save, none of them 0.
    for (const int save_files : {1, FURTHER_SAVES}) {
        SCOPED_TRACE(save_files == FURTHER_SAVES ? "further saves" : "one save file");
        std::vector<long> through;
        std::size_t killed = 0;
        for (const long number : numbers) {
            probed_number = number;
            const int end = run_child(save.path(), true, make_the_probed_call,
                                      only_pretend_to_run_calls, save_files);
            if (end == 0) {
                through.push_back(number);
            } else {
                EXPECT_EQ(end, KILLED_BY_SIGSYS) << "call number " << number;
                killed += end == KILLED_BY_SIGSYS ? 1 : 0;
            }
        }
        EXPECT_EQ(through, getting_through);
        std::cout << "[ probed   ] " << (save_files == FURTHER_SAVES ? "further saves, " : "")
                  << numbers.size() << " call numbers: " << killed << " killed by SIGSYS, "
                  << through.size() << " through:";
        for (const long number : through) std::cout << ' ' << number;
        std::cout << '\n';
    }
}

// Runs `code` on a call as a classic BPF machine would, for the instructions of a seccomp filter
// that the builder uses, and tells how the call ends and after how many instructions; `valid` is
// false for any other instruction, a jump out of the program or a program that ends without a
// return.
struct Verdict {
    std::uint32_t action = 0;
    std::size_t steps = 0;
    bool valid = false;
};

Verdict run_filter(const std::vector<sock_filter>& code, const seccomp_data& call) {
    std::uint32_t a = 0;
    Verdict verdict;
    for (std::size_t at = 0; at < code.size(); ++at) {
        const sock_filter& instruction = code[at];
        ++verdict.steps;
        const auto jump = [&](bool taken) { at += taken ? instruction.jt : instruction.jf; };
        switch (instruction.code) {
            case BPF_LD | BPF_W | BPF_ABS:
                if (instruction.k % 4 != 0 || instruction.k + 4 > sizeof call) return verdict;
                std::memcpy(&a, reinterpret_cast<const char*>(&call) + instruction.k, 4);
                break;
            case BPF_ALU | BPF_AND | BPF_K:
                a &= instruction.k;
                break;
            case BPF_JMP | BPF_JEQ | BPF_K:
                jump(a == instruction.k);
                break;
            case BPF_JMP | BPF_JGE | BPF_K:
                jump(a >= instruction.k);
                break;
            case BPF_JMP | BPF_JGT | BPF_K:
                jump(a > instruction.k);
                break;
            case BPF_JMP | BPF_JSET | BPF_K:
                jump((a & instruction.k) != 0);
                break;
            case BPF_RET | BPF_K:
                verdict.action = instruction.k;
                verdict.valid = true;
                return verdict;
            default:
                return verdict;
        }
    }
    return verdict;
}

// Decides a call as the list itself says: it is allowed only when made by the machine's own
// convention, with a listed number and arguments that meet every condition of that number's
// entry, each compared in its low 32 bits.
bool list_allows(std::span<const sandbox::AllowedCall> list, std::uint32_t architecture,
                 const seccomp_data& call, const sandbox::RunValues& run) {
    using sandbox::Condition;
    using sandbox::Value;
    if (call.arch != architecture) return false;
    const auto value_of = [&](Value value) -> std::uint32_t {
        switch (value) {
            case Value::StandardInput:
                return 0;
            case Value::StandardOutput:
                return 1;
            case Value::StandardError:
                return 2;
            case Value::SaveFile:
                return run.save_file;
            case Value::SecondSaveFile:
                return run.second_save_file;
            case Value::ThisProcess:
                return run.this_process;
            case Value::FutexWakePrivate:
                return FUTEX_WAKE_PRIVATE;
            case Value::WindowSizeRequest:
                return TIOCGWINSZ;
            case Value::PathList:
                return run.path_list;
            case Value::SaveOpenFlags:
                return run.save_open_flags;
            case Value::SetFileFlags:
                return F_SETFL;
            case Value::MonotonicClock:
                return CLOCK_MONOTONIC;
            case Value::RealtimeClock:
                return CLOCK_REALTIME;
        }
        return 0;
    };
    for (const sandbox::AllowedCall& entry : list) {
        if (entry.number != static_cast<std::uint32_t>(call.nr)) continue;
        for (const Condition& condition : entry.conditions.all) {
            const auto argument = static_cast<std::uint32_t>(call.args[condition.argument]);
            bool met = true;
            switch (condition.kind) {
                case Condition::Kind::Any:
                    break;
                case Condition::Kind::ArgumentIsOneOf:
                    met = false;
                    for (std::size_t i = 0; i < condition.value_count; ++i) {
                        met = met || argument == value_of(condition.values[i]);
                    }
                    break;
                case Condition::Kind::ArgumentLacks:
                    met = (argument & condition.bits) == 0;
                    break;
                case Condition::Kind::ArgumentMasked:
                    met = (argument & condition.bits) == condition.masked_value;
                    break;
                case Condition::Kind::ArgumentAbove:
                    met = argument > condition.bits;
                    break;
            }
            if (!met) return false;
        }
        return true;
    }
    return false;
}

#if defined(__x86_64__)
constexpr std::uint32_t NATIVE_ARCHITECTURE = AUDIT_ARCH_X86_64;
constexpr std::uint32_t OTHER_ARCHITECTURES[] = {AUDIT_ARCH_I386, AUDIT_ARCH_AARCH64,
                                                 AUDIT_ARCH_ARM};
#else
constexpr std::uint32_t NATIVE_ARCHITECTURE = AUDIT_ARCH_AARCH64;
constexpr std::uint32_t OTHER_ARCHITECTURES[] = {AUDIT_ARCH_ARM, AUDIT_ARCH_X86_64,
                                                 AUDIT_ARCH_I386};
#endif
constexpr std::uint32_t CALL_NUMBERS = 1024;  // lies beyond every number a kernel knows today

// Makes, while compiling, lists for the builder's guards: `count` calls numbered from 0, each
// allowed whatever its arguments, or each with a condition of its own, which then needs
// instructions of its own.
template <std::size_t count>
constexpr std::array<sandbox::AllowedCall, count> numbered_calls(bool conditioned) {
    std::array<sandbox::AllowedCall, count> list{};
    for (std::size_t i = 0; i < count; ++i) {
        list[i].number = static_cast<std::uint32_t>(i);
        if (conditioned) {
            list[i].conditions =
                sandbox::argument_lacks(static_cast<unsigned>(i % 6), std::uint32_t{1} << (i / 6));
        }
    }
    return list;
}
// Makes calls that each compare an argument with one of this run's values, each in its own way.
constexpr std::array<sandbox::AllowedCall, sandbox::MAX_PATCHES + 1> calls_with_run_values() {
    std::array<sandbox::AllowedCall, sandbox::MAX_PATCHES + 1> list{};
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].number = static_cast<std::uint32_t>(i);
        list[i].conditions =
            sandbox::argument_is(static_cast<unsigned>(i % 6),
                                 i < 6 ? sandbox::Value::SaveFile : sandbox::Value::ThisProcess);
    }
    return list;
}
constexpr std::size_t filter_length(std::span<const sandbox::AllowedCall> list) {
    return sandbox::build_filter(list, NATIVE_ARCHITECTURE).length;
}
constexpr auto TWENTY_CALLS = numbered_calls<20>(false);
static_assert(filter_length(TWENTY_CALLS) > 0, "a list that fits makes a filter");
static_assert(filter_length(numbered_calls<sandbox::MAX_CALLS + 1>(false)) == 0,
              "a list of more calls than the builder sorts makes none");
constexpr auto TOO_LONG = numbered_calls<24>(true);
static_assert(TOO_LONG.size() <= sandbox::MAX_CALLS && filter_length(TOO_LONG) == 0,
              "a list whose filter does not fit makes none");
static_assert(filter_length(calls_with_run_values()) == 0,
              "a list that compares with this run's values too often makes none");
constexpr std::array<sandbox::AllowedCall, 3> TWICE = {
    {{7, "", {}, ""},
     {9, "", {}, ""},
     {7, "", sandbox::argument_is(0, sandbox::Value::SaveFile), ""}}};
static_assert(filter_length(TWICE) == 0, "a list that names a number twice makes none");
static_assert(filter_length(std::span(TWICE).first(2)) > 0);

// Paths hold the longest and the average count of instructions the filter runs for a call
// number, each number's count being the longest over the arguments tried with it.
struct Paths {
    std::size_t longest = 0;
    double average = 0;
};

// Runs `code` on every call number below CALL_NUMBERS with each architecture, and on numbers
// beyond them (x32's, the largest), with representative arguments: this run's descriptors and
// process, their neighbours, the standard descriptors and the flags the conditions look at, in
// each argument alone and, near the listed numbers, in every pair of the first four. The filter
// must decide each as the list does; gives the native architecture's paths and the others'.
std::pair<Paths, Paths> check_against_list(const std::vector<sock_filter>& code,
                                           const sandbox::RunValues& run, sandbox::Run kind) {
    const std::span<const sandbox::AllowedCall> list = sandbox::allow_list(kind);
    const std::uint64_t values[] = {0,
                                    1,
                                    2,
                                    3,
                                    run.save_file,
                                    run.second_save_file,
                                    run.second_save_file + 1,
                                    run.this_process,
                                    run.this_process + 1,
                                    FUTEX_WAKE_PRIVATE,
                                    FUTEX_WAIT_PRIVATE,
                                    FUTEX_WAKE,
                                    PROT_READ | PROT_EXEC,
                                    PROT_EXEC,
                                    MAP_PRIVATE | MAP_ANONYMOUS,
                                    MAP_SHARED | MAP_ANONYMOUS,
                                    MAP_SHARED_VALIDATE | MAP_ANONYMOUS,
                                    MAP_PRIVATE,
                                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
                                    TIOCGWINSZ,
                                    TIOCSWINSZ,
                                    TCGETS,
                                    (std::uint64_t{1} << 32) | TIOCGWINSZ,
                                    (std::uint64_t{1} << 32) | 1,
                                    0xFFFFFFFF,
                                    static_cast<std::uint64_t>(AT_FDCWD),
                                    static_cast<std::uint32_t>(AT_FDCWD),
                                    run.path_list,
                                    run.path_list + 1,
                                    run.save_open_flags,
                                    run.save_open_flags | O_RDWR,
                                    run.save_open_flags & ~std::uint32_t{O_NONBLOCK},
                                    O_RDONLY | O_CLOEXEC,
                                    O_WRONLY | O_CREAT | O_TRUNC,
                                    AT_EMPTY_PATH,
                                    F_SETFL,
                                    F_GETFL,
                                    F_DUPFD_CLOEXEC,
                                    CLOCK_MONOTONIC,
                                    CLOCK_REALTIME};
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t number = 0; number < CALL_NUMBERS; ++number) numbers.push_back(number);
    for (const sandbox::AllowedCall& entry : list) numbers.push_back(entry.number | 0x40000000);
    for (const std::uint32_t number : {0x3FFFFFFFu, 0x40000000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        numbers.push_back(number);
    }
    const auto near_a_listed_one = [&](std::uint32_t number) {
        return std::any_of(list.begin(), list.end(), [&](const sandbox::AllowedCall& entry) {
            return number + 1 >= entry.number && number <= entry.number + 1;
        });
    };
    std::vector<std::uint32_t> architectures = {NATIVE_ARCHITECTURE};
    architectures.insert(architectures.end(), std::begin(OTHER_ARCHITECTURES),
                         std::end(OTHER_ARCHITECTURES));
    Paths native, others;
    std::size_t native_numbers = 0, other_numbers = 0;
    for (const std::uint32_t architecture : architectures) {
        for (const std::uint32_t number : numbers) {
            seccomp_data call{};
            call.nr = static_cast<int>(number);
            call.arch = architecture;
            std::size_t longest = 0;
            const auto check = [&] {
                const Verdict verdict = run_filter(code, call);
                const bool allowed = list_allows(list, NATIVE_ARCHITECTURE, call, run);
                const bool killed = verdict.action == SECCOMP_RET_KILL_PROCESS;
                if (!verdict.valid || (verdict.action == SECCOMP_RET_ALLOW) != allowed ||
                    (!allowed && !killed)) {
                    ADD_FAILURE() << "architecture " << std::hex << architecture << ", call number "
                                  << number << ", arguments " << call.args[0] << ' ' << call.args[1]
                                  << ' ' << call.args[2] << ' ' << call.args[3] << ' '
                                  << call.args[4] << ' ' << call.args[5] << ": the filter "
                                  << (verdict.valid ? "gives " : "breaks at ") << verdict.action
                                  << ", the list " << (allowed ? "allows it" : "does not");
                    return false;
                }
                longest = std::max(longest, verdict.steps);
                return true;
            };
            for (unsigned argument = 0; argument < 6; ++argument) {
                for (const std::uint64_t value : values) {
                    call.args[argument] = value;
                    if (!check()) return {};
                }
                call.args[argument] = 0;
            }
            if (architecture == NATIVE_ARCHITECTURE && near_a_listed_one(number)) {
                for (unsigned first = 0; first < 4; ++first) {
                    for (unsigned second = first + 1; second < 4; ++second) {
                        for (const std::uint64_t one : values) {
                            for (const std::uint64_t other : values) {
                                call.args[first] = one;
                                call.args[second] = other;
                                if (!check()) return {};
                            }
                        }
                        call.args[first] = call.args[second] = 0;
                    }
                }
            }
            if (number < CALL_NUMBERS) {
                Paths& paths = architecture == NATIVE_ARCHITECTURE ? native : others;
                paths.longest = std::max(paths.longest, longest);
                paths.average += static_cast<double>(longest);
                ++(architecture == NATIVE_ARCHITECTURE ? native_numbers : other_numbers);
            }
        }
    }
    native.average /= static_cast<double>(native_numbers);
    others.average /= static_cast<double>(other_numbers);
    return {native, others};
}

// Gives the filter as the sandbox installs it for `kind` of run, with this run's values written
// in.
std::vector<sock_filter> filter_for(const sandbox::RunValues& run, sandbox::Run kind) {
    const std::span<const sock_filter> built = sandbox::allow_list_code(kind);
    std::vector<sock_filter> code(built.begin(), built.end());
    sandbox::write_run_values(code, sandbox::allow_list_patches(kind), run);
    return code;
}

// The flags the tests give a run that opens further saves, which the save folder opens them with.
constexpr auto FURTHER_SAVES_FLAGS = static_cast<std::uint32_t>(SAVE_OPEN_FLAGS);

// The filter decides every call as the list does, for a run that reads one save file, for a
// comparison, which reads two, and for a run that opens further saves, with a list of paths or
// without; and it decides each call number after a few comparisons, a binary search's, not one
// for each listed call.
TEST(SandboxFilterTest, DecidesEveryCallAsTheListDoesAfterAFewInstructions) {
    struct Case {
        const char* what;
        sandbox::Run kind;
        sandbox::RunValues run;
    };
    const Case cases[] = {
        {"one save file", sandbox::Run::SavesOpened, {5, 5, 4242}},
        {"two save files", sandbox::Run::SavesOpened, {5, 6, 4242}},
        {"further saves from a list",
         sandbox::Run::FurtherSaves,
         {0, 0, 4242, 7, FURTHER_SAVES_FLAGS}},
        {"further saves without a list",
         sandbox::Run::FurtherSaves,
         {0, 0, 4242, 0, FURTHER_SAVES_FLAGS}},
        {"a watch", sandbox::Run::Watch, {0, 0, 4242, 7, FURTHER_SAVES_FLAGS}},
    };
    // Before the search come the loads of the instruction pointer, the architecture and the
    // number, and the test of the architecture; after it, the longest conditions (three
    // instructions each, for an argument that may have either of two values) and the return.
    constexpr std::size_t AROUND_THE_SEARCH = 4 + 3 * sandbox::MAX_CONDITIONS + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t listed = sandbox::allow_list(c.kind).size();
        const std::size_t search = std::bit_width(listed) + sandbox::filter_building::RUN_LENGTH;
        const auto [native, others] = check_against_list(filter_for(c.run, c.kind), c.run, c.kind);
        EXPECT_LE(native.longest, AROUND_THE_SEARCH + search);
        EXPECT_LE(native.average, static_cast<double>(4 + search + 1));
        EXPECT_LE(others.longest, 4u);  // each is killed once the architecture is tested
        std::cout << "[ paths    ] " << c.what << ", " << sandbox::allow_list_code(c.kind).size()
                  << " instructions; call numbers 0 to " << CALL_NUMBERS - 1 << ": "
                  << native.longest << " instructions at the most, " << native.average
                  << " on average; other architectures " << others.longest << ", " << others.average
                  << '\n';
    }
}

// The filter that the kernel holds for a child in the sandbox, given `save` and `second_save`
// (-1 for none), or for a run that opens further saves, given `save` as its list of paths, as a
// debugger reads it back (which takes CAP_SYS_ADMIN); empty if it cannot be read. `child` is set
// to the child's process id.
std::vector<sock_filter> installed_filter(int save, int second_save, pid_t& child,
                                          sandbox::Run kind = sandbox::Run::SavesOpened) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) end_child(NOT_CONFINED);
        const sandbox::Entry entry =
            kind == sandbox::Run::SavesOpened
                ? sandbox::enter_sandbox(save, second_save)
                : sandbox::enter_sandbox_for_further_saves({save, SAVE_OPEN_FLAGS});
        if (entry.outcome != sandbox::Outcome::Confined) {
            end_child(NOT_CONFINED);
        }
        syscall(SYS_tgkill, getpid(), gettid(), SIGSTOP);  // for the parent to read the filter
        end_child(0);
    }
    child = pid;
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<sock_filter> code;
    if (WIFSTOPPED(status)) {
        const long length = ptrace(PTRACE_SECCOMP_GET_FILTER, pid, 0, nullptr);
        if (length > 0) {
            code.resize(static_cast<std::size_t>(length));
            if (ptrace(PTRACE_SECCOMP_GET_FILTER, pid, 0, code.data()) != length) code.clear();
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return code;
}

bool same_code(const std::vector<sock_filter>& a, const std::vector<sock_filter>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto x, auto y) {
               return x.code == y.code && x.jt == y.jt && x.jf == y.jf && x.k == y.k;
           });
}

// The filter in the kernel is the one built from the list, with the child's own descriptors and
// process id written in, and it decides every call as the list does.
TEST_F(SandboxTest, TheKernelHoldsTheFilterBuiltFromTheList) {
    const int first = open(save.path().c_str(), O_RDONLY | O_CLOEXEC);
    const int second = open(save.path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    struct Case {
        const char* what;
        sandbox::Run kind;
        int second_save;
    };
    // A run that opens further saves is given the first save's descriptor as its list of paths.
    const Case cases[] = {
        {"one save file", sandbox::Run::SavesOpened, -1},
        {"two save files", sandbox::Run::SavesOpened, second},
        {"further saves", sandbox::Run::FurtherSaves, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t child = 0;
        const std::vector<sock_filter> code = installed_filter(first, c.second_save, child, c.kind);
        if (code.empty()) {
            close(first);
            close(second);
            GTEST_SKIP() << "this kernel does not let the test read a filter back (PTRACE_SECCOMP_"
                            "GET_FILTER needs CAP_SYS_ADMIN and CONFIG_CHECKPOINT_RESTORE)";
        }
        const auto own = static_cast<std::uint32_t>(first);
        const sandbox::RunValues run =
            c.kind == sandbox::Run::SavesOpened
                ? sandbox::RunValues{own,
                                     static_cast<std::uint32_t>(c.second_save < 0 ? first : second),
                                     static_cast<std::uint32_t>(child)}
                : sandbox::RunValues{0, 0, static_cast<std::uint32_t>(child), own,
                                     FURTHER_SAVES_FLAGS};
        EXPECT_TRUE(same_code(code, filter_for(run, c.kind)));
        check_against_list(code, run, c.kind);
    }
    close(first);
    close(second);
}

#if defined(__aarch64__)
// A 64-bit ARM kernel may run 32-bit ARM programs too (where the processor has AArch32 at EL0),
// whose calls go by other numbers: 172, prctl there, is getpid here. A 64-bit program cannot make
// those calls, so the filter the sandbox installs is read back and handed to a 32-bit program,
// tests/sandbox/aarch32_probe.cpp, which makes every one of its calls under it and ends with 0 if
// every one was killed (and each ran without it).
TEST_F(SandboxTest, OfEveryAArch32CallNumberNoneGetsThrough) {
    const char* probe = std::getenv("GRIMSPIRE_AARCH32_PROBE");
    if (probe == nullptr) {
        GTEST_SKIP() << "GRIMSPIRE_AARCH32_PROBE names no 32-bit ARM build of "
                        "tests/sandbox/aarch32_probe.cpp (tests/arm64/run_in_kernel.sh builds one)";
    }
    // Both filters: a run's whose saves are open and a run's that opens further saves.
    for (const sandbox::Run kind : {sandbox::Run::SavesOpened, sandbox::Run::FurtherSaves}) {
        SCOPED_TRACE(kind == sandbox::Run::SavesOpened ? "saves opened" : "further saves");
        const int save_descriptor = open(save.path().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(save_descriptor, 0);
        pid_t child = 0;
        const std::vector<sock_filter> code = installed_filter(save_descriptor, -1, child, kind);
        close(save_descriptor);
        if (code.empty()) {
            GTEST_SKIP() << "this kernel does not let the test read a filter back (PTRACE_SECCOMP_"
                            "GET_FILTER needs CAP_SYS_ADMIN and CONFIG_CHECKPOINT_RESTORE)";
        }
        const std::string filter_path =
            ::testing::TempDir() + "/grimspire-filter-" + std::to_string(getpid());
        {
            std::ofstream file(filter_path, std::ios::binary);
            file.write(reinterpret_cast<const char*>(code.data()),
                       static_cast<std::streamsize>(code.size() * sizeof(sock_filter)));
            ASSERT_TRUE(file.good());
        }
        const pid_t pid = fork();
        if (pid == 0) {
            execl(probe, probe, filter_path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        std::remove(filter_path.c_str());
        EXPECT_EQ(ending(status), 0) << probe << " (1: a call got through; 127: it did not start)";
    }
}
#endif

#else

TEST(SandboxTest, OnAnotherMachineTheProgramRunsUnconfined) {
    EXPECT_EQ(sandbox::enter_sandbox(3).outcome, sandbox::Outcome::Unsupported);
}

#endif

// A kernel older than the call that closes a range of descriptors, as an outer filter makes it
// look: the call fails as it fails there, and with `without_proc` so does any open, /proc/self/fd
// too.
void look_like_an_older_kernel(bool without_proc) {
    const auto no_open = static_cast<std::uint32_t>(without_proc ? SYS_openat : -1);
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close_range, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, no_open, 2, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        end_child(3);
    }
}

// In a child whose descriptors 3 to 9 and one just below its limit are open: after the closing,
// none of them is but those kept (the save files), and standard input, output and error still are.
TEST(InheritedDescriptorsTest, EveryOneAboveStandardErrorIsClosedButTheSaves) {
    constexpr int LIMIT = 256;
    struct Case {
        const char* what;
        bool older_kernel;
        bool without_proc;
    };
    const Case cases[] = {
        {"a kernel that closes a range in one call", false, false},
        {"an older kernel: /proc/self/fd lists them", true, false},
        {"an older kernel without /proc: each is tried up to the limit", true, true},
    };
    // None kept; two apart, given out of order; the first above standard error and the last.
    const std::vector<std::vector<int>> kept_sets = {{}, {8, 5}, {3, LIMIT - 1}};
    for (const Case& c : cases) {
        for (const std::vector<int>& kept : kept_sets) {
            SCOPED_TRACE(std::string(c.what) + ", keeping " + std::to_string(kept.size()));
            const pid_t pid = fork();
            if (pid == 0) {
                const rlimit limit{LIMIT, LIMIT};
                const int null = open("/dev/null", O_RDWR);
                if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || null < 0) end_child(2);
                std::vector<int> inherited = {3, 4, 5, 6, 7, 8, 9, LIMIT - 1};
                for (const int target : inherited) {
                    if (target != null && dup2(null, target) != target) end_child(2);
                }
                if (c.older_kernel) look_like_an_older_kernel(c.without_proc);
                sandbox::close_inherited_descriptors(kept);
                for (const int standard : {0, 1, 2}) {
                    if (fcntl(standard, F_GETFD) < 0) end_child(1);
                }
                for (const int target : inherited) {
                    const bool is_kept = std::find(kept.begin(), kept.end(), target) != kept.end();
                    const bool open_now = fcntl(target, F_GETFD) >= 0;
                    if (open_now != is_kept || (!open_now && errno != EBADF)) end_child(1);
                }
                end_child(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_EQ(ending(status), 0);
        }
    }
}

}  // namespace
}  // namespace grimspire::testing
