// The allow-list: every system call the program makes once it is confined, that is from just
// before the save file's first byte is read until the process ends. A call not here ends the
// process by SIGSYS. Each entry names the runs that make it: those whose saves are open before
// the sandbox is entered, and those that open further saves once inside, whose filter is built
// apart so that the first stays as short as its runs need. The filter finds a call by its number,
// whatever the order here; each entry lengthens the filter, and the kernel takes longer to install
// a longer one (bench/run.py measures the start-up), so nothing is here that a run does not make.
// The numbers are this machine's, from the C library's headers; where a machine names a call
// otherwise, its entry says so.
#include "sandbox/sandbox.hpp"

#if GRIMSPIRE_SANDBOX_KNOWS_MACHINE
#include <linux/audit.h>
#include <sys/mman.h>
#include <sys/syscall.h>

#include <array>
#include <cstddef>
#include <iterator>
#include <span>

#include "allowed_calls.hpp"
#include "filter.hpp"

namespace grimspire::sandbox {
namespace {

#if defined(__x86_64__)
constexpr std::uint32_t ARCHITECTURE = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t ARCHITECTURE = AUDIT_ARCH_AARCH64;
#endif

constexpr const char* WAITS =
    "waits until a non-blocking standard input has an answer or a non-blocking standard output "
    "has room; it only waits";

constexpr std::uint8_t SAVES_OPENED = only(Run::SavesOpened);
constexpr std::uint8_t FURTHER_SAVES = only(Run::FurtherSaves);
constexpr std::uint8_t WATCH = only(Run::Watch);
// A watch opens, looks at, reads and closes each new version of its save as a list does a save.
constexpr std::uint8_t OPENS_SAVES = FURTHER_SAVES | WATCH;

constexpr AllowedCall ALLOWED_CALLS[] = {
    {SYS_read, "read", argument_is(0, Value::StandardInput),
     "the user's answers; no other descriptor, such as one the program inherited, is read",
     SAVES_OPENED},
    {SYS_read, "read", argument_is_one_of(0, Value::StandardInput, Value::PathList),
     "a list of saves or a chain reads the list of their paths, which may be standard input; no "
     "other descriptor, such as a save file, is read by the plain call",
     FURTHER_SAVES},
    {SYS_read, "read", argument_is(0, Value::PathList),
     "a watch reads the events of its folder's watch (inotify), whose descriptor takes the list's "
     "place; no other descriptor, such as a save file, is read by the plain call",
     WATCH},
    {SYS_clock_gettime, "clock_gettime",
     argument_is_one_of(0, Value::MonotonicClock, Value::RealtimeClock),
     "a watch times the quiet after a write to its save (the monotonic clock) and stamps each "
     "change with the time (the real-time clock), where the clock is not read without a call "
     "(under valgrind or an emulator); only those two clocks",
     WATCH},
#if defined(__x86_64__)
    {SYS_ppoll, "ppoll", any_arguments(),
     "a watch sleeps until its folder's watch has events, the quiet after a write ends or a stop "
     "signal arrives, which only the wait lets in; it only waits",
     WATCH},
#endif
    {SYS_rt_sigreturn, "rt_sigreturn", any_arguments(),
     "a watch returns from the handler that notes SIGINT or SIGTERM, which end it with status 0",
     WATCH},
    {SYS_preadv, "preadv", argument_is_one_of(0, Value::SaveFile, Value::SecondSaveFile),
     "the save file's slots, or those of the two save files a comparison reads, each in one read "
     "at their place, which positions nothing",
     SAVES_OPENED},
    {SYS_preadv, "preadv", argument_is_own_descriptor(0),
     "a list of saves or a chain reads each save's slots, from a descriptor it opened itself",
     OPENS_SAVES},
    {SYS_fcntl,
     "fcntl",
     {argument_is_one_of(0, Value::SaveFile, Value::SecondSaveFile),
      argument_is(1, Value::SetFileFlags)},
     "clears O_NONBLOCK on a save file whose read said it would wait, as a file system in user "
     "space may; only F_SETFL, only on the save files",
     SAVES_OPENED},
    {SYS_newfstatat, "newfstatat", argument_is_own_descriptor(0),
     "a list of saves or a chain looks at what each path names before opening it (stat, with "
     "AT_FDCWD) and checks that the descriptor it opened is that file (fstat, with the "
     "descriptor and AT_EMPTY_PATH); it only reads the file's status",
     OPENS_SAVES},
    {SYS_openat,
     "openat",
     {argument_is_own_descriptor(0), argument_is(2, Value::SaveOpenFlags)},
     "a list of saves or a chain opens each save with exactly the flags every save is opened "
     "with, for reading only; which paths may be opened is for Landlock to judge, which lets "
     "nothing be opened for writing",
     OPENS_SAVES},
    {SYS_fcntl,
     "fcntl",
     {argument_is_own_descriptor(0), argument_is(1, Value::SetFileFlags)},
     "a list of saves or a chain clears O_NONBLOCK on a save it opened whose read said it would "
     "wait, as a file system in user space may; only F_SETFL, only on the run's own descriptors",
     OPENS_SAVES},
    {SYS_clock_gettime, "clock_gettime", argument_is(0, Value::MonotonicClock),
     "the rate the progress line of a list of saves shows, where the clock is not read without "
     "a call (under valgrind or an emulator); only the monotonic clock",
     FURTHER_SAVES},
    {SYS_write, "write", argument_is_one_of(0, Value::StandardOutput, Value::StandardError),
     "the screens and the JSON dump, and the messages on standard error; nothing else is written"},
    {SYS_ioctl,
     "ioctl",
     {argument_is(0, Value::StandardOutput), argument_is(1, Value::WindowSizeRequest)},
     "the menus ask the width of the terminal they are shown in before each screen, and --diff "
     "before its text, to lay them out for it; only that request, which only reads the size, and "
     "only of standard output"},
    {SYS_brk, "brk", any_arguments(), "malloc grows and shrinks its heap"},
    {SYS_mmap,
     "mmap",
     {argument_lacks(2, PROT_EXEC),
      argument_masked_is(3, MAP_TYPE | MAP_ANONYMOUS, MAP_PRIVATE | MAP_ANONYMOUS)},
     "malloc's large blocks, and the C library's buffer for its last message: only private "
     "(MAP_PRIVATE, not MAP_SHARED or MAP_SHARED_VALIDATE) anonymous memory, whose descriptor "
     "argument the kernel ignores, so that no inherited descriptor is read or written through a "
     "mapping; never executable, so that no code can be brought in"},
    {SYS_munmap, "munmap", any_arguments(), "free gives malloc's large blocks back"},
#if defined(__x86_64__)
    {SYS_poll, "poll", any_arguments(), WAITS},
#else
    // 64-bit ARM has no poll: the C library's poll makes ppoll, and the kernel resumes an
    // interrupted ppoll by making it again, not by restart_syscall.
    {SYS_ppoll, "ppoll", any_arguments(), WAITS},
#endif
    {SYS_close, "close", argument_is_one_of(0, Value::SaveFile, Value::SecondSaveFile),
     "the save files, as the session ends", SAVES_OPENED},
    {SYS_close, "close", argument_is_own_descriptor(0),
     "a list of saves or a chain closes each save once it is read, and the list at its end",
     OPENS_SAVES},
    {SYS_exit_group, "exit_group", any_arguments(),
     "the end of every run that is not killed: Exit, the end of input, a load or write failure"},
    {SYS_futex, "futex", argument_is(1, Value::FutexWakePrivate),
     "a once-only initialisation (pthread_once, which the first exception makes in a dynamically "
     "linked build) wakes any thread that waits for it; only the wake, only in this process"},
    {SYS_rt_sigprocmask, "rt_sigprocmask", any_arguments(),
     "abort() unblocks SIGABRT, so that a failed exit (std::terminate, a failed check of the C "
     "library) ends by SIGABRT as it does unconfined"},
    {SYS_getpid, "getpid", any_arguments(), "abort() names the process it signals"},
    {SYS_gettid, "gettid", any_arguments(), "abort() names the thread it signals"},
    {SYS_tgkill, "tgkill", argument_is(0, Value::ThisProcess),
     "abort() sends SIGABRT to the program itself; no other process can be signalled"},
    {SYS_writev, "writev", argument_is(0, Value::StandardError),
     "the C library's last message before it aborts, such as \"stack smashing detected\""},
#if defined(__x86_64__)
    {SYS_restart_syscall, "restart_syscall", any_arguments(),
     "the kernel resumes a wait in poll that a stop and continue (Ctrl-Z and fg, SIGSTOP and "
     "SIGCONT) or a tracer's attaching interrupted; it resumes only a call that was already let "
     "through, and with nothing to resume it fails"},
#endif
};

// The entries of ALLOWED_CALLS that one run makes, in their order.
struct RunList {
    std::array<AllowedCall, std::size(ALLOWED_CALLS)> calls{};
    std::size_t count = 0;

