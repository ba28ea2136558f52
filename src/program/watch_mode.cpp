#include "watch_mode.hpp"

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

#include "error_lines.hpp"
#include "sandbox/sandbox.hpp"
#include "text/characters.hpp"
#include "watch/watch.hpp"

namespace grimspire {
namespace {

#if defined(_WIN32)
constexpr std::string_view NOT_HERE = "on Windows";
#else
constexpr std::string_view NOT_HERE = "on this system";
#endif

std::string watch_line(std::initializer_list<std::string_view> pieces) {
    std::string text("grimspire-inspect: ");
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    text.push_back('\n');
    return text;
}

std::string quoted(std::string_view path) {
    std::string text = "'";
    text.append(terminal_safe_text(path));
    text.push_back('\'');
    return text;
}

void say(OutputSink& error, const std::string& line) {
    try {
        error.write_all(line);
    } catch (const WriteFailure&) {
        // Nowhere left to say it; the status still tells.
    }
}

// Why a version of the save cannot be read, found before a byte of it is read; empty when it can.
std::string refusal_of(const OpenedSaveFile& opened, std::string_view path) {
    if (opened.open_error != 0) {
        return open_failure_line(path, opened.open_error);
    }
    if (opened.kind != FileKind::Regular) {
        return refused_kind_line(path, opened.kind);
    }
    if (opened.replaced || !opened.file) {
        return replaced_while_opened_line(path);
    }
    return {};
}

// The versions compared, the one before and the one just read, kept off the stack.
struct Versions {
    SaveArea before;
    SaveArea now;
};

class Watch {
  public:
    Watch(const WatchRequest& request, const watch::WatchedSave& save, OutputSink& output,
          OutputSink& error)
        : request_(request), save_(save), output_(output), error_(error) {}

    // Reads the version opened as the first one to compare with; false when it cannot be read.
    bool read_first(DescriptorSaveFile& file) {
        try {
            load_save_area(file, versions_->before);
            return true;
        } catch (const LoadFailure& failure) {
            say(error_, load_failure_line(request_.path, failure));
            return false;
        }
    }

    // Reads the version the save holds now and writes what changed since the one before, if
    // anything did. A version that cannot be read is said once, however often it is written
    // again, and the next one that can is compared with the last one read. False when the output
    // failed.
    bool read_next() {
        const OpenedSaveFile opened = open_save_file(save_.path.c_str());
        // A version that another took the place of as it was opened is let go unsaid: the one
        // that took its place comes with an event of its own.
        if (opened.replaced) {
            return true;
        }
        std::string refusal = refusal_of(opened, request_.path);
        if (refusal.empty()) {
            try {
                load_save_area(*opened.file, versions_->now);
            } catch (const LoadFailure& failure) {
                refusal = load_failure_line(request_.path, failure);
            }
        }
        if (!refusal.empty()) {
            if (refusal != last_refusal_) {
                say(error_, refusal);
                last_refusal_ = std::move(refusal);
            }
            return true;
        }
        last_refusal_.clear();
        const Comparison comparison =
            compare_saves(versions_->before, versions_->now, request_.files);
        bool written = true;
        if (!comparison.same()) {
            written = write_change(comparison);
        }
        std::swap(versions_->before, versions_->now);
        return written;
    }

  private:
    // The text heads each change with its time, a blank line before each but the first; a JSON
    // Lines record is the chain's record of the pair with the time as its first member, the save
    // being both of the pair's paths.
    bool write_change(const Comparison& comparison) {
        std::string text;
        if (request_.jsonl) {
            append_watch_record(text, watch::local_time_stamp(), request_.path, comparison);
        } else {
            text.append(changes_written_ == 0 ? "" : "\n");
            text.append(watch::local_time_stamp());
            text.push_back('\n');
            text.append(comparison_text(comparison, width_now(request_.width, output_)));
        }
        try {
            output_.write_all(text);
        } catch (const WriteFailure& failure) {
            say(error_, write_failure_line(failure.error_number));
            return false;
        }
        ++changes_written_;
        return true;
    }

