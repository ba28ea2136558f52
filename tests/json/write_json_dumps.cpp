// write-json-dumps OUT_DIR [FUZZ_INPUTS]: writes the JSON dumps that the schema's tests validate,
// each as OUT_DIR/NAME.json: the demo save's, the awkward save's, one of numbers at their edges,
// those of saves whose slots hold one byte value in every place, and, given the folder of kept
// fuzz inputs (one folder in it for each fuzz target), the dump of each one's save that loads.
// Beside them, OUT_DIR/records.jsonl holds the JSON Lines record of each of those saves but the
// fuzz inputs', under paths of every kind in turn, and the refusal of a save cut short under each.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "fuzz_input.hpp"
#include "json/awkward_save.hpp"
#include "json/json_lines.hpp"
#include "program/program.hpp"

namespace {

namespace fs = std::filesystem;
using grimspire::fixture::Bytes;

// The paths the records are given, in turn: plain, with controls, with a bidirectional control,
// and not UTF-8 (Latin-1), which has its bytes in hex beside it.
const std::array<std::string_view, 4> RECORD_PATHS = {"saves/demo.sav", "a\x1b[31m\n\".sav",
                                                      "\xe2\x80\xae"
                                                      "vas.sav",
                                                      "caf\xe9.sav"};

// The JSON Lines records written so far.
std::string records;
std::size_t records_written = 0;

void add_record(const Bytes& save) {
    grimspire::MemorySaveFile file(save);
    grimspire::SaveImage image;
    grimspire::load_save_image(file, image);
    grimspire::append_save_record(records, RECORD_PATHS[records_written++ % RECORD_PATHS.size()],
                                  image);
}

// The refusal of a save cut short under each path, with the reason standard error gives.
void add_refusals() {
    const Bytes short_save(100, 0);
    grimspire::MemorySaveFile file(short_save);
    grimspire::StringOutput output;
    grimspire::StringOutput error;
    if (grimspire::run_json_dump(file, output, error) == 0) {
        throw std::runtime_error("a save of 100 bytes loads");
    }
    std::string_view reason = error.text();
    const std::string_view prefix = "grimspire-inspect: ";
    if (!reason.starts_with(prefix) || !reason.ends_with('\n')) {
        throw std::runtime_error("unexpected line on standard error: " + error.text());
    }
    reason = reason.substr(prefix.size(), reason.size() - prefix.size() - 1);
    for (const std::string_view path : RECORD_PATHS) {
        grimspire::append_refusal_record(records, path, reason);
    }
}

// The dump of `save`, or nothing when it does not load.
std::optional<std::string> dump_of(std::span<const std::uint8_t> save) {
    grimspire::MemorySaveFile file(save);
    grimspire::StringOutput output;
    grimspire::StringOutput error;
    if (grimspire::run_json_dump(file, output, error) != 0) {
        return std::nullopt;
    }
    return output.text();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void write_dump(const fs::path& path, const Bytes& save) {
    const auto dump = dump_of(save);
    if (!dump) {
        throw std::runtime_error("the save for " + path.string() + " does not load");
    }
    write_text(path, *dump);
    add_record(save);
}

// Eight slots in use, slot k holding `first + k` in each of its other bytes: together the saves
// put every byte value in every name character, card, item id and count, and every number with
// its top bit set and clear.
Bytes every_byte_save(unsigned first) {
    Bytes save(grimspire::SLOT_BASE_OFFSET, 0);
    for (unsigned k = 0; k < grimspire::SLOT_COUNT; ++k) {
        save.push_back(grimspire::SLOT_IN_USE_MARK);
        save.insert(save.end(), grimspire::SLOT_SIZE - 1, static_cast<std::uint8_t>(first + k));
    }
    return save;
}

// File 1 with every number at the top of its width, file 2 at the bottom, both holding every
// item: the edges of each range the schema gives.
grimspire::fixture::SaveFixture edges_save() {
    using Limits32 = std::numeric_limits<std::int32_t>;
    using Limits16 = std::numeric_limits<std::int16_t>;
    grimspire::fixture::SaveFixture save;
    for (const bool top : {true, false}) {
        grimspire::SlotRecord slot = grimspire::fixture::slot_in_use();
        const std::int32_t wide = top ? Limits32::max() : Limits32::min();
        const std::int16_t narrow = top ? Limits16::max() : Limits16::min();
        slot.play_time = slot.hp = slot.mp = slot.subweapon = slot.level = slot.experience = wide;
        slot.hearts = slot.max_hearts = narrow;
        slot.stat_block.fill(narrow);
        slot.item_counts.fill(top ? 255 : 1);
        save.slots[top ? 0 : 1] = slot;
    }
    return save;
}

std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the dump of every kept input's save that loads; returns how many do.
std::size_t write_fuzz_dumps(const fs::path& inputs, const fs::path& out_dir) {
    std::size_t loaded = 0;
    for (const fs::path& path : files_in(inputs)) {
        const Bytes input = read_file(path);
        const auto decoded = grimspire::fuzz::decode_input(input);
        const auto dump = decoded ? dump_of(decoded->save) : std::nullopt;
        if (dump) {
            // Named by the target's folder too: each target's inputs are named on their own.
            write_text(out_dir / ("fuzz-" + path.parent_path().filename().string() + "-" +
                                  path.filename().string() + ".json"),
                       *dump);
            ++loaded;
        }
    }
    return loaded;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: write-json-dumps OUT_DIR [FUZZ_INPUTS]\n");
        return 2;
    }
    try {
        const fs::path out_dir = argv[1];
        fs::create_directories(out_dir);
        write_dump(out_dir / "demo.json", grimspire::fixture::demo_save().bytes());
        write_dump(out_dir / "awkward.json", grimspire::testing::awkward_save().bytes());
        write_dump(out_dir / "edges.json", edges_save().bytes());
        for (unsigned first = 0; first < 256; first += grimspire::SLOT_COUNT) {
            char name[32];
            std::snprintf(name, sizeof name, "every-byte-from-%03u.json", first);
            write_dump(out_dir / name, every_byte_save(first));
        }
        add_refusals();
        write_text(out_dir / "records.jsonl", records);
        if (argc == 3) {
            const std::size_t kept = files_in(argv[2]).size();
            const std::size_t loaded = write_fuzz_dumps(argv[2], out_dir);
            // A folder none of whose inputs loads would check nothing.
            if (loaded == 0) {
                std::fprintf(stderr, "write-json-dumps: none of the %zu inputs in %s loads\n", kept,
                             argv[2]);
                return 1;
            }
            std::printf("%zu of %zu kept fuzz inputs load\n", loaded, kept);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write-json-dumps: %s\n", error.what());
        return 1;
    }
    return 0;
}
