/*
 * Runs the program's sessions, dumps and comparisons over in-memory saves and holds each result
 * against promises worked out separately from the save's own bytes. The run functions fill a Run
 * with status, output and error text; the check functions then read that Run and end the process
 * through broken at the first promise not kept. A comparison is first proved against the bytes of
 * both saves, and only then serves as the measure for the text, JSON and chain outputs. Records
 * and CSV rows are measured in the same way against the JSON dump and the loaded image.
 */
#include "fuzz_checks.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "csv/csv_rows.hpp"
#include "json/json_lines.hpp"
#include "text/characters.hpp"

// The checks of a screen laid out for a width, shared with the tests.
#include "../tests/support/width_checks.hpp"

namespace grimspire::fuzz {

namespace {

// Feeds the session its typed bytes in reads of a chosen size, to show that how input is cut up
// makes no difference. A piece of 0 sets no limit of its own, so only the buffer's size then
// bounds a read.
class PiecewiseInput final : public InputSource {
  public:
    PiecewiseInput(Bytes typed, std::size_t piece) : typed_(typed), piece_(piece) {}

    std::size_t read_some(std::span<char> buffer) override {
        // What is left shrinks to 0 once everything is handed out, so each later read returns 0,
        // the end of input. Ten typed bytes with a piece of 4 and a large buffer arrive as 4, 4, 2
        // and then 0.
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

// Hands the session one line at each read and notes where its output stood at each: the console
// writes everything out before a read that may wait, so those are the ends of the screens.
class LineByLineInput final : public InputSource {
  public:
    // Keeps a reference to the output, not a copy, because it measures the text as it grows. It
    // must therefore be the very output the session writes to, and must outlive this object.
    LineByLineInput(Bytes typed, const StringOutput& output) : typed_(typed), output_(output) {}

    std::size_t read_some(std::span<char> buffer) override {
        // Noted before any byte is handed over, so the mark falls after the prompt this line
        // answers and before the reply to it. The read that returns 0 at the end of input leaves a
        // mark as well.
        screen_ends_.push_back(output_.text().size());
        const auto line_end = std::find(typed_.begin() + static_cast<std::ptrdiff_t>(position_),
                                        typed_.end(), std::uint8_t{'\n'});
        // The line's own newline goes with it; a last line without one ends where the input ends.
        // Typed "1\nq" is read as "1\n", then "q", then nothing.
        const std::size_t end = static_cast<std::size_t>(line_end - typed_.begin()) +
                                (line_end == typed_.end() ? 0 : 1);
        // A line longer than the buffer is handed over in several reads, and each of them adds a
        // screen end. Two sessions are thus comparable screen by screen only when they read in the
        // same way.
        const std::size_t count = std::min(buffer.size(), end - position_);
        std::copy_n(typed_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
        position_ += count;
        return count;
    }

    // Cuts the output at the noted ends, so n reads give n + 1 screens. Ends at 10 and 25 in an
    // output of 40 bytes give the bytes 0 to 10, 10 to 25 and 25 to 40.
    std::vector<std::string> screens() const {
        std::vector<std::string> split;
        std::size_t start = 0;
        for (const std::size_t end : screen_ends_) {
            split.push_back(output_.text().substr(start, end - start));
            start = end;
        }
        // What was written after the last read, such as the farewell, is a screen too, and is kept
        // even when it is empty.
        split.push_back(output_.text().substr(start));
        return split;
    }

  private:
    Bytes typed_;
    const StringOutput& output_;
    std::size_t position_ = 0;
    std::vector<std::size_t> screen_ends_;
};

// Whether `text` is UTF-8 throughout: no stray byte a terminal would take as a control or that
// could swallow the bytes after it.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so they
        // get length 0, as a continuation byte in the lead's place does. Overlong forms such as E0
        // 80 80 and surrogates still pass here; is_strict_utf8 is the one that refuses them.
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        // A sequence cut off by the end of the text is refused here, which also keeps the loop
        // below from reading past the end.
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
        // Relies on the text being valid UTF-8, where the byte after C2 is at least 80, so only
        // the upper bound needs a test. C2 85 is a control, C2 A9 is not, and C3 85 passes because
        // its 85 belongs to another character.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            return true;
        }
    }
    return false;
}

// Whether `text` is lines of at most 79 columns, each character one column, each line ended.
bool holds_only_short_lines(std::string_view text) {
    std::size_t columns = 0;
    for (const char c : text) {
        if (c == '\n') {
            columns = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++columns > 79) {
            return false;
        }
    }
    // Empty text has no line to end and passes; otherwise the last byte must be a newline, or the
    // final line was left open.
    return text.empty() || text.back() == '\n';
}

// Only the exact mark counts as in use; any other value of that byte means the slot is not. The
// slot must reach at least as far as that byte.
bool is_in_use(Bytes slot) {
    return slot[slot_field::IN_USE.offset] == SLOT_IN_USE_MARK;
}

// Counts for each byte of `limit` bytes how many of `ranges` hold it; false when one is empty,
// reaches past the end, or does not follow the one before it.
template <std::size_t N>
bool count_runs(const std::vector<ByteRange>& ranges, std::array<std::uint8_t, N>& counts) {
    // The counts are added to and never cleared, so a caller may pass one array for several lists
    // and find a byte held twice as a 2. Ranges may touch but not overlap: offset 0 size 2
    // followed by offset 2 size 3 passes, while a second range at offset 1 fails. After false the
    // counts may be partly filled.
    std::size_t after_last = 0;
    for (const ByteRange range : ranges) {
        if (range.size == 0 || range.end() > N || range.offset < after_last) {
            return false;
        }
        after_last = range.end();
        for (std::size_t i = range.offset; i < range.end(); ++i) {
            ++counts[i];
        }
    }
    return true;
}

// Whether the runs of other bytes are exactly the longest runs of bytes that differ between
// `before` and `after` and that `explained` does not hold.
template <std::size_t N>
bool are_longest_runs(const std::vector<ByteRange>& runs, Bytes before, Bytes after,
                      const std::array<std::uint8_t, N>& explained) {
    // Builds the expected list from the bytes alone and asks for equality, which settles order,
    // limits and length at once. An explained byte breaks a run even though it differs: if 3, 4
    // and 5 differ and 4 is explained, the runs are one byte at 3 and one at 5. Both sides must
    // hold at least N bytes.
    std::vector<ByteRange> expected;
    bool in_run = false;
    for (std::size_t i = 0; i < N; ++i) {
        const bool raw = before[i] != after[i] && explained[i] == 0;
        if (raw && in_run) {
            ++expected.back().size;
        } else if (raw) {
            expected.push_back({i, 1});
        }
        in_run = raw;
    }
    return runs == expected;
}

// One compared pair of files, `before` and `after` their slot images: every differing byte
// accounted for exactly once, and the changes that of a pair in use on one side, on neither or on
// both.
void check_pair_accounted_once(const FileComparison& pair, Bytes before, Bytes after) {
    // One array for all the changes of the pair, so that a byte claimed by two of them counts 2
    // and is caught after the loop.
    std::array<std::uint8_t, SLOT_SIZE> explained{};
    for (const Change& change : pair.changes) {
        if (!count_runs(change.bytes, explained)) {
            broken("a change's byte ranges are empty, out of order or past the slot");
        }
        // A listed field differs in a byte of its own, but for the checksum: its calculated sum
        // may change alone.
        const bool any = std::any_of(change.bytes.begin(), change.bytes.end(), [&](ByteRange r) {
            return !std::equal(before.begin() + static_cast<std::ptrdiff_t>(r.offset),
                               before.begin() + static_cast<std::ptrdiff_t>(r.end()),
                               after.begin() + static_cast<std::ptrdiff_t>(r.offset));
        });
        // The demand for a differing byte is dropped where only one side is in use: there the two
        // changes must cover the whole slot, equal bytes included, so a range may well hold
        // nothing that differs.
        if (!any && change.kind != ChangeKind::Checksum && change.kind != ChangeKind::InUse &&
            is_in_use(before) == is_in_use(after)) {
            broken("a change of a field none of whose bytes differ");
        }
    }
    if (std::any_of(explained.begin(), explained.end(), [](std::uint8_t c) { return c > 1; })) {
        broken("two changes account for the same byte");
    }
    const bool was = is_in_use(before);
    const bool is = is_in_use(after);
    if (was != is) {
        // The mark must come first and the name second, and together they must hold each byte of
        // the slot exactly once. Counting the entries equal to 1 proves full cover and no overlap
        // in one test.
        if (pair.changes.size() != 2 || pair.changes[0].kind != ChangeKind::InUse ||
            pair.changes[1].kind != ChangeKind::Name ||
            std::count(explained.begin(), explained.end(), 1) != SLOT_SIZE) {
            broken("a file in use on one side only is not its mark and its name, all its bytes");
        }
    } else if (!was && !pair.changes.empty()) {
        // With neither side in use no field is named, so any bytes that differ must all appear as
        // other bytes; the loop below demands that.
        broken("a change is listed of files in use on neither side");
    } else if (std::any_of(pair.changes.begin(), pair.changes.end(),
                           [](const Change& c) { return c.kind == ChangeKind::InUse; })) {
        broken("the in-use mark is listed as changed where it is the same on both sides");
    }
    std::array<std::uint8_t, SLOT_SIZE> raw{};
    if (!count_runs(pair.bytes, raw)) {
        broken("the other bytes' runs are empty, out of order or past the slot");
    }
    // Three rules for each byte: it is not in both a change and a run, it is in a run only if it
    // differs, and if it differs something holds it. A byte inside a change may be equal on both
    // sides, since a field is listed whole.
    for (std::size_t i = 0; i < SLOT_SIZE; ++i) {
        if (raw[i] != 0 && explained[i] != 0) {
            broken("a byte is both in a change and among the other bytes");
        }
        if (raw[i] != 0 && before[i] == after[i]) {
            broken("a byte that does not differ is among the other bytes");
        }
        if (before[i] != after[i] && raw[i] == 0 && explained[i] == 0) {
            broken("a byte that differs is accounted for by nothing");
        }
    }
    // The loop above would accept differing bytes 5 to 7 split into a run of one and a run of two.
    // This test asks for the single run of three.
    if (!are_longest_runs(pair.bytes, before, after, explained)) {
        broken("the other bytes are not in the longest runs there are");
    }
}

// The comparison of the save areas of `before` and `after`, loaded, checked byte by byte against
// the saves themselves.
void check_accounted_once(const Comparison& comparison, Bytes before, Bytes after,
                          const std::optional<FilePair>& files) {
    std::array<std::uint8_t, SLOT_BASE_OFFSET> header{};
    if (!count_runs(comparison.header, header)) {
        broken("the header's runs are empty, out of order or past the header");
    }
    const std::array<std::uint8_t, SLOT_BASE_OFFSET> nothing_explained{};
    // When a pair of files was picked the header is not part of the comparison, so its list must
    // be empty even if header bytes differ. Otherwise nothing can explain a header byte, hence the
    // array of zeros.
    if (files ? !comparison.header.empty()
              : !are_longest_runs(comparison.header, before, after, nothing_explained)) {
        broken("the header's runs are not exactly its differing bytes, in the longest runs");
    }
    std::vector<FilePair> compared;
    if (files) {
        compared.push_back(*files);
    } else {
        // With no pair picked, each file is compared with the one in the same place of the other
        // save.
        for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
            compared.push_back({k, k});
        }
    }
    // A cursor into the listed pairs, moved on only when the pair at hand is the next one listed.
    // The list must therefore follow the order of comparison, without gaps or repeats.
    std::size_t listed = 0;
    for (const FilePair& files_compared : compared) {
        const Bytes was = before.subspan(slot_start(files_compared.old_file), SLOT_SIZE);
        const Bytes is = after.subspan(slot_start(files_compared.new_file), SLOT_SIZE);
        const bool differ = !std::equal(was.begin(), was.end(), is.begin());
        const bool is_listed = listed < comparison.files.size() &&
                               comparison.files[listed].old_file == files_compared.old_file &&
                               comparison.files[listed].new_file == files_compared.new_file;
        // Catches both directions: a pair that differs but is not next in the list, and a pair
        // listed although its bytes are equal.
        if (is_listed != differ) {
            broken("the files listed are not exactly the compared pairs whose bytes differ");
        }
        if (is_listed) {
            check_pair_accounted_once(comparison.files[listed++], was, is);
        }
    }
    // Anything the cursor did not reach is a repeated pair or one that was never asked for.
    if (listed != comparison.files.size()) {
        broken("a pair of files is listed that was not compared");
    }
}

// Two lowercase digits for each byte, high half first, so 0A becomes "0a" and the text is always
// twice as long as the bytes. The JSON must match it in letter case too.
std::string hex_of(Bytes bytes) {
    constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += {HEX_DIGITS[byte >> 4], HEX_DIGITS[byte & 0x0F]};
    }
    return text;
}

