// A 32-bit ARM program that tests/sandbox/sandbox_test.cpp runs on a 64-bit ARM kernel, with the
// filter the sandbox installs there in the file its argument names. It makes every 32-bit call
// number, each in a child of its own: once without that filter, where the call must run, and once
// under it, where the call must end the child by SIGSYS. It ends with 0 when every one did so.
// Built for 32-bit ARM by tests/arm64/run_in_kernel.sh, not by CMake: it is no part of the program.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Installed first in both children: every call but the two the child itself makes fails with
// ENOSYS instead of running, so that any number can be tried; a call the sandbox's filter kills
// still ends the child, as the kill outranks the error.
bool only_pretend_to_run_calls() {
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_prctl, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

enum class Ending { Ran, Killed, Other };

// Makes call `number`, every argument 0, in a child under `sandbox` (none: nullptr). Whether the
// call returned is marked in memory shared with the child, so that a call the filter let through
// shows even if the child's next call is killed.
Ending try_call(long number, const sock_fprog* sandbox, volatile int* returned) {
    *returned = 0;
    const pid_t pid = fork();
    if (pid == 0) {
        if (!only_pretend_to_run_calls() ||
            (sandbox != nullptr && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, sandbox) != 0)) {
            syscall(SYS_exit_group, 100);
        }
        static_cast<void>(syscall(number, 0, 0, 0, 0, 0, 0));
        *returned = 1;
        syscall(SYS_exit_group, 0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return Ending::Other;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS && *returned == 0) return Ending::Killed;
    // Number SYS_exit_group itself ends the child before it can mark anything.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Ending::Ran;
    return Ending::Other;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "aarch32_probe: usage: aarch32_probe FILTER-FILE\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<sock_filter> code(bytes.size() / sizeof(sock_filter));
    if (code.empty() || bytes.size() % sizeof(sock_filter) != 0) {
        std::fprintf(stderr, "aarch32_probe: %s: no filter in it\n", argv[1]);
        return 2;
    }
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char* at = bytes.data() + i * sizeof(sock_filter);
        std::copy(at, at + sizeof(sock_filter), reinterpret_cast<char*>(&code[i]));
    }
    const sock_fprog sandbox{static_cast<unsigned short>(code.size()), code.data()};
    void* shared =
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("aarch32_probe: mmap");
        return 2;
    }
    auto* returned = static_cast<volatile int*>(shared);

    // Every number the kernel has for 32-bit ARM and more, ARM's own calls (cacheflush, set_tls
    // and the like) and those far beyond any call.
    std::vector<long> numbers;
    for (long number = 0; number < 0x200; ++number) numbers.push_back(number);
    for (long number = 0xF0000; number < 0xF0008; ++number) numbers.push_back(number);
    numbers.push_back(0x7FFFFFFF);
    numbers.push_back(-1);

    std::size_t ran = 0;
    std::size_t killed = 0;
    for (const long number : numbers) {
        const Ending unconfined = try_call(number, nullptr, returned);
        const Ending confined = try_call(number, &sandbox, returned);
        ran += unconfined == Ending::Ran ? 1 : 0;
        killed += confined == Ending::Killed ? 1 : 0;
        if (unconfined != Ending::Ran) {
            std::printf("aarch32_probe: call %ld did not run without the filter\n", number);
        }
        if (confined != Ending::Killed) {
            std::printf("aarch32_probe: call %ld was not killed under the filter\n", number);
        }
    }
    std::printf(
        "[ probed   ] %zu AArch32 call numbers: %zu ran without the filter, %zu killed by "
        "SIGSYS under it\n",
        numbers.size(), ran, killed);
    std::fflush(stdout);
    return ran == numbers.size() && killed == numbers.size() ? 0 : 1;
}
