// What both fuzz targets share: the runs of the whole program on streams in memory, and the
// promises every run keeps. A broken promise says which on standard error and aborts, so that
// libFuzzer keeps the input and the replay fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program/program.hpp"

namespace grimspire::fuzz {

using Bytes = std::span<const std::uint8_t>;

// What a target returns for an input it cannot run: shorter than its header, or of a mode the
// target does not have. libFuzzer then keeps it out of the corpus, and the replay fails on it,
// since a kept input that runs nothing proves nothing (it is most likely in the wrong folder).
inline constexpr int NOT_AN_INPUT = -1;

[[noreturn]] void broken(const char* promise);

struct Run {
    int status = 0;
    StringOutput output;
    StringOutput error;
};

// The typed input arrives in reads of at most `piece` bytes (0: as much as is asked for), as from
// a terminal or a slow pipe: a line end may then fall between two reads.
void run_memory_save(Run& run, Bytes save, Bytes typed, std::size_t piece);
// The same with the typed input a line at each read and the screens laid out for `width` (0:
// none); returns the screens, each what was written before a read, then what came after the last.
std::vector<std::string> run_memory_save_screens(Run& run, Bytes save, Bytes typed,
                                                 std::size_t width);
void run_json_dump(Run& run, Bytes save);
void run_program(Run& run, const std::vector<std::string>& arguments, Bytes typed,
                 std::size_t piece);

// Two saves compared as the program compares them (--diff): every pair of files of the same
// number and the headers, or only `files`; with `one_save`, `new_save` on both sides, as a path
// given twice.
struct ComparedSaves {
    Bytes old_save;
    Bytes new_save;
    bool one_save = false;
    std::optional<FilePair> files;
};

void run_comparison_of(Run& run, const ComparedSaves& saves, bool json, std::size_t width = 0);

// `laid_out`, screen by screen, is `unlimited` laid out for `width`: a screen whose lines all fit
// is the same, and otherwise no line of more than one word passes the width, and the words are
// the same, rules of dashes aside.
void check_laid_out(const std::vector<std::string>& unlimited,
                    const std::vector<std::string>& laid_out, std::size_t width);

// What loading a save of `length` bytes shows: nothing when all eight slots are there in full,
// else the short read of the first slot that is not.
std::string load_message(std::size_t length);

// What standard error says of a file of `length` bytes that is too short, named `name`; nothing
// when it is long enough.
std::string short_file_line(std::string_view name, std::size_t length);

// Whatever the save and the input: the screens in UTF-8 with nothing a terminal would act on,
// and either a session that opens with the main menu and ends as Exit does, with status 0 and
// nothing on standard error (no write fails here), or exactly `failure` with status 1 and
// exactly `reason` on standard error.
void check_session_run(const Run& run, std::string_view failure, std::string_view reason);

// The dump is one JSON document, valid UTF-8, that a terminal shows as text, with status 0; or,
// when the save does not load, nothing on standard output and exactly `failure`, the program's
// line that says why, on standard error, with status 1.
void check_json_run(const Run& run, std::string_view failure);

// The comparison of `saves` as text (`text`) and as JSON (`json`). When a save is too short:
// status 2, nothing on standard output and on standard error exactly the line for each save too
// short. Else status 0 when no compared byte differs and 1 when one does, nothing on standard
// error, and every differing byte of the save area accounted for exactly once per compared pair
// of files, by a change or by a run of other bytes, the runs holding only differing bytes and as
// long as they can be, the header's runs exactly its differing bytes. The text in lines of at
// most 79 columns; the JSON one document whose "same" says the status, its runs the saves' own
// bytes; both the comparison of these saves, valid UTF-8 with nothing a terminal would act on.
// And the chain's record of the pair under `old_path` and `new_path`, any bytes (--diff --jsonl),
// holds them as a save record holds its path, then that JSON compact, on one line.
void check_comparison_runs(const ComparedSaves& saves, const Run& text, const Run& json,
                           std::string_view old_path, std::string_view new_path);

// The save's JSON Lines record and CSV rows under `path`, any bytes: when the save loads, the
// record is one line of compact JSON whose slots are the dump's and whose path gives back the
// path's bytes (exactly, or in path_hex beside it when they are not UTF-8), and the CSV under its
// header is rows of RFC 4180 of the header's width, one for each file, each its file's; when it
// does not, the refusal record and row carry the line standard error gets. Both are valid UTF-8
// with no control character but their line ends.
void check_records(Bytes save, std::string_view path);

// Two runs of the same save and input, started two ways, show the same and end the same;
// `promise` says what else happened.
void check_same_run(const Run& run, const Run& other, const char* promise);

}  // namespace grimspire::fuzz