// Whether a run of the JSON document is `run`, holding as "old" and "new" the bytes of the saves
// at `old_offset` and `new_offset`.
bool holds_bytes(const nlohmann::json& json_run, ByteRange run, Bytes before,
                 std::size_t old_offset, Bytes after, std::size_t new_offset) {
    // Presence is tested before the members are read, because nlohmann's operator[] on a constant
    // object has no defined result for a key that is not there.
    if (!json_run.contains("old") || !json_run.contains("new") || !json_run["old"].is_string() ||
        !json_run["new"].is_string()) {
        return false;
    }
    return json_run["old"] == hex_of(before.subspan(old_offset, run.size)) &&
           json_run["new"] == hex_of(after.subspan(new_offset, run.size));
}

// A member that is a number no less than 0, or nothing.
std::optional<std::size_t> offset_member(const nlohmann::json& object, const char* key) {
    // The parser keeps whole numbers from 0 up as unsigned, so -1, 1.0 and "1" all give nothing.
    // Callers compare the result directly with a number, and an empty optional equals none, so a
    // missing member fails their check without a test of its own.
    if (!object.contains(key) || !object[key].is_number_unsigned()) {
        return std::nullopt;
    }
    return object[key].get<std::size_t>();
}

// The exact size is part of the test so that callers may then index the array up to the length of
// the list they compare it with.
bool is_array_member(const nlohmann::json& object, const char* key, std::size_t size) {
    return object.contains(key) && object[key].is_array() && object[key].size() == size;
}

