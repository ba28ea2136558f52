// make-fuzz-seeds DIR: writes the fuzz targets' starting inputs, kept in fuzz/regressions/, each
// target's in a folder of its own (DIR/sessions, DIR/descriptors): save files made by the save
// folder's encoder, each with typed input that walks some of the screens, so that together they
// reach every screen, every key and every way of starting the program.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "demo_save.hpp"
#include "fuzz_input.hpp"
#include "save/save_image.hpp"

namespace {

using grimspire::SlotRecord;
using grimspire::demo::name_of;
using grimspire::demo::slot_in_use;
using grimspire::fuzz::DescriptorMode;
using grimspire::fuzz::SessionMode;
namespace descriptor_setup = grimspire::fuzz::descriptor_setup;
using Bytes = std::vector<std::uint8_t>;
using Slots = std::array<std::optional<SlotRecord>, grimspire::SLOT_COUNT>;

Bytes resized(Bytes bytes, std::size_t length, std::uint8_t fill = 0) {
    bytes.resize(length, fill);
    return bytes;
}

Bytes save_bytes(const Slots& slots) {
    Slots checked;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i]) {
            checked[i] = grimspire::demo::with_correct_checksum(*slots[i]);
        }
    }
    return grimspire::demo::save_file_bytes(checked);
}

// A slot in use whose name bytes are `stored`, exactly as given.
SlotRecord slot_named(const std::array<std::uint8_t, grimspire::NAME_LENGTH>& stored) {
    SlotRecord slot = slot_in_use();
    grimspire::demo::set_stored_name(slot, stored);
    return slot;
}

// Writes one target's seeds into its folder, each of mode `usual` unless it names another.
template <typename Mode>
struct SeedWriter {
    std::filesystem::path dir;
    Mode usual;

    void write(std::string_view name, const Bytes& save, std::string_view typed) const {
        write(name, save, typed, usual);
    }
    void write(std::string_view name, const Bytes& save, std::string_view typed, Mode mode,
               std::size_t input_piece = 0) const {
        const Bytes input = grimspire::fuzz::encode_input(mode, input_piece, save, typed);
        std::ofstream(dir / ("seed-" + std::string(name)), std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()),
                   static_cast<std::streamsize>(input.size()));
    }
};

std::string with_crlf(std::string_view typed) {
    std::string out;
    for (const char c : typed) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// Every card page by its key, then lower case, then a key that names no card.
std::string dss_walk() {
    std::string typed = "4\n";
    for (const char key : std::string_view("123456789ABCDEFGHIJK")) {
        typed += {key, '\n', '\n'};
    }
    return typed + "a\n\nk\n\nL\n4\n\n7\n";
}

// Every item page of every class by its label, a lower-case label, the label past the end of
// each list, and the relics.
std::string inventory_walk() {
    constexpr std::string_view labels = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string typed = "5\n";
    for (const auto& item_class : grimspire::INVENTORY_CLASSES) {
        typed += {item_class.key, '\n'};
        const std::size_t count = item_class.last_id - item_class.first_id + 1;
        for (std::size_t i = 0; i < count; ++i) {
            typed += {labels[i], '\n', '\n'};
        }
        if (count >= 10) {
            typed += {static_cast<char>(labels[count - 1] - 'A' + 'a'), '\n', '\n'};
        }
        typed += {labels[count], '\n'};
    }
    return typed + "9\n\n0\n5\n\n7\n";
}

// Names whose bytes decode to control characters, to 0xA0 and up, to nothing at all, and to the
// characters a JSON string escapes.
Bytes odd_names_save() {
    Slots slots;
    slots[0] = slot_named({0xC1, 0xCA, 0xDF, 0x3F, 0x40, 0x5F, 0x01, 0xC0});
    slots[1] = slot_named({0x60, 0xBF, 0x9F, 0xE0, 0x00, 0x01, 0x02, 0x03});
    slots[2] = slot_in_use();           // in use, empty name
    SlotRecord quotes = slot_in_use();  // what JSON must escape
    quotes.name = name_of("\"Q\\/\"");
    slots[3] = quotes;
    return save_bytes(slots);
}

// Names that run as a script where a page builds markup from the screens: the file list shows
// them as "1. <style a", "2. onload='", "3. ;alert()" and "4. '>", one under another, so that the
// text between them falls inside a tag or an attribute. Then an entity, quotes and a control
// character, which must show as they are.
Bytes markup_names_save() {
    constexpr std::array<std::string_view, 5> names = {"<style a", "onload='", ";alert()", "'>",
                                                       "&lt;\"'\a"};
    Slots slots;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SlotRecord slot = slot_in_use();
        slot.name = name_of(names[i]);
        slots[i] = slot;
    }
    return save_bytes(slots);
}