    const WatchRequest& request_;
    const watch::WatchedSave& save_;
    OutputSink& output_;
    OutputSink& error_;
    std::unique_ptr<Versions> versions_ = std::make_unique<Versions>();
    std::string last_refusal_;
    std::size_t changes_written_ = 0;
};

// Confines the watch to opening files for reading beneath its folder and to what its waits need;
// false when the kernel has a sandbox but would not take this one, having said why.
bool confine_watch(const watch::WatchedSave& save, const watch::FolderWatch& folder_watch,
                   Confinement confinement, OutputSink& error) {
#if defined(_WIN32)
    static_cast<void>(save);
    static_cast<void>(folder_watch);
    static_cast<void>(confinement);
    static_cast<void>(error);
    return true;
#else
    if (!GRIMSPIRE_SANDBOX || confinement != Confinement::Sandbox) {
        return true;
    }
    const sandbox::Entry entry = sandbox::enter_sandbox_for_watch(
        {save.folder.c_str(), folder_watch.descriptor(), SAVE_OPEN_FLAGS});
    if (entry.outcome != sandbox::Outcome::Refused) {
        return true;
    }
    say(error, sandbox_refused_line(entry.error_number));
    return false;
#endif
}

}  // namespace

int watch_save(const WatchRequest& request, OutputSink& output, OutputSink& error,
               Confinement confinement) {
    const std::string& path = request.path;
    if (!watch::AVAILABLE) {
        say(error, watch_line({"cannot watch ", quoted(path), ": watching a save is not available ",
                               NOT_HERE}));
        return WATCH_UNAVAILABLE_STATUS;
    }
    // Everything that names a path or reads a file but the save's versions is done here, before
    // the program confines itself: the resolution, the folder's watch, the time zone.
    const watch::Resolution resolution = watch::resolve_save_path(path.c_str());
    if (!resolution.save) {
        if (confinement == Confinement::Sandbox) {
            sandbox::close_inherited_descriptors();
        }
        say(error, open_failure_line(path, resolution.error_number));
        return WATCH_ENDED_STATUS;
    }
    const watch::WatchedSave& save = *resolution.save;
    watch::leave_working_folder();
    watch::FolderWatch folder_watch(save);
    OpenedSaveFile first = open_save_file(save.path.c_str());
    if (confinement == Confinement::Sandbox) {
        std::array<int, sandbox::MAX_KEPT_DESCRIPTORS> kept{folder_watch.descriptor(), -1};
        std::size_t count = folder_watch.started() ? 1 : 0;
        if (first.file) {
            kept[count++] = first.file->descriptor();
        }
        sandbox::close_inherited_descriptors(std::span<const int>(kept.data(), count));
    }
    if (!folder_watch.started()) {
        say(error, watch_line({"cannot watch the folder of ", quoted(path), ": ",
                               std::strerror(folder_watch.error_number())}));
        return WATCH_ENDED_STATUS;
    }
    // The comparisons would be written into the save they compare, and seen as its next version.
    if (first.identity && (may_be_file(output.descriptor(), *first.identity) ||
                           may_be_file(error.descriptor(), *first.identity))) {
        say(error, output_into_save_line(path));
        return WATCH_ENDED_STATUS;
    }
    if (const std::string refusal = refusal_of(first, path); !refusal.empty()) {
        say(error, refusal);
        return WATCH_ENDED_STATUS;
    }
    watch::load_local_time_zone();
    watch::stop_on_signals();
    // Before the sandbox goes on, so that the confined run asks for no memory to read it into.
    Watch watch(request, save, output, error);
    if (!confine_watch(save, folder_watch, confinement, error)) {
        return WATCH_ENDED_STATUS;
    }
    const bool read = watch.read_first(*first.file);
    // The version read is held in memory; a save replaced by a rename is then let go at once.
    first.file.reset();
    if (!read) {
        return WATCH_ENDED_STATUS;
    }
    for (;;) {
        switch (folder_watch.wait()) {
            case watch::Event::Written:
                if (!watch.read_next()) {
                    return WATCH_ENDED_STATUS;
                }
                break;
            case watch::Event::Interrupted:
                return WATCH_STOPPED_STATUS;
            case watch::Event::FolderGone:
                say(error,
                    watch_line({"the folder of ", quoted(path), " went away: the watch ends"}));
                return WATCH_ENDED_STATUS;
            case watch::Event::Failed:
                say(error, watch_line({"cannot watch ", quoted(path), " any longer: ",
                                       std::strerror(folder_watch.error_number())}));
                return WATCH_ENDED_STATUS;
        }
    }
}

}  // namespace grimspire
