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
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/temp_save_file.hpp"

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

// The sanitizers' runtime replaces malloc and does more on abort, with calls the program itself
// does not make; those cases are for the plain runtime.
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

// Runs `action` in a child whose standard descriptors are /dev/null, after `prepare` and, when
// `confined`, inside the sandbox, given `save_files` of them (1 or 2); the child then exits
// with 0.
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
        if (confined && sandbox::enter_sandbox(save, save_files == 2 ? second_save : -1).outcome !=
                            sandbox::Outcome::Confined) {
            end_child(NOT_CONFINED);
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

void read_a_save_file(int descriptor) {
    char first[16], second[8];
    iovec pieces[] = {{first, sizeof first}, {second, sizeof second}};
    if (lseek(descriptor, 16, SEEK_SET) != 16 || readv(descriptor, pieces, 2) != 24) end_child(1);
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
    if (readv(-1, &piece, 1) != -1 || errno != EBADF) end_child(1);
}
void read_the_save_file_by_the_plain_call(const Descriptors& d) {
    char bytes[16];
    if (read(d.save, bytes, sizeof bytes) != 16) end_child(1);
}
void read_standard_input_in_pieces(const Descriptors&) {
    char byte;
    iovec piece = {&byte, 1};
    if (readv(0, &piece, 1) != 0) end_child(1);
}
void read_standard_input(const Descriptors&) {
    char byte;
    if (read(0, &byte, 1) != 0) end_child(1);
}
void write_standard_output_and_error(const Descriptors&) {
    if (write(1, "x", 1) != 1 || write(2, "x", 1) != 1) end_child(1);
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
        {"write to the save file", write_to_the_save_file, 0, KILLED_BY_SIGSYS},
        {"seek standard input", seek_standard_input, 0, KILLED_BY_SIGSYS},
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

// A comparison gives the sandbox two save files: both are read, positioned and closed, and still
// nothing else is.
TEST_F(SandboxTest, GivenTwoSaveFilesBothAreReadAndNothingElse) {
    struct Case {
        const char* what;
        Action action;
        int confined;
    };
    const Case cases[] = {
        {"read, position and close both", read_both_save_files_and_close_them, 0},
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
    std::vector<long> through;
    std::size_t killed = 0;
    for (const long number : numbers) {
        probed_number = number;
        const int end =
            run_child(save.path(), true, make_the_probed_call, only_pretend_to_run_calls);
        if (end == 0) {
            through.push_back(number);
        } else {
            EXPECT_EQ(end, KILLED_BY_SIGSYS) << "call number " << number;
            killed += end == KILLED_BY_SIGSYS ? 1 : 0;
        }
    }
    EXPECT_EQ(through, getting_through);
    std::cout << "[ probed   ] " << numbers.size() << " call numbers: " << killed
              << " killed by SIGSYS, " << through.size() << " through:";
    for (const long number : through) std::cout << ' ' << number;
    std::cout << '\n';
}

#if defined(__aarch64__)
// The filter that the kernel holds for a child in the sandbox, as a debugger reads it back (which
// takes CAP_SYS_ADMIN); empty if it cannot be read.
std::vector<sock_filter> installed_filter(const std::string& save_path) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int save = open(save_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (save < 0 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 ||
            sandbox::enter_sandbox(save).outcome != sandbox::Outcome::Confined) {
            end_child(NOT_CONFINED);
        }
        syscall(SYS_tgkill, getpid(), gettid(), SIGSTOP);  // for the parent to read the filter
        end_child(0);
    }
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
    const std::vector<sock_filter> code = installed_filter(save.path());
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
