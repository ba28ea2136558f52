// The folder watch through inotify; watch_windows.cpp is the form for systems without one.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "watch/watch.hpp"

namespace grimspire::watch {
namespace {

// Set by the handler, read by the waits; nothing else is done in the handler.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void note_stop_signal(int) {
    stop_signal = 1;
}

// Every way the folder can stop holding the save for good: removed, moved elsewhere, its file
// system unmounted, or the watch dropped by the kernel.
constexpr std::uint32_t FOLDER_GONE = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
// The save is there whole: closed by a program that wrote it, or moved into its name.
constexpr std::uint32_t SAVE_WRITTEN = IN_CLOSE_WRITE | IN_MOVED_TO;

sigset_t stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// Blocks the stop signals from its making to its end; `unblocked` is the mask from before, which
// the wait sleeps with.
class StopSignalsBlocked {
  public:
    StopSignalsBlocked() {
        const sigset_t signals = stop_signals();
        sigprocmask(SIG_BLOCK, &signals, &unblocked);
    }
    ~StopSignalsBlocked() { sigprocmask(SIG_SETMASK, &unblocked, nullptr); }
    StopSignalsBlocked(const StopSignalsBlocked&) = delete;
    StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

    sigset_t unblocked{};
};

timespec as_timespec(std::chrono::steady_clock::duration duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(duration - seconds);
    return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

}  // namespace

Resolution resolve_save_path(const char* path) {
    // realpath allocates what the path needs, which may be longer than PATH_MAX on some systems.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path, nullptr), &std::free);
    if (!resolved) {
        return {std::nullopt, errno};
    }
    WatchedSave save;
    save.path = resolved.get();
    const std::size_t slash = save.path.rfind('/');
    save.folder = slash == 0 ? std::string("/") : save.path.substr(0, slash);
    save.name = save.path.substr(slash + 1);
    return {std::move(save), 0};
}

void leave_working_folder() {
    // The root is always there; a failure leaves the folder where it was, which only delays the
    // end of a watch whose folder is removed.
    if (chdir("/") != 0) {
        return;
    }
}

FolderWatch::FolderWatch(const WatchedSave& save, std::chrono::milliseconds quiet_after_modify)
    : name_(save.name), quiet_after_modify_(quiet_after_modify) {
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0) {
        error_number_ = errno;
        return;
    }
    // IN_ONLYDIR: a folder replaced by something else between the resolution and here is no
    // folder to watch.
    if (inotify_add_watch(descriptor_, save.folder.c_str(),
                          SAVE_WRITTEN | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) <
        0) {
        error_number_ = errno;
        close(descriptor_);
        descriptor_ = -1;
    }
}

FolderWatch::~FolderWatch() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

// The stop signals are blocked but while the wait sleeps, which ppoll unblocks them for: one that
// arrives just before it sleeps still ends it, and one that arrives while the comparison is
// written is seen by the next wait. The quiet time after a modification runs from the last
// modification of the save; what happens to other files in the folder does not restart it.
Event FolderWatch::wait() {
    if (descriptor_ < 0) {
        return Event::Failed;
    }
    const StopSignalsBlocked blocked;
    std::optional<std::chrono::steady_clock::time_point> quiet_from;
    // Aligned for the events the kernel writes into it, with room for the longest name.
    alignas(inotify_event) std::array<char, 16 * (sizeof(inotify_event) + NAME_MAX + 1)> buffer;
    for (;;) {
        if (stop_signal != 0) {
            return Event::Interrupted;
        }
        timespec timeout{};
        if (quiet_from) {
            const auto left = *quiet_from + quiet_after_modify_ - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                return Event::Written;
            }
            timeout = as_timespec(left);
        }
        pollfd ready{descriptor_, POLLIN, 0};
        if (ppoll(&ready, 1, quiet_from ? &timeout : nullptr, &blocked.unblocked) < 0 &&
            errno != EINTR) {
            error_number_ = errno;
            return Event::Failed;
        }
        const ssize_t length = read(descriptor_, buffer.data(), buffer.size());
        if (length < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                continue;
            }
            error_number_ = errno;
            return Event::Failed;
        }
        bool written = false;
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(length);) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* name = buffer.data() + at + sizeof event;
            at += sizeof event + event.len;
            if ((event.mask & FOLDER_GONE) != 0) {
                return Event::FolderGone;
            }
            // Events lost to a full queue may have been the save's: it is read again to see.
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                written = true;
                continue;
            }
            if (event.len == 0 || std::string_view(name) != name_) {
                continue;
            }
            if ((event.mask & SAVE_WRITTEN) != 0) {
                written = true;
            } else if ((event.mask & IN_MODIFY) != 0) {
                quiet_from = std::chrono::steady_clock::now();
            }
        }
        if (written) {
            return Event::Written;
        }
    }
}

void stop_on_signals() {
    struct sigaction action {};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait ends when the signal arrives, and every other call of the program
    // already tries again after EINTR.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stop_requested() {
    return stop_signal != 0;
}

void load_local_time_zone() {
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
}

std::string local_time_stamp(std::optional<std::time_t> time) {
    // The real-time clock, which the sandbox lets a watch read where the clock takes a call.
    const std::time_t when =
        time ? *time : std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) {
        return {};
    }
    return format_time_stamp(local, local.tm_gmtoff);
}

}  // namespace grimspire::watch