    constexpr std::span<const AllowedCall> entries() const { return {calls.data(), count}; }
};

constexpr RunList list_of(Run run) {
    RunList list;
    for (const AllowedCall& call : ALLOWED_CALLS) {
        if ((call.runs & only(run)) != 0) {
            list.calls[list.count++] = call;
        }
    }
    return list;
}

constexpr RunList SAVES_OPENED_LIST = list_of(Run::SavesOpened);
constexpr RunList FURTHER_SAVES_LIST = list_of(Run::FurtherSaves);
constexpr RunList WATCH_LIST = list_of(Run::Watch);
constexpr Filter SAVES_OPENED_FILTER = build_filter(SAVES_OPENED_LIST.entries(), ARCHITECTURE);
constexpr Filter FURTHER_SAVES_FILTER = build_filter(FURTHER_SAVES_LIST.entries(), ARCHITECTURE);
static_assert(SAVES_OPENED_FILTER.length > 0, "the allow-list is too long for a filter");
constexpr Filter WATCH_FILTER = build_filter(WATCH_LIST.entries(), ARCHITECTURE);
static_assert(FURTHER_SAVES_FILTER.length > 0,
              "the allow-list of further saves is too long for a filter");
static_assert(WATCH_FILTER.length > 0, "the allow-list of a watch is too long for a filter");

constexpr const Filter& filter_of(Run run) {
    return run == Run::SavesOpened    ? SAVES_OPENED_FILTER
           : run == Run::FurtherSaves ? FURTHER_SAVES_FILTER
                                      : WATCH_FILTER;
}

}  // namespace

std::span<const AllowedCall> allow_list(Run run) {
    return run == Run::SavesOpened    ? SAVES_OPENED_LIST.entries()
           : run == Run::FurtherSaves ? FURTHER_SAVES_LIST.entries()
                                      : WATCH_LIST.entries();
}
std::span<const sock_filter> allow_list_code(Run run) {
    return {filter_of(run).code.data(), filter_of(run).length};
}
std::span<const Patch> allow_list_patches(Run run) {
    return {filter_of(run).patches.data(), filter_of(run).patch_count};
}

}  // namespace grimspire::sandbox
#endif
