// --watch: a save read, then each new version of it compared with the one before as it is
// written, until a stop signal or the save's folder going away.
#pragma once

#include <optional>
#include <string>

#include "comparison/comparison.hpp"
#include "program/program.hpp"
#include "terminal/terminal.hpp"

namespace grimspire {

struct WatchRequest {
    std::string path;  // as given
    bool jsonl = false;
    std::optional<FilePair> files = std::nullopt;
    ScreenWidth width = {};
};

// The statuses a watch ends with, beside the usage error's.
inline constexpr int WATCH_STOPPED_STATUS = 0;  // by SIGINT or SIGTERM
inline constexpr int WATCH_ENDED_STATUS = 1;    // the folder went away, or the watch failed
inline constexpr int WATCH_UNAVAILABLE_STATUS = 2;

// Watches `request.path` until it ends, writing each change to `output` headed by the local time
// and each version that cannot be read to `error`, once. Returns the status the run ends with.
int watch_save(const WatchRequest& request, OutputSink& output, OutputSink& error,
               Confinement confinement);

}  // namespace grimspire
