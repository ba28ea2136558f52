// write-comparisons OUT_DIR: writes the JSON comparisons that the comparison schema's tests
// validate, each as OUT_DIR/NAME.json: the demo save against itself and against itself played on
// (both ways), every pair of its files with --files, saves whose slots hold one byte value in
// every place against such a save of other values, and random pairs.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "fixture/save_fixture.hpp"
#include "program/program.hpp"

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
        for (int i = 0; i < 100; ++i) {
            const grimspire::fixture::SavePair pair = grimspire::fixture::random_save_pair(random);
            write_comparison(out_dir / ("random-" + std::to_string(i) + ".json"), pair.old_save,
                             pair.new_save);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write-comparisons: %s\n", error.what());
        return 1;
    }
    return 0;
}
