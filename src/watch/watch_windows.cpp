// The watch on Windows, which has no inotify, and in the web page's build: every part of it says
// so, and the program's --watch says that it is not available there before it calls any.
#include <cerrno>

#include "watch/watch.hpp"

namespace grimspire::watch {

Resolution resolve_save_path(const char*) {
    return {std::nullopt, ENOSYS};
}

void leave_working_folder() {}

FolderWatch::FolderWatch(const WatchedSave& save, std::chrono::milliseconds quiet_after_modify)
    : error_number_(ENOSYS), name_(save.name), quiet_after_modify_(quiet_after_modify) {}

FolderWatch::~FolderWatch() = default;

Event FolderWatch::wait() {
    return Event::Failed;
}

void stop_on_signals() {}

bool stop_requested() {
    return false;
}

void load_local_time_zone() {}

std::string local_time_stamp(std::optional<std::time_t>) {
    return {};
}

}  // namespace grimspire::watch
