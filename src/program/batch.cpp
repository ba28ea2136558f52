// The runs over many saves: a record of each (--jsonl, --csv) and a chain of comparisons (--diff
// with more than two saves, or with a list). Each save is opened, checked, read, written and
// closed before the next is opened, into the same memory, so that a run of any length holds what
// one save (two for a chain) needs; what one save gives goes out in one write.
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "comparison/comparison.hpp"
#include "csv/csv_rows.hpp"
#include "error_lines.hpp"
#include "json/json_lines.hpp"
#include "path_list.hpp"
#include "progress.hpp"
#include "run_steps.hpp"
#include "sandbox/sandbox.hpp"
#include "text/characters.hpp"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace grimspire {
namespace {

constexpr int REFUSED_STATUS = 1;  // of a batch: a save refused, or the output failed

// The list of paths (--saves-from), opened before the inherited descriptors are closed and kept
// open through them; standard input is the run's own input.
class ListSource {
  public:
    // Opens the list the command names, if any; false, having said why, when it cannot be.
    bool open(const CommandLine& command, InputSource& input, OutputSink& error) {
        if (!command.saves_from) {
            return true;
        }
        if (*command.saves_from == "-") {
            source_ = &input;
            return true;
        }
        descriptor_ = open_list_file(command.saves_from->c_str());
        if (descriptor_ < 0) {
            write_to_error(error, list_open_failure_line(*command.saves_from, errno));
            return false;
        }
        file_.emplace(descriptor_);
        source_ = &*file_;
        return true;
    }
    ~ListSource() {
        if (descriptor_ >= 0) {
#if defined(_WIN32)
            _close(descriptor_);
#else
            close(descriptor_);
#endif
        }
    }
    ListSource() = default;
    ListSource(const ListSource&) = delete;
    ListSource& operator=(const ListSource&) = delete;

    InputSource* source() const {
        return source_;
    }
    int descriptor() const {
        return descriptor_;
    }

  private:
    InputSource* source_ = nullptr;
    int descriptor_ = -1;
    std::optional<DescriptorInput> file_;
};

// What a run over many saves holds from its start to its end: the list, the paths, where the
// output and standard error go, and the progress line.
struct ManySaves {
    ManySaves(const CommandLine& command, const ListSource& list, OutputSink& output_sink,
              OutputSink& error_sink)
        : paths(list.source(), command.null_separated ? '\0' : '\n', command.paths),
          list_name(command.saves_from.value_or("")),
          output(output_sink),
          output_file(look_at_descriptor(output_sink.descriptor())),
          error_file(look_at_descriptor(error_sink.descriptor())),
          progress(error_sink, paths.count()) {}

    // The next path to read into `path`, saying on standard error why an entry of the list is
    // skipped; false at the end. `skipped` is set for an entry skipped.
    bool next(std::string& path, bool& skipped) {
        for (;;) {
            switch (paths.next(path)) {
                case PathList::Next::Path:
                    return true;
                case PathList::Next::TooLong:
                    progress.say(path_too_long_line(list_name, path, LONGEST_LISTED_PATH));
                    skipped = true;
                    break;
                case PathList::Next::End:
                    return false;
            }
        }
    }

    // Opens the save at `path` and checks it as the single runs do, and that it is not where the
    // records go: the line that says why it is refused, or none.
    std::optional<std::string> open(const std::string& path, OpenedSaveFile& opened) const {
        // A zero byte would end the path short of what the list gave, naming another file.
        if (path.find('\0') != std::string::npos) {
            return open_failure_line(path, EINVAL);
        }
        opened = open_save_file(path.c_str());
        if (auto refusal = refusal_of(opened, path)) {
            return std::move(refusal->reason);
        }
        for (const bool error : {false, true}) {
            if (opened.identity &&
                may_be_file(error ? error_file : output_file, *opened.identity)) {
                opened.file.reset();
                return standard_stream_line(path, error);
            }
        }
        return std::nullopt;
    }

    PathList paths;
    std::string list_name;
    OutputSink& output;
    DescriptorFile output_file;
    DescriptorFile error_file;
    ProgressLine progress;
};

// Gives up every call the rest of the run does not need, the opening of further saves for
// reading kept.
bool confine_for_further_saves(Confinement confinement, const ListSource& list, OutputSink& error) {
#if defined(_WIN32)
    (void)confinement;
    (void)list;
    (void)error;
    return true;
#else
    return confine_by(confinement, error, [&list] {
        return sandbox::enter_sandbox_for_further_saves({list.descriptor(), SAVE_OPEN_FLAGS});
    });
#endif
}

// Opens the list and closes what was inherited but it. False when the run ends there, having
// said why.
bool open_list(const CommandLine& command, ListSource& list, InputSource& input, OutputSink& error,
               Confinement confinement) {
    const bool opened = list.open(command, input, error);
    const std::array<int, 1> kept{list.descriptor()};
    close_inherited_keeping(confinement,
                            std::span<const int>(kept.data(), list.descriptor() >= 0 ? 1 : 0));
    return opened;
}

// Writes `text` in one piece; false, having said why, when the write fails.
bool write_out(ManySaves& run, std::string_view text) {
    try {
        run.output.write_all(text);
        return true;
    } catch (const WriteFailure& failure) {
        run.progress.say(write_failure_line(failure.error_number));
        return false;
    }
}

// The heading of a pair of a chain's text: its two paths, made safe for a terminal.
void append_pair_heading(std::string& text, std::string_view old_path, std::string_view new_path) {
    text.append("==> '");
    text.append(terminal_safe_text(old_path));
    text.append("' -> '");
    text.append(terminal_safe_text(new_path));
    text.append("' <==\n");
}

}  // namespace

