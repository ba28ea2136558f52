// make-demo-save DEMO [LATER]: writes the demo save file that the README starts the inspector on,
// and the same save played on, to compare the two with --diff.
#include <cstdio>
#include <vector>

#include "demo_save.hpp"

namespace {

bool write_file(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    bool written = file != nullptr;
    if (file != nullptr) {
        written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        written = std::fclose(file) == 0 && written;
    }
    if (!written) {
        std::perror(path);
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: make-demo-save DEMO [LATER]\n", stderr);
        return 2;
    }
    if (!write_file(argv[1], grimspire::demo::demo_save_bytes())) {
        return 1;
    }
    if (argc == 3 && !write_file(argv[2], grimspire::demo::demo_later_save_bytes())) {
        return 1;
    }
    return 0;
}