// The JSON document, parsed, is `comparison`: "same", the files compared, their changes and the
// runs of other bytes, which hold the saves' own bytes.
void check_comparison_document(std::string_view text, const Comparison& comparison, Bytes before,
                               Bytes after) {
    // With exceptions turned off, text that is not JSON comes back as a discarded value, to be
    // reported as a broken promise like any other.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("same") ||
        !document["same"].is_boolean() ||
        !is_array_member(document, "header", comparison.header.size()) ||
        !is_array_member(document, "files", comparison.files.size())) {
        broken("a JSON comparison is not a document of \"same\", the header and the files");
    }
    if (document["same"].get<bool>() != comparison.same()) {
        broken("a JSON comparison's \"same\" does not say whether anything differs");
    }
    for (std::size_t i = 0; i < comparison.header.size(); ++i) {
        const ByteRange run = comparison.header[i];
        const auto& json_run = document["header"][i];
        if (offset_member(json_run, "offset") != run.offset ||
            !holds_bytes(json_run, run, before, run.offset, after, run.offset)) {
            broken("a header run of a JSON comparison is not the saves' run of differing bytes");
        }
    }
    for (std::size_t i = 0; i < comparison.files.size(); ++i) {
        const FileComparison& pair = comparison.files[i];
        const auto& file = document["files"][i];
        // The document numbers files from 1 as a user sees them, while the comparison counts from
        // 0; offsets are not shifted.
        if (offset_member(file, "old_file") != pair.old_file + 1 ||
            offset_member(file, "new_file") != pair.new_file + 1 ||
            !is_array_member(file, "changes", pair.changes.size()) ||
            !is_array_member(file, "bytes", pair.bytes.size())) {
            broken("a pair of files of a JSON comparison is not the pair compared");
        }
        for (std::size_t k = 0; k < pair.bytes.size(); ++k) {
            const ByteRange run = pair.bytes[k];
            const auto& json_run = file["bytes"][k];
            // A run is placed within its slot, but the document also gives its place in each save.
            // The two places differ when files of different numbers are compared, so each side
            // needs its own start.
            const std::size_t old_offset = slot_start(pair.old_file) + run.offset;
            const std::size_t new_offset = slot_start(pair.new_file) + run.offset;
            if (offset_member(json_run, "slot_offset") != run.offset ||
                offset_member(json_run, "old_offset") != old_offset ||
                offset_member(json_run, "new_offset") != new_offset ||
                !holds_bytes(json_run, run, before, old_offset, after, new_offset)) {
                broken("a run of other bytes of a JSON comparison is not the files' run");
            }
        }
    }
}

