// make-demo-save PATH: writes the demo save file that the README starts the inspector on.
#include <cstdio>
#include <vector>

#include "demo_save.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-demo-save PATH\n", stderr);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = grimspire::demo::demo_save_bytes();
    std::FILE* file = std::fopen(argv[1], "wb");
    const bool written = file != nullptr &&
                         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                         std::fclose(file) == 0;
    if (!written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
