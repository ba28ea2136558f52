#include "watch_mode.hpp"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "run_steps.hpp"
#include "sandbox/sandbox.hpp"
#include "watch/watch.hpp"

namespace grimspire {
namespace {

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
            write_to_error(error_, load_failure_line(request_.path, failure));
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
        std::string refusal;
        if (auto refused = refusal_of(opened, request_.path)) {
            refusal = std::move(refused->reason);
        } else {
            try {
                load_save_area(*opened.file, versions_->now);
            } catch (const LoadFailure& failure) {
                refusal = load_failure_line(request_.path, failure);
            }
        }
        if (!refusal.empty()) {
            if (refusal != last_refusal_) {
                write_to_error(error_, refusal);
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
            write_to_error(error_, write_failure_line(failure.error_number));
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

// Confines the watch to opening files for reading beneath its folder and to what its waits need.
bool confine_watch(const watch::WatchedSave& save, const watch::FolderWatch& folder_watch,
                   Confinement confinement, OutputSink& error) {
#if defined(_WIN32)
    static_cast<void>(save);
    static_cast<void>(folder_watch);
    static_cast<void>(confinement);
    static_cast<void>(error);
    return true;
#else
    return confine_by(confinement, error, [&] {
        return sandbox::enter_sandbox_for_watch(
            {save.folder.c_str(), folder_watch.descriptor(), SAVE_OPEN_FLAGS});
    });
#endif
}

}  // namespace

int watch_save(const WatchRequest& request, OutputSink& output, OutputSink& error,
               Confinement confinement) {
    const std::string& path = request.path;
    if (!watch::AVAILABLE) {
        write_to_error(error, watch_unavailable_line(path));
        return WATCH_UNAVAILABLE_STATUS;
    }
    // Everything that names a path or reads a file but the save's versions is done here, before
    // the program confines itself: the resolution, the folder's watch, the time zone.
    const watch::Resolution resolution = watch::resolve_save_path(path.c_str());
    if (!resolution.save) {
        close_inherited_keeping(confinement, {});
        write_to_error(error, open_failure_line(path, resolution.error_number));
        return WATCH_ENDED_STATUS;
    }
    const watch::WatchedSave& save = *resolution.save;
    watch::leave_working_folder();
    watch::FolderWatch folder_watch(save);
    OpenedSaveFile first = open_save_file(save.path.c_str());
    std::array<int, sandbox::MAX_KEPT_DESCRIPTORS> kept{folder_watch.descriptor(), -1};
    std::size_t count = folder_watch.started() ? 1 : 0;
    if (first.file) {
        kept[count++] = first.file->descriptor();
    }
    close_inherited_keeping(confinement, std::span<const int>(kept.data(), count));
    if (!folder_watch.started()) {
        write_to_error(error, folder_watch_failed_line(path, folder_watch.error_number()));
        return WATCH_ENDED_STATUS;
    }
    // The comparisons would be written into the save they compare, and seen as its next version.
    if (first.identity && (may_be_file(output.descriptor(), *first.identity) ||
                           may_be_file(error.descriptor(), *first.identity))) {
        write_to_error(error, output_into_save_line(path));
        return WATCH_ENDED_STATUS;
    }
    if (const auto refused = refusal_of(first, path)) {
        write_to_error(error, refused->reason);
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
                write_to_error(error, folder_gone_line(path));
                return WATCH_ENDED_STATUS;
            case watch::Event::Failed:
                write_to_error(error, watch_failed_line(path, folder_watch.error_number()));
                return WATCH_ENDED_STATUS;
        }
    }
}

}  // namespace grimspire
