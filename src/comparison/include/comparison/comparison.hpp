// The comparison of two saves (--diff): each field of a file that changed, by the dump's name for
// it, and every other byte of the save area that differs, by its offset, so that each differing
// byte is accounted for exactly once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/save_image.hpp"

namespace grimspire {

// Two files to compare, one of each save, counted from 0. Without a pair, each file of the old
// save is compared with the file of the same number in the new one, and the headers too.
struct FilePair {
    std::size_t old_file = 0;
    std::size_t new_file = 0;
};

// What a change is of, in the order the changes of a file are listed.
enum class ChangeKind {
    InUse,  // the slot is in use on one side only: this and a Name change account for it all
    Name,
    PlayTime,
    Number,     // NUMBER_FIELDS[index]
    Stat,       // the stat block's number `index` (stat_index)
    Equipment,  // EQUIPMENT_FIELDS[index]
    DssCards,   // gained and lost: card table rows
    Items,      // changed: item ids
    Relics,     // gained and lost: relic table rows
    Checksum,
};

struct Change {
    ChangeKind kind = ChangeKind::Name;
    std::size_t index = 0;
    std::vector<std::size_t> gained;
    std::vector<std::size_t> lost;
    std::vector<std::size_t> changed;
    // The bytes of the slot that this change accounts for.
    std::vector<ByteRange> bytes;
};

// A compared pair of files whose bytes differ. The records are the compared saves' own.
struct FileComparison {
    std::size_t old_file = 0;  // counted from 0
    std::size_t new_file = 0;
    const SlotRecord* old_record = nullptr;
    const SlotRecord* new_record = nullptr;
    std::vector<Change> changes;
    // The runs of adjacent bytes that differ and that no change accounts for, in the slot.
    std::vector<ByteRange> bytes;
};

struct Comparison {
    const SaveHeader* old_header = nullptr;  // the compared saves' own
    const SaveHeader* new_header = nullptr;
    // The runs of header bytes that differ, in the file; none when a pair of files is compared.
    std::vector<ByteRange> header;
    std::vector<FileComparison> files;

    bool same() const { return header.empty() && files.empty(); }
};

// Compares the save areas; the result points into both, which must outlive it.
Comparison compare_saves(const SaveArea& old_save, const SaveArea& new_save,
                         std::optional<FilePair> files = std::nullopt);

// The words the text gives a compared pair of files and each of its changes, which the JSON
// carries beside them, so that both say the same. Each is 8-bit text, as the JSON writer takes
// it: a name's characters 0xA0 to 0xFF as those values, its control characters as '?'.
// The pair's heading: "File K: NAME", "File K -> file L: NAME", "File K: NAME -> no file".
std::string file_label(const FileComparison& pair);
// What the change's line begins with, as "Level" or "STR Base"; empty for a change that the
// pair's heading says, of a file in use on one side only.
std::string change_label(const FileComparison& pair, const Change& change);

// The comparison for a reader, in lines of at most 79 columns, names made safe for a terminal;
// one line when nothing differs. Laid out for a `width` (0: none), its lines break as the
// screens' do, and a list that does not fit as it is breaks before W - 1 columns.
std::string comparison_text(const Comparison& comparison, std::size_t width = 0);

// The comparison as one JSON document (doc/grimspire-inspect-diff.schema.json), its last line
// ended by a newline.
std::string comparison_json(const Comparison& comparison);

// Appends the JSON Lines record of one pair of a chain of saves (--diff --jsonl):
// {"old_path":P,"new_path":Q,"comparison":C} and a newline, C being the object comparison_json
// writes, compact, and each path written as the save records write theirs (with its bytes in hex
// beside it, "old_path_hex" or "new_path_hex", when it is not valid UTF-8).
void append_chain_record(std::string& out, std::string_view old_path, std::string_view new_path,
                         const Comparison& comparison);

}  // namespace grimspire
