// The wall around the reading of a save file. Once the file is open, and before its first byte is
// read, the program gives up every system call that reading it, showing it and exiting do not need
// (a seccomp filter), and, on Linux before that, every right to the file system and the network it
// does not need (Landlock): a crafted save file that took control of the program could still open
// nothing, write nowhere but to standard output and error, map no code and no file, and start
// nothing. Before that, once its save files are open, the program closes whatever descriptors it
// inherited.
#pragma once

#include <cstddef>
#include <span>

// The machines whose call numbers the allow-list knows: Linux on 64-bit x86 and on 64-bit ARM. On
// any other the sandbox compiles away, and the program runs unconfined.
#if defined(__linux__) && !defined(__ILP32__) && (defined(__x86_64__) || defined(__aarch64__))
#define GRIMSPIRE_SANDBOX_KNOWS_MACHINE 1
#else
#define GRIMSPIRE_SANDBOX_KNOWS_MACHINE 0
#endif

namespace grimspire::sandbox {

enum class Outcome {
    Confined,     // from now on a call outside the allow-list ends the process by SIGSYS
    Unsupported,  // no seccomp filters here (another kernel or machine): the run goes on unconfined
    Refused,      // the kernel has them but would not take this one; `error_number` says why
};

struct Entry {
    Outcome outcome;
    int error_number = 0;
};

// Confines the process for the rest of its life to reading, seeking and closing `save_descriptor`
// (and `second_save_descriptor`, where a comparison reads two save files; -1 for none), reading
// standard input, writing standard output and error, waiting for them (and resuming a wait that a
// stop or a tracer interrupted), growing and shrinking private anonymous memory that is never
// executable, and exiting, normally or by abort(). For a process with one thread only: the filter
// binds the calling thread.
Entry enter_sandbox(int save_descriptor, int second_save_descriptor = -1);

// What a run that opens further saves after it is confined (a list of saves, a chain of
// comparisons) keeps of its reach: it may open files, for reading only, with exactly the flags the
// save folder opens a save with, and look at them, read, position and close the descriptors it
// opened itself, and read the list of paths it was given.
struct FurtherSaves {
    int list_descriptor = -1;  // the list of paths being read, -1 for none (or standard input)
    int open_flags = 0;        // the exact flags of open(2) each save is opened with
};

// Confines the process as enter_sandbox does, but for a run that opens further saves: on Linux
// first with Landlock, which then lets the process open files for reading only (and, where the
// kernel's Landlock has them, refuses TCP binds and connections, signals to other processes and
// abstract sockets), and then with a seccomp filter that adds to enter_sandbox's list the calls
// each further save needs. Every descriptor above standard error must be the run's own
// (close_inherited_descriptors keeping the list's). For a process with one thread only.
Entry enter_sandbox_for_further_saves(const FurtherSaves& further);

// What a watch (--watch) keeps of its reach: it may open files for reading only beneath the
// watched folder, with exactly the flags the save folder opens a save with, do with them what a
// run that opens further saves does, and read its folder watch's events and wait for them.
struct WatchedFolder {
    const char* folder = nullptr;  // the folder's path, resolved
    int watch_descriptor = -1;     // the folder watch's (inotify)
    int open_flags = 0;            // the exact flags of open(2) each version is opened with
};

// Confines the process as enter_sandbox_for_further_saves does, but for a watch: Landlock lets it
// open files for reading only beneath `watched.folder`, and the filter adds the calls of the wait
// (reading the watch's descriptor, the wait itself, the clocks and the return from the handler of
// the stop signals). For a process with one thread only.
Entry enter_sandbox_for_watch(const WatchedFolder& watched);

// The Landlock ABI the running kernel offers: 0 where it has none, or has it disabled, or where
// this is not Linux.
int landlock_abi();

// Whether the kernel takes seccomp filters of this program: false where it has none, or on a
// machine whose call numbers the allow-list does not know.
bool seccomp_filters_available();

// The most descriptors close_inherited_descriptors keeps: the two saves of a comparison.
inline constexpr std::size_t MAX_KEPT_DESCRIPTORS = 2;

// Closes every descriptor above standard error but those in `kept` (the save files the program
// opened, at most MAX_KEPT_DESCRIPTORS of them): those the process inherited, which the filter
// could not tell from the program's own (a parent's files, sockets or pipes), are then out of
// reach, confined or not. The real program opens its saves first, so that a path such as
// /dev/fd/N names what the parent handed down. Where the kernel has no call that closes a range
// (before Linux 5.9) the descriptors are found in /proc/self/fd, or without /proc tried one by
// one up to the limit on open descriptors.
void close_inherited_descriptors(std::span<const int> kept = {});

}  // namespace grimspire::sandbox