// How many lines of `text` begin with `start`.
std::size_t lines_starting(std::string_view text, std::string_view start) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Without a newline ahead, find gives npos and the minimum turns it into the end of the
        // text, so an unended last line is counted as well.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        count += text.substr(at, end - at).starts_with(start) ? 1 : 0;
        at = end + 1;
    }
    return count;
}

// What leads the text comparison's lines, in order: each file's heading whole, and the label of
// each line under it, up to its colon; not the lines that go on a line above them, nor the
// header's.
std::vector<std::string> text_labels(std::string_view text) {
    std::vector<std::string> labels;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("File ")) {
            labels.emplace_back(line);
        } else if (line.size() > 2 && line.starts_with("  ") && line[2] != ' ') {
            // In "  Name: x" the colon is at 6, so 4 characters from position 2 give "Name". A
            // line without a colon is taken to its end.
            labels.emplace_back(line.substr(2, line.find(':') - 2));
        }
    }
    return labels;
}

// The text heads each file and begins each change's line with the label that the JSON gives it,
// and writes no line for a change labelled null; each run of other bytes is "Other bytes".
void check_comparison_labels(std::string_view text, std::string_view json_text) {
    // The parse is not tested here: check_comparison_document must already have accepted this same
    // text, with its arrays of files, changes and bytes.
    const auto document = nlohmann::json::parse(json_text, nullptr, false);
    std::vector<std::string> labels;
    for (const auto& file : document["files"]) {
        if (!file.contains("label") || !file["label"].is_string()) {
            broken("a pair of files of a JSON comparison has no label");
        }
        labels.push_back(file["label"].get<std::string>());
        for (const auto& change : file["changes"]) {
            if (!change.contains("label") ||
                !(change["label"].is_string() || change["label"].is_null())) {
                broken("a change of a JSON comparison has no label");
            }
            // A null label adds nothing to the expected list, so a line written in the text for
            // such a change makes the two lists differ.
            if (change["label"].is_string()) {
                labels.push_back(change["label"].get<std::string>());
            }
        }
        // The runs of a file come after all its changes, so the order of lines under a heading is
        // checked along with their labels.
        labels.insert(labels.end(), file["bytes"].size(), "Other bytes");
    }
    if (text_labels(text) != labels) {
        broken("a text comparison's headings and lines are not led by the JSON's labels");
    }
}

