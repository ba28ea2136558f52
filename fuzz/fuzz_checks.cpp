#include "fuzz_checks.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace grimspire::fuzz {

namespace {

class PiecewiseInput final : public InputSource {
  public:
    PiecewiseInput(Bytes typed, std::size_t piece) : typed_(typed), piece_(piece) {}

    std::size_t read_some(std::span<char> buffer) override {
        std::size_t count = std::min(buffer.size(), typed_.size() - position_);
        if (piece_ != 0) {
            count = std::min(count, piece_);
        }
        std::copy_n(typed_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
        position_ += count;
        return count;
    }

  private:
    Bytes typed_;
    std::size_t piece_;
    std::size_t position_ = 0;
};

// Whether `text` is UTF-8 throughout: no stray byte a terminal would take as a control or that
// could swallow the bytes after it.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Whether UTF-8 `text` holds a control a terminal would act on: the C1 controls are the pairs
// C2 80 to C2 9F there, while 0x80 to 0x9F on their own are the second bytes of other characters.
bool holds_terminal_control_in_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) {
            return true;
        }
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            return true;
        }
    }
    return false;
}

}  // namespace

void broken(const char* promise) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, promise);
    std::abort();
}

void run_memory_save(Run& run, Bytes save, Bytes typed, std::size_t piece) {
    MemorySaveFile save_file(save);
    PiecewiseInput input(typed, piece);
    run.status = run_loaded_session(save_file, input, run.output, run.error);
}

void run_json_dump(Run& run, Bytes save) {
    MemorySaveFile save_file(save);
    run.status = grimspire::run_json_dump(save_file, run.output, run.error);
}

void run_program(Run& run, const std::vector<std::string>& arguments, Bytes typed,
                 std::size_t piece) {
    PiecewiseInput input(typed, piece);
    run.status = run_inspector(arguments, input, run.output, run.error);
}

// A position past the end reads 0 bytes.
std::string load_message(std::size_t length) {
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
        const std::size_t start = SLOT_BASE_OFFSET + slot * SLOT_SIZE;
        if (length < start + SLOT_SIZE) {
            const std::size_t arrived = length > start ? length - start : 0;
            return "Error: read " + std::to_string(arrived) + " of " + std::to_string(SLOT_SIZE) +
                   " bytes for file " + std::to_string(slot) + "\n";
        }
    }
    return {};
}

std::string short_file_line(std::string_view name, std::size_t length) {
    return length >= SAVE_FILE_SIZE
               ? std::string()
               : "grimspire-inspect: '" + std::string(name) + "': " + std::to_string(length) +
                     " bytes, a save file holds at least 7824\n";
}

void check_session_run(const Run& run, std::string_view failure, std::string_view reason) {
    const std::string& text = run.output.text();
    if (!is_valid_utf8(text) || holds_terminal_control_in_utf8(text)) {
        broken("the output holds a control character or is not UTF-8");
    }
    if (run.error.text() != reason) {
        broken("standard error holds other than the reason the session could not start");
    }
    if (failure.empty()) {
        if (run.status != 0) {
            broken("a session that loaded ended with a status other than 0");
        }
        if (!text.starts_with("\nGrimspire Save RAM Inspector\n")) {
            broken("a session that loaded did not open with the main menu");
        }
        if (!text.ends_with("\nBye!\n\n")) {
            broken("a session that loaded did not end with \"Bye!\"");
        }
    } else {
        if (run.status != 1) {
            broken("a run that could not load ended with a status other than 1");
        }
        if (text != failure) {
            broken("a run that could not load showed other than its one message");
        }
    }
}

void check_json_run(const Run& run, std::string_view failure) {
    const std::string& text = run.output.text();
    if (failure.empty()) {
        if (run.status != 0) {
            broken("a JSON dump of a save that loads ended with a status other than 0");
        }
        if (!run.error.text().empty()) {
            broken("a JSON dump of a save that loads wrote to standard error");
        }
        if (!text.starts_with('{') || !text.ends_with("}\n") || !nlohmann::json::accept(text)) {
            broken("a JSON dump is not one JSON document ending in a newline");
        }
        if (holds_terminal_control_in_utf8(text)) {
            broken("a JSON dump holds a control character");
        }
    } else {
        if (run.status != 1) {
            broken("a JSON dump of a save that cannot load ended with a status other than 1");
        }
        if (!text.empty()) {
            broken("a JSON dump of a save that cannot load wrote to standard output");
        }
        if (run.error.text() != failure) {
            broken("a JSON dump of a save that cannot load showed other than its one message");
        }
    }
}

void check_same_run(const Run& run, const Run& other, const char* promise) {
    if (run.status != other.status || run.output.text() != other.output.text()) {
        broken(promise);
    }
}

}  // namespace grimspire::fuzz
