// make-fuzz-seeds DIR: writes the session fuzzer's starting inputs, kept in fuzz/regressions/:
// save files made by the fixture builder, each with typed input that walks some of the screens,
// so that together they reach every screen, every key and every way of starting the program.
#include <filesystem>
#include <string>
#include <string_view>

#include "catalogue/catalogue.hpp"
#include "fixture/save_fixture.hpp"
#include "fuzz_input.hpp"

namespace {

using grimspire::fixture::Bytes;
using grimspire::fuzz::StartMode;

struct SeedWriter {
    std::filesystem::path dir;

    void write(std::string_view name, const Bytes& save, std::string_view typed,
               StartMode mode = StartMode::MemorySave, std::size_t input_piece = 0) const {
        grimspire::fixture::write_file(
            dir / ("seed-" + std::string(name)),
            grimspire::fuzz::encode_input(mode, input_piece, save, typed));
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
grimspire::fixture::SaveFixture odd_names_save() {
    grimspire::fixture::SaveFixture save;
    grimspire::fixture::SlotFields controls;
    controls.name = {0xC1, 0xCA, 0xDF, 0x3F, 0x40, 0x5F, 0x01, 0xC0};
    save.slots[0] = controls;
    grimspire::fixture::SlotFields high;
    high.name = {0x60, 0xBF, 0x9F, 0xE0, 0x00, 0x01, 0x02, 0x03};
    save.slots[1] = high;
    save.slots[2] = grimspire::fixture::SlotFields{};  // in use, empty name
    grimspire::fixture::SlotFields quotes;             // what JSON must escape
    quotes.name = grimspire::fixture::encode_name("\"Q\\/\"");
    save.slots[3] = quotes;
    return save;
}

// Numbers that name no card or item, and extreme values in every number shown.
grimspire::fixture::SaveFixture unknown_entries_save() {
    grimspire::fixture::SaveFixture save;
    grimspire::fixture::SlotFields slot;
    slot.name = grimspire::fixture::encode_name("ODDMENTS");
    slot.play_time = 0xFFFFFFFF;
    slot.hp = 0x80000000;
    slot.mp = 0x7FFFFFFF;
    slot.hearts = 0x8000;
    slot.max_hearts = 0x7FFF;
    slot.subweapon = 0xFFFFFFFF;
    slot.stat_block.fill(0x8000);
    slot.level = 0x80000000;
    slot.experience = 0xFFFFFFFF;
    slot.attribute_card = 200;
    slot.action_card = 250;
    slot.armor = 55;
    slot.arm_1 = 0xFF;
    slot.arm_2 = 99;
    slot.cards_owned.fill(0xFF);
    slot.item_counts.fill(0xFF);
    slot.relics_owned.fill(0x80);
    save.slots[7] = slot;
    return save;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const SeedWriter seeds{argv[1]};
    std::filesystem::create_directories(seeds.dir);
    using grimspire::fixture::resized;
    const Bytes demo = grimspire::fixture::demo_save().bytes();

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
    seeds.write("odd-names", odd_names_save().bytes(),
                "1\n1\n2\n\n3\n\n4\n\n5\n1\n\n9\n\n\n1\n2\n2\n\n5\n9\n\n\n1\n3\n2\n\n7\n");
    seeds.write("unknown-entries", unknown_entries_save().bytes(),
                "1\n8\n2\n\n3\n\n4\n1\n\n\n5\n8\n\n9\n\n\n6\n\n7\n");
    seeds.write("all-slots-empty", grimspire::fixture::SaveFixture{}.bytes(),
                "2\n\n3\n\n4\n\n5\n\n6\n\n1\n1\n\n");
    // The input ends inside a line, and then at an item page.
    seeds.write("input-ends-mid-line", demo, "5\n1\n3");
    seeds.write("input-ends-in-item-list", demo, "5\n2\n");
    seeds.write("save-longer", resized(demo, demo.size() + 100, 0xFF), "2\n\n7\n");
    seeds.write("save-short", resized(demo, 1000), "");
    seeds.write("save-tiny", resized(demo, 10), "7\n");
    seeds.write("one-byte-reads", demo, with_crlf(menu_walk), StartMode::MemorySave, 1);
    seeds.write("seven-byte-reads", demo, dss_walk(), StartMode::MemorySave, 7);
    seeds.write("file-path", demo, "1\n2\n2\n\n6\n\n7\n", StartMode::SaveFilePath);
    seeds.write("file-path-short", resized(demo, 5000), "", StartMode::SaveFilePath);
    seeds.write("no-arguments", {}, "7\n", StartMode::NoArguments);
    seeds.write("missing-file", resized(demo, 16), "7\n", StartMode::MissingFile);
    seeds.write("pipe", resized(demo, 100), "7\n", StartMode::PipeAsSave);
    seeds.write("json", demo, "", StartMode::JsonDump);
    seeds.write("json-odd-names", odd_names_save().bytes(), "", StartMode::JsonDump);
    seeds.write("json-unknown-entries", unknown_entries_save().bytes(), "", StartMode::JsonDump);
    seeds.write("json-short", resized(demo, 3000), "", StartMode::JsonDump);
    seeds.write("json-file", demo, "", StartMode::JsonDumpOfFile);
    seeds.write("json-file-short", resized(demo, 7823), "", StartMode::JsonDumpOfFile);
    return 0;
}