// Whether `text` is UTF-8 as strictly as JSON takes it: no overlong form, no surrogate, nothing
// past U+10FFFF.
bool is_strict_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        // The length is at least 2 here and the whole sequence lies inside the text, so the second
        // byte can be read.
        const unsigned char second = byte(i + 1);
        // Only four leads narrow the second byte. E0 needs A0 or more and F0 needs 90 or more,
        // which shuts out overlong forms; ED stops at 9F, which shuts out surrogates such as ED A0
        // 80; F4 stops at 8F, which keeps to U+10FFFF.
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        if (second < low || second > high) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// `text`, a document of the program's JSON writer, without the spaces and line breaks between
// its tokens: what the writer writes compact.
std::string without_layout(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            compact.push_back(c);
            // An escaped character is copied together with its backslash, so the quote in \" does
            // not end the string and later spaces inside it are kept. This relies on the text
            // being JSON, where a backslash inside a string always has a character after it.
            if (c == '\\') {
                compact.push_back(text[++i]);
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c != ' ' && c != '\n') {
            compact.push_back(c);
            in_string = c == '"';
        }
    }
    return compact;
}

// Whether `text` holds no control character but the line ends `line_end` of its records.
bool holds_controls_only_as(std::string_view text, std::string_view line_end) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Only the whole line end is let through. With CR LF as the line end, a CR or an LF alone
        // falls to the test below and fails. The line end must not be empty, as its first byte is
        // read.
        if (c == static_cast<unsigned char>(line_end[0]) &&
            text.substr(i, line_end.size()) == line_end) {
            // One less than the length, because the loop's own step adds the last one.
            i += line_end.size() - 1;
            continue;
        }
        if (c < 0x20 || c == 0x7F ||
            (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)) {
            return false;
        }
    }
    return true;
}

// The member `key` of a record holds `path`: its text exactly when it is UTF-8, else with each
// stray byte as U+FFFD and its bytes in KEY_hex after it.
void check_path_member(const nlohmann::ordered_json& record, const std::string& key,
                       std::string_view path) {
    const std::string hex_key = key + "_hex";
    if (!record.contains(key) || !record[key].is_string()) {
        broken("a record holds no path");
    }
    const std::string value = record[key];
    // The strict test decides which form is due, since a path such as ED A0 80 has the shape of
    // UTF-8 but could not stand in JSON as its own text. A path that passes must have no hex
    // member beside it.
    if (is_strict_utf8(path)) {
        if (value != path || record.contains(hex_key)) {
            broken("a record holds a path of UTF-8 as other than its text");
        }
        return;
    }
    if (!record.contains(hex_key) ||
        record[hex_key] !=
            hex_of(Bytes(reinterpret_cast<const std::uint8_t*>(path.data()), path.size()))) {
        broken("a record of a path that is not UTF-8 holds other than its bytes in hex");
    }
    if (value.find("\xEF\xBF\xBD") == std::string::npos) {
        broken("a record of a path that is not UTF-8 has no U+FFFD in its text");
    }
    // The ordered JSON type keeps members as they were written, which makes "directly after"
    // something that can be checked. The search ends because the key was found present above.
    auto at = record.begin();
    while (at.key() != key) {
        ++at;
    }
    if (++at == record.end() || at.key() != hex_key) {
        broken("a path's hex does not follow the path");
    }
}

// Parses one record: a line of JSON ended by its one newline, valid UTF-8, nothing a terminal
// acts on.
nlohmann::ordered_json parsed_record(std::string_view line) {
    // The first newline must also be the last byte, which demands one line and its end in a single
    // test.
    if (line.empty() || line.find('\n') != line.size() - 1 || !is_valid_utf8(line) ||
        !holds_controls_only_as(line, "\n")) {
        broken("a record is not one line of UTF-8 without a control character");
    }
    auto record = nlohmann::ordered_json::parse(line, nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
        broken("a record is not a JSON object");
    }
    return record;
}

// The fields of RFC 4180 records ended by CR LF, or nothing when `text` is not such records.
std::optional<std::vector<std::vector<std::string>>> csv_records(std::string_view text) {
    // Starts with one empty row, and each CR LF opens another, so well-formed text always leaves
    // an empty row at the end to be dropped. The record a,"b""c" gives the fields a and b"c.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '"') {
            for (++at;; ++at) {
                if (at >= text.size()) {
                    return std::nullopt;
                }
                if (text[at] == '"') {
                    // Two quotes in a row inside a quoted field stand for one; a single quote
                    // closes the field. Commas and line breaks before that closing quote are
                    // ordinary text.
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        field.push_back('"');
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                field.push_back(text[at]);
            }
        } else {
            for (; at < text.size() && text[at] != ',' && text[at] != '\r'; ++at) {
                // A bare field may hold neither a quote nor a lone LF. A lone CR stops the loop
                // and is refused further down, where CR LF is required.
                if (text[at] == '"' || text[at] == '\n') {
                    return std::nullopt;
                }
                field.push_back(text[at]);
            }
        }
        rows.back().push_back(std::move(field));
        // A string that was moved from has no promised content, so it is emptied before the next
        // field is gathered.
        field.clear();
        if (at < text.size() && text[at] == ',') {
            ++at;
            continue;
        }
        // Also refuses text that goes on after a closing quote, and a last record without its line
        // end.
        if (text.substr(at, 2) != "\r\n") {
            return std::nullopt;
        }
        at += 2;
        rows.emplace_back();
    }
    // Fields left in the last row mean the text stopped after a comma, as "a," does, so the record
    // was never ended.
    if (!rows.back().empty()) {
        return std::nullopt;
    }
    rows.pop_back();
    return rows;
}

}  // namespace