// Numbers that name no card or item, and extreme values in every number shown.
Bytes unknown_entries_save() {
    Slots slots;
    SlotRecord slot = slot_in_use();
    slot.name = name_of("ODDMENTS");
    slot.play_time = -1;
    slot.hp = INT32_MIN;
    slot.mp = INT32_MAX;
    slot.hearts = INT16_MIN;
    slot.max_hearts = INT16_MAX;
    slot.subweapon = -1;
    slot.stat_block.fill(INT16_MIN);
    slot.level = INT32_MIN;
    slot.experience = -1;
    slot.attribute_card = 200;
    slot.action_card = 250;
    slot.armor = 55;
    slot.arm_1 = 0xFF;
    slot.arm_2 = 99;
    slot.cards_owned.fill(0xFF);
    slot.item_counts.fill(0xFF);
    slot.relics_owned.fill(0x80);
    slots[7] = slot;
    return save_bytes(slots);
}

// The typed input of a comparison: the triples that make `changed` from `save`, after `first`.
std::string comparison_typed(const Bytes& save, const Bytes& changed, std::string first = {}) {
    const Bytes patches = grimspire::fuzz::comparison_patches(save, changed);
    return first + std::string(patches.begin(), patches.end());
}

// The demo save played on: file 1 with one change of most kinds of field, a card stored as 2 for
// 1, a name byte after its end, the count of item id 0 and two bytes nothing interprets; file 2
// erased, file 3 started, bytes of empty file 8 and of the header changed. The edited file keeps
// its checksum that does not match.
Bytes demo_played_on() {
    Slots slots = grimspire::demo::demo_slots();
    SlotRecord mira = *slots[0];
    mira.level += 1;
    mira.play_time += 60 * 60 * 5;
    grimspire::set_stat_value(mira, grimspire::Stat::STR, grimspire::StatSource::Base, 99);
    mira.armor = 200;  // no armor there is
    mira.cards_owned[0] = 2;
    mira.cards_owned[2] = 1;
    mira.item_counts[0] = 4;
    mira.item_counts[41] -= 1;
    mira.relics_owned[0] = 0;
    mira.relics_owned[3] = 1;
    mira.raw[grimspire::slot_field::NAME.offset + 6] = 0xC0;  // decodes to the end, as 0 does
    mira.raw[20] = 7;
    mira.raw[21] = 8;
    slots[0] = grimspire::demo::with_correct_checksum(mira);
    slots[1].reset();
    SlotRecord wren = slot_in_use();
    wren.name = name_of("WREN");
    wren.level = 1;
    slots[2] = grimspire::demo::with_correct_checksum(wren);
    Bytes bytes = grimspire::demo::save_file_bytes(slots);
    bytes[grimspire::slot_start(7) + 100] = 1;
    bytes[3] = 0xFF;
    return bytes;
}

