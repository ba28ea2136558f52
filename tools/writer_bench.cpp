// writer-bench FORM REPEATS: appends the demo save's JSON Lines record (FORM jsonl) or CSV rows
// (csv), or writes its pretty dump (json), REPEATS times from the image loaded once in memory, as
// a batch of saves would, and writes the last one to standard output: the loop that callgrind
// counts the instructions of for each byte written (doc/performance.md).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "csv/csv_rows.hpp"
#include "demo_save.hpp"
#include "json/json_dump.hpp"
#include "json/json_lines.hpp"
#include "save/save_image.hpp"

int main(int argc, char** argv) {
    if (argc != 3 || std::atol(argv[2]) < 1) {
        std::fprintf(stderr, "usage: writer-bench jsonl|csv|json REPEATS\n");
        return 2;
    }
    const std::string form = argv[1];
    const long repeats = std::atol(argv[2]);
    const std::vector<std::uint8_t> bytes = grimspire::demo::demo_save_bytes();
    grimspire::MemorySaveFile file(bytes);
    grimspire::SaveImage image;
    grimspire::load_save_image(file, image);
    std::string out;
    std::size_t written = 0;
    for (long k = 0; k < repeats; ++k) {
        out.clear();
        if (form == "jsonl") {
            grimspire::append_save_record(out, "demo.sav", image);
        } else if (form == "csv") {
            grimspire::append_csv_rows(out, "demo.sav", image);
        } else if (form == "json") {
            out = grimspire::json_dump_text(image);
        } else {
            std::fprintf(stderr, "writer-bench: no form '%s'\n", form.c_str());
            return 2;
        }
        written += out.size();
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fprintf(stderr, "writer-bench: %zu bytes written in all\n", written);
    return 0;
}
