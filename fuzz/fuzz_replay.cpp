// TARGET_replay PATH...: runs the fuzz target it is linked with once on each file named and on each
// file inside each directory named, without libFuzzer, so that any build replays the kept inputs.
// An input that breaks a promise aborts the run; the last name printed is that input. An input the
// target cannot run (of the other target's kind, say) fails the replay too.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The files named by `path`, a directory's in name order; empty when there are none.
std::vector<std::filesystem::path> inputs_at(const std::filesystem::path& path) {
    if (!std::filesystem::is_directory(path)) {
        if (std::filesystem::is_regular_file(path)) {
            return {path};
        }
        return {};
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_DIRECTORY...\n", program_invocation_short_name);
        return 2;
    }
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const auto files = inputs_at(argv[i]);
        // A path that holds nothing would make a replay that passes without trying anything.
        if (files.empty()) {
            std::fprintf(stderr, "%s: no input files at %s\n", program_invocation_short_name,
                         argv[i]);
            return 1;
        }
        for (const auto& file : files) {
            std::printf("%s\n", file.c_str());
            std::fflush(stdout);
            std::ifstream stream(file, std::ios::binary);
            if (!stream) {
                std::fprintf(stderr, "%s: cannot read %s\n", program_invocation_short_name,
                             file.c_str());
                return 1;
            }
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream),
                                                  std::istreambuf_iterator<char>()};
            if (LLVMFuzzerTestOneInput(bytes.data(), bytes.size()) != 0) {
                std::fprintf(stderr, "%s: %s is no input of this target\n",
                             program_invocation_short_name, file.c_str());
                return 1;
            }
            ++replayed;
        }
    }
    std::printf("%zu inputs replayed, none broke a promise\n", replayed);
    return 0;
}