// Never returns: the abort is what the fuzzer sees as a failing input. The checks depend on this,
// as many read members or index arrays straight after a test that would have ended here.
void broken(const char* promise) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, promise);
    std::abort();
}

void run_memory_save(Run& run, Bytes save, Bytes typed, std::size_t piece) {
    MemorySaveFile save_file(save);
    PiecewiseInput input(typed, piece);
    run.status = run_loaded_session(save_file, input, run.output, run.error);
}

// Runs the session with line-by-line input tied to the run's own output and returns that output
// cut into screens. A width of 0 stands for the default ScreenWidth rather than a width of no
// columns.
std::vector<std::string> run_memory_save_screens(Run& run, Bytes save, Bytes typed,
                                                 std::size_t width) {
    MemorySaveFile save_file(save);
    LineByLineInput input(typed, run.output);
    run.status = run_loaded_session(save_file, input, run.output, run.error, "save file",
                                    width == 0 ? ScreenWidth{} : ScreenWidth::given(width));
    return input.screens();
}

void check_laid_out(const std::vector<std::string>& unlimited,
                    const std::vector<std::string>& laid_out, std::size_t width) {
    // Equal counts mean both sessions read their input equally often. They also keep the index
    // below within both lists, so this test has to come first.
    if (laid_out.size() != unlimited.size()) {
        broken("a session laid out for a width read its input otherwise than with none");
    }
    for (std::size_t i = 0; i < unlimited.size(); ++i) {
        const std::string fault = testing::layout_fault(unlimited[i], laid_out[i], width);
        if (!fault.empty()) {
            // The promise is a fixed text, so the width and the particular fault are printed
            // before broken ends the process.
            std::fprintf(stderr, "at %zu columns: %s\n", width, fault.c_str());
            broken("a screen laid out for a width broke the rule of its layout");
        }
    }
}

void run_json_dump(Run& run, Bytes save) {
    MemorySaveFile save_file(save);
    // The qualified name calls the program's own dump and not this wrapper of the same name.
    run.status = grimspire::run_json_dump(save_file, run.output, run.error);
}

void run_program(Run& run, const std::vector<std::string>& arguments, Bytes typed,
                 std::size_t piece) {
    PiecewiseInput input(typed, piece);
    run.status = run_inspector(arguments, input, run.output, run.error);
}

void run_comparison_of(Run& run, const ComparedSaves& saves, bool json, std::size_t width) {
    MemorySaveFile old_file(saves.one_save ? saves.new_save : saves.old_save);
    MemorySaveFile new_file(saves.new_save);
    // With one_save the same file object is given for both sides, as when a save is compared with
    // itself, and old_save plays no part. check_comparison_runs has to choose its bytes by the
    // same rule.
    run.status = run_comparison(old_file, saves.one_save ? old_file : new_file,
                                {json, saves.files, width}, run.output, run.error);
}

