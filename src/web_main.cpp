// The inspector's entry for the web page, compiled to WebAssembly: the page hands over the save
// file's bytes and the lines typed so far, the same session as on a terminal runs on them, and
// the page reads back what it wrote. The page keeps no state of the session: it runs it again
// from the start after each line, on the whole-session path that bench/web.mjs measures
// (doc/performance.md). It also compares the save with another one, as the program's
// --diff --json does, and writes the records of several saves as --jsonl and --csv do.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_rows.hpp"
#include "demo_save.hpp"
#include "json/json_lines.hpp"
#include "json/page_details.hpp"
#include "program/program.hpp"
#include "text/characters.hpp"

namespace {

// Hands the session the typed lines as standard input would. The session asks for more than was
// typed only when it waits for the next line, and it has shown everything up to its prompt by
// then (the console writes out before every read that may wait): that much of the output is what
// a terminal shows while the user thinks. Past it, the session meets the end of input.
class TypedLines final : public grimspire::InputSource {
  public:
    TypedLines(std::string_view typed, const grimspire::StringOutput& output)
        : typed_(typed), output_(output) {}

    std::size_t read_some(std::span<char> buffer) override {
        const std::size_t count = std::min(buffer.size(), typed_.size() - position_);
        if (count == 0 && !waited_) {
            waited_ = true;
            shown_size_ = output_.text().size();
        }
        std::copy_n(typed_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
        position_ += count;
        return count;
    }

    bool waited() const { return waited_; }
    std::size_t shown_size() const { return shown_size_; }

  private:
    std::string_view typed_;
    std::size_t position_ = 0;
    const grimspire::StringOutput& output_;
    bool waited_ = false;
    std::size_t shown_size_ = 0;
};

// What the last run left for the page to read.
struct LastRun {
    grimspire::StringOutput output;
    grimspire::StringOutput error;
    bool waited = false;
    std::size_t shown_size = 0;
};

LastRun last_run;

// The last text made safe to show, for the page to read.
std::string safe_text;

// What every line of standard error begins with.
constexpr std::string_view ERROR_PREFIX = "grimspire-inspect: ";

// The demo save, made once by the save folder's encoder from the demo's records.
std::vector<std::uint8_t> demo_save;

// These turn what the page passes into a span or a view; a null pointer with a size of 0 is
// what it passes for nothing.
std::span<const std::uint8_t> bytes_at(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? std::span<const std::uint8_t>() : std::span(data, size);
}
std::string_view text_at(const char* data, std::size_t size) {
    return size == 0 ? std::string_view() : std::string_view(data, size);
}

}  // namespace

extern "C" {

// Returns how much of a save file the core reads: the page hands over no more of a longer one.
std::size_t grimspire_save_file_size() {
    return grimspire::SAVE_FILE_SIZE;
}

// Makes `text` safe as standard error quotes it (a file's name, above all), so that the page
// shows it as the terminal does; returns its size, and its bytes are at
// grimspire_safe_text_data() until the next call.
std::size_t grimspire_safe_text(const char* text, std::size_t size) {
    safe_text = grimspire::terminal_safe_text(text_at(text, size));
    return safe_text.size();
}
const char* grimspire_safe_text_data() {
    return safe_text.data();
}

// Runs the menus on the save and the typed bytes and returns the exit status; the output is read
// back below. `name` is the file's name as the user chose it, for what standard error says. The
// screens are laid out for `width` columns, as for a terminal of that width (at least 40), or
// with a `width` of 0 written as they are.
int grimspire_run_session(const std::uint8_t* save, std::size_t save_size, const char* name,
                          std::size_t name_size, const char* typed, std::size_t typed_size,
                          std::size_t width) {
    last_run = LastRun{};
    grimspire::MemorySaveFile save_file(bytes_at(save, save_size));
    TypedLines input(text_at(typed, typed_size), last_run.output);
    const grimspire::ScreenWidth screen_width =
        width == 0 ? grimspire::ScreenWidth{}
                   : grimspire::ScreenWidth::given(grimspire::terminal_width(width));
    const int status = grimspire::run_loaded_session(
        save_file, input, last_run.output, last_run.error, text_at(name, name_size), screen_width);
    last_run.waited = input.waited();
    last_run.shown_size = input.waited() ? input.shown_size() : last_run.output.text().size();
    return status;
}

// Writes the save's JSON dump as output, or why it cannot as error, and returns the status.
int grimspire_run_json_dump(const std::uint8_t* save, std::size_t save_size, const char* name,
                            std::size_t name_size) {
    last_run = LastRun{};
    grimspire::MemorySaveFile save_file(bytes_at(save, save_size));
    return grimspire::run_json_dump(save_file, last_run.output, last_run.error,
                                    text_at(name, name_size));
}

// Compares the old save with the new one as `--diff --json OLD NEW` does: the comparison's JSON
// as output, or a line for each save that cannot be loaded as error, and the status (0 when
// nothing differs, 1 when something does, 2 when a save cannot be loaded). The names are the
// files' names as the user chose them, for what standard error says.
int grimspire_run_comparison(const std::uint8_t* old_save, std::size_t old_size,
                             const char* old_name, std::size_t old_name_size,
                             const std::uint8_t* new_save, std::size_t new_size,
                             const char* new_name, std::size_t new_name_size) {
    last_run = LastRun{};
    grimspire::MemorySaveFile old_file(bytes_at(old_save, old_size));
    grimspire::MemorySaveFile new_file(bytes_at(new_save, new_size));
    grimspire::ComparisonRequest request;
    request.json = true;
    return grimspire::run_comparison(old_file, new_file, request, last_run.output, last_run.error,
                                     text_at(old_name, old_name_size),
                                     text_at(new_name, new_name_size));
}

// Writes the overview's details of the save (json/page_details.hpp) as output and returns 0, or
// returns 1 with no output when the save cannot be loaded: the JSON dump says why.
int grimspire_run_details(const std::uint8_t* save, std::size_t save_size) {
    last_run = LastRun{};
    grimspire::MemorySaveFile save_file(bytes_at(save, save_size));
    grimspire::SaveImage image;
    try {
        grimspire::load_save_image(save_file, image);
    } catch (const grimspire::LoadFailure&) {
        return 1;
    }
    last_run.output.write_all(grimspire::page_details_text(image));
    return 0;
}

// Starts the records of the saves chosen, as output: JSON Lines, or CSV (`csv` not 0), which
// opens with its header.
void grimspire_records_begin(int csv) {
    last_run = LastRun{};
    if (csv != 0) {
        last_run.output.write_all(grimspire::csv_header());
    }
}

// Adds the save's record, a line of JSON or its eight rows of CSV, to the output, under `path`;
// a save that cannot be loaded gets the record of its refusal, whose reason is the line that
// standard error gets for it, and returns 1.
int grimspire_records_add(const std::uint8_t* save, std::size_t save_size, const char* path,
                          std::size_t path_size, int csv) {
    const std::string_view path_text = text_at(path, path_size);
    grimspire::MemorySaveFile save_file(bytes_at(save, save_size));
    grimspire::SaveImage image;
    std::string record;
    try {
        grimspire::load_save_image(save_file, image);
    } catch (const grimspire::LoadFailure&) {
        // The dump's own line for it, without what every line of standard error begins with.
        grimspire::MemorySaveFile again(bytes_at(save, save_size));
        grimspire::StringOutput unused;
        grimspire::StringOutput error;
        grimspire::run_json_dump(again, unused, error, path_text);
        std::string_view reason = error.text();
        reason.remove_prefix(std::min(reason.size(), ERROR_PREFIX.size()));
        if (!reason.empty() && reason.back() == '\n') {
            reason.remove_suffix(1);
        }
        const auto append_refusal =
            csv != 0 ? grimspire::append_csv_refusal_row : grimspire::append_refusal_record;
        append_refusal(record, path_text, reason);
        last_run.output.write_all(record);
        return 1;
    }
    const auto append_save = csv != 0 ? grimspire::append_csv_rows : grimspire::append_save_record;
    append_save(record, path_text, image);
    last_run.output.write_all(record);
    return 0;
}

// Makes the demo save's bytes here by the encoder, once, so that the page carries no copy of
// them, and returns their size; they are at grimspire_demo_save_data().
std::size_t grimspire_demo_save() {
    if (demo_save.empty()) {
        demo_save = grimspire::demo::demo_save_bytes();
    }
    return demo_save.size();
}
const std::uint8_t* grimspire_demo_save_data() {
    return demo_save.data();
}

const char* grimspire_output_data() {
    return last_run.output.text().data();
}
std::size_t grimspire_output_size() {
    return last_run.output.text().size();
}
const char* grimspire_error_data() {
    return last_run.error.text().data();
}
std::size_t grimspire_error_size() {
    return last_run.error.text().size();
}

// These tell whether the last session stopped to wait for a line beyond those typed (1) or
// ended by itself, by Exit or a load failure (0), and how much of its output it had written by
// then.
int grimspire_waited_for_line() {
    return last_run.waited ? 1 : 0;
}
std::size_t grimspire_shown_size() {
    return last_run.shown_size;
}

}  // extern "C"