// The demo save with file 2 holding file 1 saved again later, a level and a potion on.
Bytes demo_saved_twice() {
    Slots slots = grimspire::demo::demo_slots();
    SlotRecord later = *slots[0];
    later.level += 1;
    later.item_counts[41] -= 1;
    slots[1] = grimspire::demo::with_correct_checksum(later);
    return grimspire::demo::save_file_bytes(slots);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const SeedWriter<SessionMode> seeds{dir / "sessions", SessionMode::MemorySave};
    const SeedWriter<DescriptorMode> descriptor_seeds{dir / "descriptors",
                                                      DescriptorMode::Descriptors};
    std::filesystem::create_directories(seeds.dir);
    std::filesystem::create_directories(descriptor_seeds.dir);
    const Bytes demo = grimspire::demo::demo_save_bytes();

    // Every main menu choice and bad keys; file 5's checksum does not match.
    const std::string menu_walk = "\na\n0\n8\nx2\n\n3\n\n6\n\n1\n5\n6\n\n2\nany text\n3\n\n7\n";
    seeds.write("main-menu", demo, menu_walk);
    // Bad numbers, an empty line repeating each, empty slots, then a file in use.
    seeds.write("file-list", demo, "1\n9\n\n0\n3\n\n8\n2\n2\n\n1\n1\n7\n");
    seeds.write("dss", demo, dss_walk());
    seeds.write("dss-all-owned", demo, "1\n5\n" + dss_walk());
    seeds.write("inventory", demo, inventory_walk());
    seeds.write("inventory-all-held", demo, "1\n5\n" + inventory_walk());
    seeds.write("crlf", demo, with_crlf(menu_walk) + "\r\r\n");
    seeds.write("odd-names", odd_names_save(),
                "1\n1\n2\n\n3\n\n4\n\n5\n1\n\n9\n\n\n1\n2\n2\n\n5\n9\n\n\n1\n3\n2\n\n7\n");
    seeds.write("markup-names", markup_names_save(), "1\n1\n2\n\n1\n5\n3\n\n7\n");
    seeds.write("json-markup-names", markup_names_save(), "", SessionMode::JsonDump);
    seeds.write("unknown-entries", unknown_entries_save(),
                "1\n8\n2\n\n3\n\n4\n1\n\n\n5\n8\n\n9\n\n\n6\n\n7\n");
    seeds.write("all-slots-empty", save_bytes({}), "2\n\n3\n\n4\n\n5\n\n6\n\n1\n1\n\n");
    // The input ends inside a line, and then at an item page.
    seeds.write("input-ends-mid-line", demo, "5\n1\n3");
    seeds.write("input-ends-in-item-list", demo, "5\n2\n");
    seeds.write("save-longer", resized(demo, demo.size() + 100, 0xFF), "2\n\n7\n");
    seeds.write("save-short", resized(demo, 1000), "");
    seeds.write("save-tiny", resized(demo, 10), "7\n");
    seeds.write("one-byte-reads", demo, with_crlf(menu_walk), SessionMode::MemorySave, 1);
    seeds.write("seven-byte-reads", demo, dss_walk(), SessionMode::MemorySave, 7);
    seeds.write("no-arguments", {}, "7\n", SessionMode::NoArguments);
    seeds.write("missing-file", resized(demo, 16), "7\n", SessionMode::MissingFile);
    seeds.write("json", demo, "", SessionMode::JsonDump);
    seeds.write("json-odd-names", odd_names_save(), "", SessionMode::JsonDump);
    seeds.write("json-unknown-entries", unknown_entries_save(), "", SessionMode::JsonDump);
    seeds.write("json-short", resized(demo, 3000), "", SessionMode::JsonDump);
    seeds.write("records", demo, "saves/demo.sav", SessionMode::Records);
    // Latin-1, ESC, a bidirectional override, a comma, a quote and a line break in the path.
    seeds.write("records-odd-path", odd_names_save(), "caf\xe9 \x1b[31m\xe2\x80\xae,\"\r\n.sav",
                SessionMode::Records);
    seeds.write("records-markup-names", markup_names_save(), "a.sav", SessionMode::Records);
    seeds.write("records-short", resized(demo, 3000), "short\xff.sav", SessionMode::Records);
    seeds.write("comparison", demo, comparison_typed(demo, demo_played_on()),
                SessionMode::Comparison);
    // Files 1 and 2 of one save: --files 1,2 with its path twice.
    namespace pair = grimspire::fuzz::comparison_pair;
    const std::string files_1_2{static_cast<char>(pair::ONE_SAVE | 1U << pair::FILE_BITS)};
    seeds.write("comparison-files", demo, comparison_typed(demo, demo_saved_twice(), files_1_2),
                SessionMode::Comparison, pair::GIVEN);
    // The screens and the comparison laid out for 40 columns (a first byte of 0) and 50 (10).
    seeds.write("width-40", demo, std::string(1, '\0') + menu_walk + dss_walk(),
                SessionMode::MemorySaveAtWidth);
    seeds.write("width-50", unknown_entries_save(),
                "\x0a1\n8\n2\n\n3\n\n4\n1\n\n\n5\n8\n\n9\n\n\n6\n\n7\n" + inventory_walk(),
                SessionMode::MemorySaveAtWidth);
    seeds.write("width-comparison-40", demo,
                comparison_typed(demo, demo_played_on(), std::string(1, '\0')),
                SessionMode::ComparisonAtWidth);

    // The save in a file or a pipe, named by its path.
    descriptor_seeds.write("file-path", demo, "1\n2\n2\n\n6\n\n7\n", DescriptorMode::SaveFilePath);
    descriptor_seeds.write("file-path-short", resized(demo, 5000), "",
                           DescriptorMode::SaveFilePath);
    descriptor_seeds.write("pipe", resized(demo, 100), "7\n", DescriptorMode::PipeAsSave);
    descriptor_seeds.write("json-file", demo, "", DescriptorMode::JsonDumpOfFile);
    descriptor_seeds.write("json-file-short", resized(demo, 7823), "",
                           DescriptorMode::JsonDumpOfFile);
    // Through pipes and socket pairs, non-blocking, in pieces of up to 7 and 3 bytes.
    const std::string non_blocking_pipes{static_cast<char>(
        descriptor_setup::INPUT_NON_BLOCKING | descriptor_setup::OUTPUT_NON_BLOCKING | 0x50)};
    descriptor_seeds.write("descriptors-pipes", demo, non_blocking_pipes + menu_walk,
                           DescriptorMode::Descriptors, 7);
    const std::string non_blocking_sockets{static_cast<char>(
        descriptor_setup::INPUT_SOCKET | descriptor_setup::OUTPUT_SOCKET |
        descriptor_setup::INPUT_NON_BLOCKING | descriptor_setup::OUTPUT_NON_BLOCKING | 0xA0)};
    descriptor_seeds.write("descriptors-sockets", demo, non_blocking_sockets + inventory_walk(),
                           DescriptorMode::Descriptors, 3);
    descriptor_seeds.write("descriptors-save-short", resized(demo, 2000), non_blocking_pipes);
    return 0;
}