// A position past the end reads 0 bytes.
std::string load_message(std::size_t length) {
    // Finds the first slot that does not fit, as files are read in order and the first short one
    // ends the load. With the 16-byte header and 976-byte slots of bench/floor_common.h, a save of
    // 1000 bytes fills file 0 up to 992 and leaves 8 of 976 for file 1. A save that holds all
    // slots gives an empty message.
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

// An empty result means the save is long enough, and callers use it as "no failure expected".
// Longer saves count as whole too. The 7824 in the text is the 16-byte header and 8 slots of 976
// bytes.
std::string short_file_line(std::string_view name, std::size_t length) {
    return length >= SAVE_FILE_SIZE
               ? std::string()
               : "grimspire-inspect: '" + std::string(name) + "': " + std::to_string(length) +
                     " bytes, a save file holds at least 7824\n";
}

// An empty failure stands for a session that loaded and decides which half of the checks applies.
// The error text must equal the reason in both cases, so a session that loaded is expected to come
// with an empty one.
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

// Here failure is the line expected on standard error, with nothing at all on standard output.
// This differs from check_session_run, where the load message itself belongs on standard output.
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

// The chain's record of `comparison` under the two paths holds them as a save record holds its
// path, then the comparison that `json_text`, its --diff --json document, holds, compact.
void check_chain_record(const Comparison& comparison, std::string_view json_text,
                        std::string_view old_path, std::string_view new_path) {
    std::string record;
    append_chain_record(record, old_path, new_path, comparison);
    const std::string tail = ",\"comparison\":" + without_layout(json_text) + "}\n";
    // This wraps round when the record is shorter than the tail, but the size test on the next
    // line comes first and then ends the process before the value is used.
    const std::size_t paths_end = record.size() - tail.size();
    if (record.size() < tail.size() || record.compare(paths_end, tail.size(), tail) != 0) {
        broken("a chain's record does not end with the comparison --diff --json writes, compact");
    }
    // The paths, parsed as a record of their own.
    const nlohmann::ordered_json parsed = parsed_record(record.substr(0, paths_end) + "}\n");
    check_path_member(parsed, "old_path", old_path);
    check_path_member(parsed, "new_path", new_path);
    // Two paths and up to two hex members, so 2 to 4 in all; any further member makes the count
    // differ.
    if (parsed.size() !=
        (parsed.contains("old_path_hex") ? 3U : 2U) + (parsed.contains("new_path_hex") ? 1U : 0U)) {
        broken("a chain's record holds other than its paths and the comparison");
    }
    if (!is_valid_utf8(record) || !holds_controls_only_as(record, "\n") ||
        record.find('\n') != record.size() - 1) {
        broken("a chain's record is not one line of UTF-8 without a control character");
    }
}

void check_comparison_runs(const ComparedSaves& saves, const Run& text, const Run& json,
                           std::string_view old_path, std::string_view new_path) {
    const Bytes before = saves.one_save ? saves.new_save : saves.old_save;
    const Bytes after = saves.new_save;
    // A save compared with itself is refused once, under the old file's name, even though it
    // stands on both sides. Two short saves give two lines, the old one first.
    const std::string refusal =
        short_file_line("old save file", before.size()) +
        (saves.one_save ? std::string() : short_file_line("new save file", after.size()));
    for (const Run* run : {&text, &json}) {
        const std::string& shown = run->output.text();
        if (!is_valid_utf8(shown) || holds_terminal_control_in_utf8(shown)) {
            broken("a comparison holds a control character or is not UTF-8");
        }
        if (refusal.empty()) {
            if (!run->error.text().empty()) {
                broken("a comparison of saves that load wrote to standard error");
            }
            continue;
        }
        if (run->status != COMPARISON_TROUBLE_STATUS) {
            broken("a comparison of a save too short ended with a status other than 2");
        }
        if (!shown.empty()) {
            broken("a comparison of a save too short wrote to standard output");
        }
        if (run->error.text() != refusal) {
            broken("a comparison of a save too short showed other than a line for each");
        }
    }
    if (text.status != json.status) {
        broken("the text and the JSON comparison of the same saves ended with different statuses");
    }
    // Past this point both saves hold their whole save area, which the slot cuts in
    // check_accounted_once need.
    if (!refusal.empty()) {
        return;
    }
    SaveArea old_area;
    SaveArea new_area;
    MemorySaveFile old_file(before);
    MemorySaveFile new_file(after);
    load_save_area(old_file, old_area);
    load_save_area(new_file, new_area);
    const Comparison comparison = compare_saves(old_area, new_area, saves.files);
    // The comparison made here must pass against the raw bytes before the printed outputs are
    // measured by it; otherwise an error common to both would go unseen.
    check_accounted_once(comparison, before, after, saves.files);
    if (text.status != (comparison.same() ? SAVES_SAME_STATUS : SAVES_DIFFER_STATUS)) {
        broken("a comparison's status does not say whether anything compared differs");
    }
    const std::string& shown = text.output.text();
    if (!holds_only_short_lines(shown)) {
        broken("a text comparison has a line longer than 79 columns or not ended");
    }
    // Equal saves must give exactly the one sentence. Otherwise the headings are counted: one for
    // each pair of files and one for each header run listed.
    if (comparison.same() ? shown != "Nothing differs.\n"
                          : lines_starting(shown, "File ") != comparison.files.size() ||
                                lines_starting(shown, "Header: at ") != comparison.header.size()) {
        broken("a text comparison heads other than each pair of files and header run that differ");
    }
    // Runs before the label check, which reads the document's arrays without testing them again.
    check_comparison_document(json.output.text(), comparison, before, after);
    check_comparison_labels(shown, json.output.text());
    check_chain_record(comparison, json.output.text(), old_path, new_path);
}

void check_records(Bytes save, std::string_view path) {
    Run dump;
    run_json_dump(dump, save);
    std::string record;
    std::string csv(csv_header());
    const std::size_t columns = csv_column_count();
    std::optional<SaveImage> image;
    std::string reason;
    // What the record holds after its path: the dump's slots, compact, or the reason.
    std::string rest;
    // The dump's status decides what both the record and the CSV must hold, and whether image is
    // filled; an empty image means a refusal in the checks below.
    if (dump.status == 0) {
        MemorySaveFile file(save);
        image.emplace();
        load_save_image(file, *image);
        append_save_record(record, path, *image);
        append_csv_rows(csv, path, *image);
        const std::string compact_dump = without_layout(dump.output.text());
        // Drops only the opening brace, so {"k":1} becomes ,"k":1} and can follow the path inside
        // the record's own object. The dump's final newline went with its layout and is put back.
        rest = "," + compact_dump.substr(1, compact_dump.size() - 1) + "\n";
    } else {
        // The line standard error gets, without the program's name and the newline.
        const std::string& line = dump.error.text();
        const std::string_view prefix = "grimspire-inspect: ";
        if (!line.starts_with(prefix) || !line.ends_with('\n')) {
            broken("a dump that failed wrote no line of the program's on standard error");
        }
        reason = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        append_refusal_record(record, path, reason);
        append_csv_refusal_row(csv, path, reason);
        rest = ",\"error\":" + nlohmann::json(reason).dump() + "}\n";
    }
    // The dump's slots byte for byte, or the reason as JSON writes it, after the path.
    if (record.size() < rest.size() ||
        record.compare(record.size() - rest.size(), rest.size(), rest) != 0) {
        broken("a record holds other than the dump's slots, compact, or the reason");
    }
    if (!nlohmann::json::accept(record)) {
        broken("a record is not JSON");
    }
    const std::size_t paths_end = record.size() - rest.size();
    // The same cut as for a chain's record: what stands before the expected rest is the path and
    // perhaps its hex, closed here so that it can be parsed alone.
    const nlohmann::ordered_json parsed = parsed_record(record.substr(0, paths_end) + "}\n");
    check_path_member(parsed, "path", path);
    if (parsed.size() != (parsed.contains("path_hex") ? 2U : 1U) || !is_valid_utf8(record) ||
        !holds_controls_only_as(record, "\n") || record.find('\n') != record.size() - 1) {
        broken("a record is not its path and the rest on one line of UTF-8 without a control");
    }

    if (!is_valid_utf8(csv) || !holds_controls_only_as(csv, "\r\n")) {
        broken("the CSV is not UTF-8, or holds a control character but its line ends");
    }
    const auto rows = csv_records(csv);
    // Either the header and one row for each slot, or the header and a single refusal row.
    if (!rows || rows->size() != 1 + (image ? SLOT_COUNT : 1)) {
        broken("the CSV is not its header and a row for each file, or one for a refusal");
    }
    // The CSV has no hex column to fall back on, so its path is compared in the form
    // terminal_safe_text gives it, not byte for byte as in the record.
    const std::string shown_path = terminal_safe_text(path);
    for (std::size_t k = 0; k < rows->size(); ++k) {
        const std::vector<std::string>& row = (*rows)[k];
        if (row.size() != columns || (k > 0 && row.front() != shown_path)) {
            broken("a CSV row is not as wide as the header or begins with other than the path");
        }
        if (k == 0) {
            continue;
        }
        if (!image) {
            // A refusal fills just the first and last columns; every field between them must be
            // empty, so a reader cannot take a refused save for one with values.
            if (row.back() != terminal_safe_text(reason) ||
                std::any_of(row.begin() + 1, row.end() - 1,
                            [](const std::string& field) { return !field.empty(); })) {
                broken("a CSV refusal holds other than the path and the reason");
            }
            continue;
        }
        // Row 0 is the header, so row k belongs to slot k - 1 and shows k as its file number.
        const SlotRecord& slot = image->slots[k - 1];
        // The checksum byte as the slot stores it, whether the file is in use or not.
        const std::uint8_t stored = slot.raw[slot_field::CHECKSUM.offset];
        const std::uint8_t calculated = slot_checksum(slot.raw);
        const auto truth = [](bool value) { return value ? "true" : "false"; };
        // The last four columns are counted from the end: stored checksum, calculated checksum,
        // whether they agree, and the reason, empty for a save that loaded. Play time is shown
        // only for a file in use, while the checksums are shown for each file.
        if (row[1] != std::to_string(k) || row[2] != truth(slot.in_use) ||
            row[4] != (slot.in_use ? std::to_string(slot.play_time) : "") ||
            row[columns - 4] != std::to_string(stored) ||
            row[columns - 3] != std::to_string(calculated) ||
            row[columns - 2] != truth(calculated == stored) || !row.back().empty()) {
            broken("a CSV row holds other values than its file's");
        }
    }
}

// Compares status and standard output only. Standard error is left out because its line names the
// save by its path, which a save in memory does not have.
void check_same_run(const Run& run, const Run& other, const char* promise) {
    if (run.status != other.status || run.output.text() != other.output.text()) {
        broken(promise);
    }
}

}  // namespace grimspire::fuzz