int run_batch(const CommandLine& command, InputSource& input, OutputSink& output, OutputSink& error,
              Confinement confinement) {
    ListSource list;
    if (!open_list(command, list, input, error, confinement)) {
        return REFUSED_STATUS;
    }
    // Standard output and error are looked at before the sandbox goes on, which forbids it.
    ManySaves run(command, list, output, error);
    if (!confine_for_further_saves(confinement, list, error)) {
        return REFUSED_STATUS;
    }
    // Allocated before the first save, so that every save is read into the same memory.
    auto image = std::make_unique<SaveImage>();
    std::string record;
    std::string path;
    int status = 0;
    if (command.csv && !write_out(run, csv_header())) {
        return REFUSED_STATUS;
    }
    bool skipped = false;
    while (run.next(path, skipped)) {
        record.clear();
        OpenedSaveFile opened;
        std::optional<std::string> refused = run.open(path, opened);
        if (!refused) {
            try {
                load_save_image(*opened.file, *image);
            } catch (const LoadFailure& failure) {
                refused = load_failure_line(path, failure);
            }
        }
        opened.file.reset();
        if (refused) {
            run.progress.say(*refused);
            status = REFUSED_STATUS;
            if (command.csv) {
                append_csv_refusal_row(record, path, reason_of(*refused));
            } else {
                append_refusal_record(record, path, reason_of(*refused));
            }
        } else if (command.csv) {
            append_csv_rows(record, path, *image);
        } else {
            append_save_record(record, path, *image);
        }
        if (!write_out(run, record)) {
            return REFUSED_STATUS;
        }
        run.progress.count_one();
    }
    return skipped ? REFUSED_STATUS : status;
}

int run_chain(const CommandLine& command, InputSource& input, OutputSink& output, OutputSink& error,
              Confinement confinement) {
    ListSource list;
    // The text is laid out for the width standard output has as the run begins.
    const std::size_t width = command.json_lines ? 0 : width_now(screens_width(command), output);
    if (!open_list(command, list, input, error, confinement)) {
        return COMPARISON_TROUBLE_STATUS;
    }
    ManySaves run(command, list, output, error);
    if (!confine_for_further_saves(confinement, list, error)) {
        return COMPARISON_TROUBLE_STATUS;
    }
    // The two saves of the pair being compared, the newer of them compared next with the next.
    auto areas = std::make_unique<std::array<SaveArea, 2>>();
    std::array<std::string, 2> paths;
    std::string upcoming;
    std::string text;
    bool skipped = false;
    // Loads the save at `path` into `area`; false, having said why, when it cannot be.
    const auto load = [&](const std::string& path, SaveArea& area) {
        OpenedSaveFile opened;
        std::optional<std::string> refused = run.open(path, opened);
        if (!refused) {
            try {
                load_save_area(*opened.file, area);
            } catch (const LoadFailure& failure) {
                refused = load_failure_line(path, failure);
            }
        }
        run.progress.count_one();
        if (!refused) {
            return true;
        }
        run.progress.say(*refused);
        if (command.json_lines) {
            text.clear();
            append_refusal_record(text, path, reason_of(*refused));
            write_out(run, text);
        }
        return false;
    };
    bool has_first = run.next(paths[0], skipped);
    bool has_second = has_first && !skipped && run.next(paths[1], skipped);
    if (skipped) {
        return COMPARISON_TROUBLE_STATUS;
    }
    if (!has_second) {
        run.progress.say(too_few_to_compare_line());
        return COMPARISON_TROUBLE_STATUS;
    }
    if (!load(paths[0], (*areas)[0])) {
        return COMPARISON_TROUBLE_STATUS;
    }
    int status = SAVES_SAME_STATUS;
    for (std::size_t pair = 0;; ++pair) {
        const std::size_t older = pair % 2;
        const std::size_t newer = 1 - older;
        if (!load(paths[newer], (*areas)[newer])) {
            return COMPARISON_TROUBLE_STATUS;
        }
        // Whether another save follows decides, for the first pair, whether the text is headed:
        // a chain of two is the comparison of two saves, as it always was.
        const bool more = run.next(upcoming, skipped) && !skipped;
        const Comparison comparison =
            compare_saves((*areas)[older], (*areas)[newer], command.files);
        text.clear();
        if (command.json_lines) {
            append_chain_record(text, paths[older], paths[newer], comparison);
        } else {
            if (pair > 0) {
                text.push_back('\n');
            }
            if (pair > 0 || more) {
                append_pair_heading(text, paths[older], paths[newer]);
            }
            text.append(comparison_text(comparison, width));
        }
        if (!write_out(run, text)) {
            return COMPARISON_TROUBLE_STATUS;
        }
        if (!comparison.same()) {
            status = SAVES_DIFFER_STATUS;
        }
        if (skipped) {
            return COMPARISON_TROUBLE_STATUS;
        }
        if (!more) {
            return status;
        }
        paths[older] = std::move(upcoming);
        upcoming.clear();
    }
}

}  // namespace grimspire
