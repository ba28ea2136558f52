// Waiting for a save file to be written again, for --watch: the folder that holds the save is
// watched (inotify), so that a save rewritten in place and one replaced by a rename are both
// seen, and the wait sleeps in the kernel until something happens there. Everything that reads a
// file or names a path (the save's resolved path, the watch, the time zone) is done before the
// program confines itself; the waits after it only read the watch's own descriptor.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace grimspire::watch {

// Whether this system can watch a folder at all: Linux can, Windows and the web page cannot.
#if defined(__linux__)
inline constexpr bool AVAILABLE = true;
#else
inline constexpr bool AVAILABLE = false;
#endif

// The save as the watch follows it: its path with every link and "." or ".." resolved, the
// folder that holds it and its name there. A save replaced by a rename keeps this path.
struct WatchedSave {
    std::string path;
    std::string folder;
    std::string name;
};

struct Resolution {
    std::optional<WatchedSave> save;
    int error_number = 0;  // errno of the failed resolution, when `save` is empty
};

// Resolves `path`, which must name something that exists.
Resolution resolve_save_path(const char* path);

// Moves the process's working folder to the root, once the save's path is resolved: a process
// whose working folder is the watched one keeps it from being gone for the watch when it is
// removed, until that process moves away.
void leave_working_folder();

// What a wait ended with.
enum class Event {
    Written,      // a new version of the save may be there to read
    FolderGone,   // the folder was removed, moved away or unmounted: nothing more will come
    Interrupted,  // SIGINT or SIGTERM arrived (stop_on_signals)
    Failed,       // the watch itself failed; `error_number` says why
};

// How long a save that was modified but not closed must stay quiet before it counts as written,
// for a program that keeps the save open while it writes.
inline constexpr std::chrono::milliseconds QUIET_AFTER_MODIFY{200};

// Watches the folder of one save, from its start until it is destroyed.
class FolderWatch {
  public:
    // Starts watching `save.folder`; on failure `error_number()` is the errno and every wait
    // fails.
    explicit FolderWatch(const WatchedSave& save,
                         std::chrono::milliseconds quiet_after_modify = QUIET_AFTER_MODIFY);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool started() const { return descriptor_ >= 0; }
    int error_number() const { return error_number_; }
    // The watch's descriptor, which the sandbox lets the waits read; -1 when it did not start.
    int descriptor() const { return descriptor_; }

    // Sleeps until the save is written (closed after a write, moved into its name, or modified
    // and then quiet for the quiet time), its folder goes away, a stop signal arrives or the
    // watch fails. Writes to other files of the folder are slept through.
    Event wait();

  private:
    int descriptor_ = -1;
    int error_number_ = 0;
    // Unused where there is no watch.
    [[maybe_unused]] std::string name_;
    [[maybe_unused]] std::chrono::milliseconds quiet_after_modify_;
};

// Makes SIGINT and SIGTERM end a wait with Event::Interrupted instead of ending the process, from
// now on: a handler notes the signal, and a wait in progress or the next one ends.
void stop_on_signals();
// Whether a stop signal has arrived since stop_on_signals.
bool stop_requested();

// Reads the local time zone now, so that the time stamps made later read no file. Called once,
// before the program confines itself.
void load_local_time_zone();

// The local time `time` as ISO 8601 with the zone's offset at that moment, to the second:
// "2027-01-04T23:40:12+01:00". Without a time, the time now.
std::string local_time_stamp(std::optional<std::time_t> time = std::nullopt);

// The stamp for the broken-down local time `local` at `offset_seconds` east of UTC.
std::string format_time_stamp(const std::tm& local, long offset_seconds);

}  // namespace grimspire::watch
