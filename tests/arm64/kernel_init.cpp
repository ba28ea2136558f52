// The first process of the 64-bit ARM kernel that tests/arm64/run_in_kernel.sh boots: it runs the
// static program on the demo save, compares what it shows with the golden copies, runs the test
// program, writes what each did to the console and powers the machine off. Its last line says
// whether all passed. Built static for 64-bit ARM by that script, not by CMake.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Where the script puts what is tested, in the initramfs.
constexpr const char* PROGRAM = "/grimspire/grimspire-inspect";
constexpr const char* DEMO_SAVE = "/grimspire/demo.sav";
constexpr const char* TESTS = "/grimspire/grimspire_tests";
constexpr const char* AARCH32_PROBE = "/grimspire/aarch32_probe";
constexpr const char* GOLDEN_INPUT = "/grimspire/every_page_of_file_1.input";
constexpr const char* GOLDEN_TRANSCRIPT = "/grimspire/every_page_of_file_1.expected";
constexpr const char* GOLDEN_JSON = "/grimspire/demo_save.json";

std::string file_text(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Runs `arguments` with standard input from `input` and standard output to `output`, standard
// error to the console; its exit status, or 128 + the signal that ended it.
int run(const std::vector<const char*>& arguments, const char* input, const char* output) {
    std::vector<char*> argv;
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    std::string probe = std::string("GRIMSPIRE_AARCH32_PROBE=") + AARCH32_PROBE;
    char* environment[] = {probe.data(), nullptr};
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(input, O_RDONLY);
        const int out = output == nullptr ? 1 : open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
        execve(argv[0], argv.data(), environment);
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One run of the program whose standard output must be `expected`'s bytes.
bool shows_the_golden_copy(const char* what, const std::vector<const char*>& arguments,
                           const char* input, const char* expected) {
    const auto start = Clock::now();
    const char* output = "/tmp/output";
    const int status = run(arguments, input, output);
    const bool same = file_text(output) == file_text(expected);
    std::printf("[ session  ] %s: status %d, %s %s (%.1f s)\n", what, status,
                same ? "the same bytes as" : "NOT the same bytes as", expected,
                seconds_since(start));
    return status == 0 && same;
}

void power_off() {
    std::fflush(stdout);
    sync();
    reboot(RB_POWER_OFF);
}

}  // namespace

int main() {
    // The kernel found no console to give the first process: it opens one itself once /dev is.
    for (const char* folder : {"/dev", "/proc", "/tmp"}) mkdir(folder, 0755);
    mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr);
    const int console = open("/dev/console", O_RDWR);
    if (console >= 0) {
        for (int standard = 0; standard <= 2; ++standard) dup2(console, standard);
    }
    // /tmp stays a folder of the initramfs, which is writable already: a file system mounted
    // there would hide the source tree's copies when the checkout is under /tmp.
    if (mount("proc", "/proc", "proc", 0, nullptr) != 0) {
        std::printf("[ kernel   ] cannot mount /proc: %s\n", std::strerror(errno));
        power_off();
    }
    // The pseudo-terminals the terminal's width is tested in.
    mkdir("/dev/pts", 0755);
    mount("devpts", "/dev/pts", "devpts", 0, "ptmxmode=0666");
    // What udev would add to /dev, and the tests name.
    symlink("/proc/self/fd", "/dev/fd");
    symlink("/proc/self/fd/0", "/dev/stdin");
    symlink("/proc/self/fd/1", "/dev/stdout");
    symlink("/proc/self/fd/2", "/dev/stderr");
    utsname system{};
    uname(&system);
    std::printf("[ kernel   ] %s %s %s\n", system.sysname, system.release, system.machine);

    bool passed = true;
    passed &= shows_the_golden_copy("every page of the demo's file 1", {PROGRAM, DEMO_SAVE},
                                    GOLDEN_INPUT, GOLDEN_TRANSCRIPT);
    passed &= shows_the_golden_copy("the JSON dump of the demo save",
                                    {PROGRAM, "--json", DEMO_SAVE}, "/dev/null", GOLDEN_JSON);
    const auto start = Clock::now();
    const int tests = run({TESTS, "--gtest_color=no"}, "/dev/null", nullptr);
    std::printf("[ tests    ] %s: status %d (%.1f s)\n", TESTS, tests, seconds_since(start));
    passed &= tests == 0;

    std::printf("[ kernel   ] %s\n", passed ? "ALL PASSED" : "FAILED");
    power_off();
}
