// The words of a comparison that the text and the JSON share: each pair's heading and the name
// at the start of each change's line.
#include <string>

#include "comparison/comparison.hpp"
#include "slot_view/slot_view.hpp"
#include "text/characters.hpp"

namespace grimspire {
namespace {

// The name as the screens show it, but in 8-bit characters: each control character as '?'.
void append_name_or_no_file(std::string& label, const SlotRecord& record) {
    if (!record.in_use) {
        label.append("no file");
        return;
    }
    for (const char c : slot_name(record)) {
        label.push_back(is_control_character(static_cast<unsigned char>(c)) ? '?' : c);
    }
}

}  // namespace

std::string file_label(const FileComparison& pair) {
    std::string label = "File " + std::to_string(pair.old_file + 1);
    if (pair.new_file != pair.old_file) {
        label.append(" -> file ").append(std::to_string(pair.new_file + 1));
    }
    label.append(": ");
    append_name_or_no_file(label, *pair.old_record);
    if (pair.old_record->in_use != pair.new_record->in_use) {
        label.append(" -> ");
        append_name_or_no_file(label, *pair.new_record);
    }
    return label;
}

std::string change_label(const FileComparison& pair, const Change& change) {
    switch (change.kind) {
        case ChangeKind::InUse:
            return {};
        case ChangeKind::Name:
            // A file started or erased: the heading names it on both sides.
            return pair.old_record->in_use == pair.new_record->in_use ? "Name" : "";
        case ChangeKind::PlayTime:
            return "Elapsed time";
        case ChangeKind::Number:
            return std::string(NUMBER_FIELDS[change.index].label);
        case ChangeKind::Stat:
            return std::string(stat_name(stat_at(change.index)).key) + " " +
                   std::string(stat_source_name(stat_source_at(change.index)).label);
        case ChangeKind::Equipment:
            return std::string(EQUIPMENT_FIELDS[change.index].label);
        case ChangeKind::DssCards:
            return "DSS cards";
        case ChangeKind::Items:
            return "Items";
        case ChangeKind::Relics:
            return "Relics";
        case ChangeKind::Checksum:
            return "Checksum";
    }
    return {};
}

}  // namespace grimspire
