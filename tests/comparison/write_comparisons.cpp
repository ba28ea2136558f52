// write-comparisons OUT_DIR: writes the JSON comparisons that the comparison schema's tests
// validate, each as OUT_DIR/NAME.json: the demo save against itself and against itself played on
// (both ways), every pair of its files with --files, saves whose slots hold one byte value in
// every place against such a save of other values, and random pairs. Beside them,
// OUT_DIR/chain.jsonl holds the JSON Lines records of a chain of those saves, under paths of every
// kind, and last the refusal of a save cut short; OUT_DIR/watch.jsonl the records a watch writes
// of the same saves as the versions of one save, under paths of text and not, stamped in zones
// east and west of Greenwich and in this one.
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "comparison/comparison.hpp"
#include "fixture/save_fixture.hpp"
#include "json/json_lines.hpp"
#include "program/program.hpp"
#include "watch/watch.hpp"

namespace {

namespace fs = std::filesystem;
using grimspire::fixture::Bytes;

void write_comparison(const fs::path& path, const Bytes& old_save, const Bytes& new_save,
                      std::optional<grimspire::FilePair> files = std::nullopt) {
    grimspire::MemorySaveFile old_file(old_save);
    grimspire::MemorySaveFile new_file(new_save);
    grimspire::StringOutput output;
    grimspire::StringOutput error;
    if (grimspire::run_comparison(old_file, new_file, {true, files}, output, error) == 2) {
        throw std::runtime_error("the saves for " + path.string() + " do not load");
    }
    std::ofstream out(path, std::ios::binary);
    out << output.text();
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Eight slots in use, slot k holding `first + k` in each of its other bytes.
Bytes every_byte_save(unsigned first) {
    Bytes save(grimspire::SLOT_BASE_OFFSET, static_cast<std::uint8_t>(first));
    for (unsigned k = 0; k < grimspire::SLOT_COUNT; ++k) {
        save.push_back(grimspire::SLOT_IN_USE_MARK);
        save.insert(save.end(), grimspire::SLOT_SIZE - 1, static_cast<std::uint8_t>(first + k));
    }
    return save;
}

// The paths of the chain's saves, in turn: plain, with a control, and two not UTF-8 (Latin-1), so
// that the pairs have neither, either and both paths in hex.
const std::array<std::string_view, 4> CHAIN_PATHS = {"saves/1.sav",
                                                     "saves/\x1b"
                                                     "2.sav",
                                                     "saves/\xe9"
                                                     "3.sav",
                                                     "saves/\xe8"
                                                     "4.sav"};

// The reason standard error gives for a save cut short, without the program's name.
std::string short_save_reason() {
    const Bytes short_save(100, 0);
    grimspire::MemorySaveFile file(short_save);
    grimspire::StringOutput output;
    grimspire::StringOutput error;
    if (grimspire::run_json_dump(file, output, error) == 0) {
        throw std::runtime_error("a save of 100 bytes loads");
    }
    const std::string line = error.text();
    const std::string prefix = "grimspire-inspect: ";
    if (line.rfind(prefix, 0) != 0 || line.back() != '\n') {
        throw std::runtime_error("unexpected line on standard error: " + line);
    }
    return line.substr(prefix.size(), line.size() - prefix.size() - 1);
}

// Each save compared with the next, one record a pair, the paths given in turn.
std::string chain_records(const std::vector<Bytes>& saves) {
    std::string records;
    for (std::size_t k = 0; k + 1 < saves.size(); ++k) {
        grimspire::MemorySaveFile old_file(saves[k]);
        grimspire::MemorySaveFile new_file(saves[k + 1]);
        grimspire::SaveArea old_area;
        grimspire::SaveArea new_area;
        grimspire::load_save_area(old_file, old_area);
        grimspire::load_save_area(new_file, new_area);
        grimspire::append_chain_record(records, CHAIN_PATHS[k % CHAIN_PATHS.size()],
                                       CHAIN_PATHS[(k + 1) % CHAIN_PATHS.size()],
                                       grimspire::compare_saves(old_area, new_area));
    }
    grimspire::append_refusal_record(records, CHAIN_PATHS.back(), short_save_reason());
    return records;
}

// The watched save's paths, in turn: plain, with a control, and not UTF-8 (Latin-1).
const std::array<std::string_view, 3> WATCH_PATHS = {"saves/game.sav",
                                                     "saves/\x1b"
                                                     "game.sav",
                                                     "saves/\xe9"
                                                     "game.sav"};

std::tm broken_down(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    return local;
}

// The stamps of the watch's records, in turn: the first, the time now here, then the ends of
// each part of a stamp and offsets of either sign, with minutes too.
std::vector<std::string> watch_stamps() {
    namespace watch = grimspire::watch;
    watch::load_local_time_zone();
    return {watch::local_time_stamp(),
            watch::format_time_stamp(broken_down(2027, 1, 4, 23, 40, 12), 3600),
            watch::format_time_stamp(broken_down(1999, 12, 31, 23, 59, 59), -(3 * 3600 + 1800)),
            watch::format_time_stamp(broken_down(2030, 10, 1, 0, 0, 0), 0),
            watch::format_time_stamp(broken_down(999, 2, 28, 9, 5, 7), 5 * 3600 + 45 * 60),
            watch::format_time_stamp(broken_down(2040, 6, 30, 12, 30, 45), -10 * 3600),
            watch::format_time_stamp(broken_down(2100, 11, 10, 19, 9, 1), 14 * 3600)};
}

// Each save taken as the next version of one watched save, one record for each version that
// differs from the one before, as the watch writes them (an unchanged rewrite writes nothing).
std::string watch_records(const std::vector<Bytes>& saves) {
    const std::vector<std::string> stamps = watch_stamps();
    std::string records;
    std::size_t written = 0;
    for (std::size_t k = 0; k + 1 < saves.size(); ++k) {
        grimspire::MemorySaveFile old_file(saves[k]);
        grimspire::MemorySaveFile new_file(saves[k + 1]);
        grimspire::SaveArea old_area;
        grimspire::SaveArea new_area;
        grimspire::load_save_area(old_file, old_area);
        grimspire::load_save_area(new_file, new_area);
        const grimspire::Comparison comparison = grimspire::compare_saves(old_area, new_area);
        if (comparison.same()) {
            continue;
        }
        grimspire::append_watch_record(records, stamps[written % stamps.size()],
                                       WATCH_PATHS[written % WATCH_PATHS.size()], comparison);
        ++written;
    }
    return records;
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-comparisons OUT_DIR\n");
        return 2;
    }
    try {
        const fs::path out_dir = argv[1];
        fs::create_directories(out_dir);
        const Bytes demo = grimspire::fixture::demo_save().bytes();
        const Bytes played_on = grimspire::fixture::demo_save_played_on().bytes();
        write_comparison(out_dir / "same.json", demo, demo);
        write_comparison(out_dir / "played-on.json", demo, played_on);
        write_comparison(out_dir / "played-back.json", played_on, demo);
        for (std::size_t k = 0; k < grimspire::SLOT_COUNT; ++k) {
            for (std::size_t l = 0; l < grimspire::SLOT_COUNT; ++l) {
                write_comparison(out_dir / ("files-" + std::to_string(k + 1) + "-" +
                                            std::to_string(l + 1) + ".json"),
                                 demo, demo, grimspire::FilePair{k, l});
            }
        }
        // Every fourth such save: each pair's 54 changed items are slow to validate.
        for (unsigned first = 0; first < 256; first += 4 * grimspire::SLOT_COUNT) {
            write_comparison(out_dir / ("every-byte-from-" + std::to_string(first) + ".json"),
                             every_byte_save(first), every_byte_save(first + 3));
        }
        std::mt19937 random(20261224);
        std::vector<Bytes> chain = {demo, played_on, demo, demo};
        for (int i = 0; i < 100; ++i) {
            const grimspire::fixture::SavePair pair = grimspire::fixture::random_save_pair(random);
            if (i < 10) {
                chain.push_back(pair.old_save);
                chain.push_back(pair.new_save);
            }
            write_comparison(out_dir / ("random-" + std::to_string(i) + ".json"), pair.old_save,
                             pair.new_save);
        }
        write_text(out_dir / "chain.jsonl", chain_records(chain));
        // The chain begins with the demo save played on, so that the first record's comparison
        // is played-on.json's.
        write_text(out_dir / "watch.jsonl", watch_records(chain));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write-comparisons: %s\n", error.what());
        return 1;
    }
    return 0;
}
