// make-many-saves DIR COUNT: writes COUNT saves of varied files into folders under DIR and prints
// their paths, one a line, as --saves-from reads them. The same COUNT gives the same files, and
// the first files of a larger COUNT are those of a smaller one, so a short list is a prefix of a
// long one. bench/run.py reads the saves in one process, as someone with many saves would.
//
// make-many-saves --every-byte DIR: writes the saves whose files wear, between them, every byte
// in every place of the equipment, and prints their paths: the program's dump of them names
// each byte as the program does, for a reader of the saves that needs those names.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "demo_save.hpp"

namespace {

using grimspire::SlotRecord;

// Every draw from one fixed generator, so the files are the same on every machine: the standard
// fixes the generator's numbers, though not what its distributions make of them.
class Draws {
  public:
    std::uint32_t below(std::uint32_t bound) { return any() % bound; }
    bool one_in(std::uint32_t odds) { return below(odds) == 0; }
    // The generator's numbers have 32 bits, whatever the width of the type it returns them in.
    std::uint32_t any() { return static_cast<std::uint32_t>(generator_()); }

  private:
    std::mt19937 generator_{20240933};
};

// A name of one to eight characters: letters mostly, now and then with the punctuation that CSV
// quotes and JSON escapes, and now and then any bytes at all, the controls among them.
void draw_name(Draws& draws, SlotRecord& slot) {
    constexpr std::string_view LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::string_view ODD = "ABCDEFGHIJ0123456789 .,'\"!?-";
    const std::size_t length = 1 + draws.below(grimspire::NAME_LENGTH);
    if (draws.one_in(25)) {
        std::array<std::uint8_t, grimspire::NAME_LENGTH> bytes{};
        for (std::size_t i = 0; i < length; ++i) {
            bytes[i] = static_cast<std::uint8_t>(1 + draws.below(255));
        }
        grimspire::demo::set_stored_name(slot, bytes);
        return;
    }
    const std::string_view alphabet = draws.one_in(8) ? ODD : LETTERS;
    std::string letters;
    for (std::size_t i = 0; i < length; ++i) {
        letters.push_back(alphabet[draws.below(static_cast<std::uint32_t>(alphabet.size()))]);
    }
    slot.name = grimspire::demo::name_of(letters);
}

// A number mostly from `from` to below `from + usual_count`, as a game gives it, and now and then
// any number of its width: the sum is taken unsigned, so that it wraps round as the record does.
template <typename Number>
Number draw_number(Draws& draws, std::uint32_t usual_count, std::uint32_t from = 0) {
    const std::uint32_t drawn = draws.one_in(40) ? draws.any() : from + draws.below(usual_count);
    return static_cast<Number>(drawn);
}

std::uint8_t draw_equipped(Draws& draws, std::uint32_t rows) {
    return static_cast<std::uint8_t>(draws.one_in(20) ? draws.below(256) : draws.below(rows));
}

// Everything a file holds, drawn: in use or, when not, the leftovers of a file erased.
SlotRecord draw_slot(Draws& draws, bool in_use) {
    using grimspire::STAT_BLOCK_SIZE;
    SlotRecord slot = grimspire::demo::slot_in_use();
    slot.in_use = in_use;
    // Bytes no field covers, which only the checksum sees.
    if (draws.one_in(3)) {
        for (int k = 0; k < 16; ++k) {
            slot.raw[draws.below(grimspire::SLOT_SIZE)] = static_cast<std::uint8_t>(draws.any());
        }
    }
    if (!in_use) {
        slot.raw[0] = 0;  // the mark of a file in use is gone
    }
    draw_name(draws, slot);
    slot.play_time = draw_number<std::int32_t>(draws, 60 * 3600 * 120);
    slot.level = draw_number<std::int32_t>(draws, 99, 1);
    slot.experience = draw_number<std::int32_t>(draws, 10'000'000);
    slot.hp = draw_number<std::int32_t>(draws, 10'000);
    slot.mp = draw_number<std::int32_t>(draws, 10'000);
    slot.hearts = draw_number<std::int16_t>(draws, 1'000);
    slot.max_hearts = draw_number<std::int16_t>(draws, 1'000);
    slot.subweapon = draw_number<std::int32_t>(draws, 6);
    for (std::size_t i = 0; i < STAT_BLOCK_SIZE; ++i) {
        // Now and then below zero, as a curse or a debt of the equipment leaves a stat.
        const std::uint32_t from = draws.one_in(10) ? 0U - 100U : 0U;
        slot.stat_block[i] = draw_number<std::int16_t>(draws, 1'100, from);
    }
    slot.attribute_card = draw_equipped(draws, 11);
    slot.action_card = draw_equipped(draws, 11);
    slot.armor = draw_equipped(draws, 23);
    slot.arm_1 = draw_equipped(draws, 55);
    slot.arm_2 = draw_equipped(draws, 55);
    for (std::uint8_t& owned : slot.cards_owned) {
        owned = static_cast<std::uint8_t>(draws.below(2));
    }
    for (std::uint8_t& count : slot.item_counts) {
        count = draws.one_in(3) ? static_cast<std::uint8_t>(1 + draws.below(255)) : 0;
    }
    for (std::uint8_t& owned : slot.relics_owned) {
        owned = static_cast<std::uint8_t>(draws.below(2));
    }
    slot = grimspire::demo::with_correct_checksum(slot);
    // Edited by hand, or written over in part: the stored checksum no longer matches.
    if (draws.one_in(8)) {
        slot.stored_checksum =
            static_cast<std::uint8_t>(slot.stored_checksum + 1 + draws.below(255));
    }
    return slot;
}

grimspire::demo::SaveRecords draw_save(Draws& draws, std::uint32_t number) {
    grimspire::demo::SaveRecords save;
    // The header holds the save's number, so that no two saves are the same file.
    for (std::size_t i = 0; i < 4; ++i) {
        save.header[i] = static_cast<std::uint8_t>(number >> (8 * i));
    }
    for (auto& slot : save.slots) {
        if (draws.one_in(2)) {
            slot = draw_slot(draws, true);
        } else if (draws.one_in(4)) {
            slot = draw_slot(draws, false);
        }
    }
    return save;
}

// File slot k of save j wears byte 8j + k in each place of the equipment.
grimspire::demo::SaveRecords every_byte_save(std::size_t j) {
    grimspire::demo::SaveRecords save;
    for (std::size_t k = 0; k < grimspire::SLOT_COUNT; ++k) {
        SlotRecord slot = grimspire::demo::slot_in_use();
        const auto stored = static_cast<std::uint8_t>(grimspire::SLOT_COUNT * j + k);
        slot.attribute_card = slot.action_card = slot.armor = slot.arm_1 = slot.arm_2 = stored;
        save.slots[k] = grimspire::demo::with_correct_checksum(slot);
    }
    return save;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr;
    if (file != nullptr) {
        written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        written = std::fclose(file) == 0 && written;
    }
    if (!written) {
        std::perror(path.c_str());
    }
    return written;
}

bool make_folder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.message().c_str());
    }
    return !error;
}

int write_every_byte_saves(const std::string& folder) {
    if (!make_folder(folder)) {
        return 1;
    }
    for (std::size_t j = 0; j < 256 / grimspire::SLOT_COUNT; ++j) {
        const std::string path = folder + "/every-byte-" + std::to_string(j) + ".sav";
        if (!write_file(path, grimspire::demo::save_file_bytes(every_byte_save(j)))) {
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

// The save's path: a thousand saves a folder, and now and then a name that CSV must quote.
std::string save_path(const std::string& folder, std::uint32_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(number));
    const std::string base = std::string(digits);
    std::string name = "save-" + base + ".sav";
    if (number % 50 == 7) {
        name = "save " + base + ", copy.sav";
    } else if (number % 500 == 123) {
        name = "save \"" + base + "\".sav";
    }
    return folder + "/" + base.substr(0, 3) + "/" + name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--every-byte") {
        return write_every_byte_saves(argv[2]);
    }
    char* end = nullptr;
    const unsigned long count = argc == 3 ? std::strtoul(argv[2], &end, 10) : 0;
    if (argc != 3 || end == argv[2] || *end != '\0' || count > 1'000'000) {
        std::fputs(
            "usage: make-many-saves DIR COUNT (at most 1000000)\n"
            "       make-many-saves --every-byte DIR\n",
            stderr);
        return 2;
    }
    const std::string folder = argv[1];
    Draws draws;
    for (std::uint32_t number = 0; number < count; ++number) {
        const std::string path = save_path(folder, number);
        if (number % 1000 == 0 && !make_folder(path.substr(0, path.rfind('/')))) {
            return 1;
        }
        if (!write_file(path, grimspire::demo::save_file_bytes(draw_save(draws, number)))) {
            return 1;
        }
        std::fputs(path.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
