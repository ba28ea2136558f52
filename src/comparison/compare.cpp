// What differs between two saves: the changed fields of each pair of files, then every byte that
// differs and that none of them accounts for, in runs.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "comparison/comparison.hpp"
#include "slot_view/slot_view.hpp"

namespace grimspire {
namespace {

// The longest runs of bytes that differ between `before` and `after` where `explained` is false.
std::vector<ByteRange> runs_of(std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after,
                               const std::vector<bool>& explained) {
    std::vector<ByteRange> runs;
    bool in_run = false;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool raw = before[i] != after[i] && !explained[i];
        if (raw && in_run) {
            ++runs.back().size;
        } else if (raw) {
            runs.push_back({i, 1});
        }
        in_run = raw;
    }
    return runs;
}

// A field of one value changed: it accounts for its bytes.
void add_change(std::vector<Change>& changes, ChangeKind kind, std::size_t index, ByteRange bytes) {
    Change& change = changes.emplace_back();
    change.kind = kind;
    change.index = index;
    change.bytes.push_back(bytes);
}

// A list field of one byte per entry, owned when it is not zero: what was gained and lost, each
// entry listed accounting for its own byte.
void add_owned_change(std::vector<Change>& changes, ChangeKind kind, ByteRange field,
                      std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                      std::size_t first_row) {
    Change change;
    change.kind = kind;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool had = before[i] != 0;
        const bool has = after[i] != 0;
        if (had == has) {
            continue;
        }
        (has ? change.gained : change.lost).push_back(first_row + i);
        change.bytes.push_back(slot_field::element(field, before.size(), i));
    }
    if (!change.bytes.empty()) {
        changes.push_back(std::move(change));
    }
}

// Both files in use: a change for each field whose shown value differs, in the dump's order.
std::vector<Change> field_changes(const SlotRecord& before, const SlotRecord& after) {
    std::vector<Change> changes;
    // The names as shown: up to the first zero character, which the decoded name always holds.
    if (std::string_view(before.name.data()) != std::string_view(after.name.data())) {
        add_change(changes, ChangeKind::Name, 0, slot_field::NAME);
    }
    if (before.play_time != after.play_time) {
        add_change(changes, ChangeKind::PlayTime, 0, slot_field::PLAY_TIME);
    }
    for (std::size_t i = 0; i < NUMBER_FIELDS.size(); ++i) {
        const NumberField& field = NUMBER_FIELDS[i];
        if (field.value(before) != field.value(after)) {
            add_change(changes, ChangeKind::Number, i, field.bytes);
        }
    }
    for (const StatSourceName& source : STAT_SOURCE_NAMES) {
        for (const StatName& stat : STAT_NAMES) {
            if (stat_value(before, stat.stat, source.source) !=
                stat_value(after, stat.stat, source.source)) {
                add_change(changes, ChangeKind::Stat, stat_index(stat.stat, source.source),
                           stat_field(stat.stat, source.source));
            }
        }
    }
    for (std::size_t i = 0; i < EQUIPMENT_FIELDS.size(); ++i) {
        const EquipmentField& field = EQUIPMENT_FIELDS[i];
        if (before.*field.stored != after.*field.stored) {
            add_change(changes, ChangeKind::Equipment, i, field.bytes);
        }
    }
    // Card table row 0 is "None": the slot's first card byte is row 1.
    add_owned_change(changes, ChangeKind::DssCards, slot_field::CARDS_OWNED, before.cards_owned,
                     after.cards_owned, 1);
    Change items;
    items.kind = ChangeKind::Items;
    // Id 0 is no item: its byte is only ever a raw byte.
    for (std::size_t id = 1; id < ITEM_COUNT_SIZE; ++id) {
        if (before.item_counts[id] != after.item_counts[id]) {
            items.changed.push_back(id);
            items.bytes.push_back(
                slot_field::element(slot_field::ITEM_COUNTS, ITEM_COUNT_SIZE, id));
        }
    }
    if (!items.changed.empty()) {
        changes.push_back(std::move(items));
    }
    add_owned_change(changes, ChangeKind::Relics, slot_field::RELICS_OWNED, before.relics_owned,
                     after.relics_owned, 0);
    if (before.stored_checksum != after.stored_checksum ||
        slot_checksum(before.raw) != slot_checksum(after.raw)) {
        add_change(changes, ChangeKind::Checksum, 0, slot_field::CHECKSUM);
    }
    return changes;
}

std::optional<FileComparison> compare_files(const SlotRecord& before, std::size_t old_file,
                                            const SlotRecord& after, std::size_t new_file) {
    if (before.raw == after.raw) {
        return std::nullopt;
    }
    FileComparison pair{old_file, new_file, &before, &after, {}, {}};
    if (before.in_use != after.in_use) {
        // A different save: the mark and the name say it all, every other byte with them.
        Change in_use;
        in_use.kind = ChangeKind::InUse;
        in_use.bytes = {slot_field::IN_USE,
                        {slot_field::NAME.end(), SLOT_SIZE - slot_field::NAME.end()}};
        pair.changes = {in_use};
        add_change(pair.changes, ChangeKind::Name, 0, slot_field::NAME);
    } else if (before.in_use) {
        pair.changes = field_changes(before, after);
    }
    // On the heap, as the saves are: the stack may be small.
    std::vector<bool> explained(SLOT_SIZE);
    for (const Change& change : pair.changes) {
        for (const ByteRange range : change.bytes) {
            std::fill_n(explained.begin() + static_cast<std::ptrdiff_t>(range.offset), range.size,
                        true);
        }
    }
    pair.bytes = runs_of(before.raw, after.raw, explained);
    return pair;
}

}  // namespace

Comparison compare_saves(const SaveArea& old_save, const SaveArea& new_save,
                         std::optional<FilePair> files) {
    Comparison comparison;
    comparison.old_header = &old_save.header;
    comparison.new_header = &new_save.header;
    const auto add = [&](std::size_t old_file, std::size_t new_file) {
        if (auto pair = compare_files(old_save.image.slots[old_file], old_file,
                                      new_save.image.slots[new_file], new_file)) {
            comparison.files.push_back(std::move(*pair));
        }
    };
    if (files) {
        add(files->old_file, files->new_file);
        return comparison;
    }
    comparison.header =
        runs_of(old_save.header, new_save.header, std::vector<bool>(SLOT_BASE_OFFSET));
    for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
        add(k, k);
    }
    return comparison;
}

}  // namespace grimspire
