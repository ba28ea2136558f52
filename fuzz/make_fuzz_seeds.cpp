// make-fuzz-seeds DIR: writes starting inputs for the session fuzzer, each a save file made by
// the fixture builder followed by input that walks the screens.
#include <filesystem>
#include <string>

#include "fixture/save_fixture.hpp"

namespace {

void write_seed(const std::filesystem::path& path, const grimspire::fixture::Bytes& save,
                const std::string& input) {
    grimspire::fixture::Bytes seed{static_cast<std::uint8_t>(save.size() & 0xFF),
                                   static_cast<std::uint8_t>(save.size() >> 8)};
    seed.insert(seed.end(), save.begin(), save.end());
    seed.insert(seed.end(), input.begin(), input.end());
    grimspire::fixture::write_file(path, seed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const auto demo = grimspire::fixture::demo_save().bytes();
    const std::string walk =
        "2\n\n3\n\n4\nb\n\n1\n\nq\n5\n1\nb\n\n\n8\ne\n\n\n9\n\n\n6\n\n1\n9\n\n3\n5\n2\n\n3\n\n7\n";
    write_seed(dir / "demo-walk", demo, walk);
    write_seed(dir / "empty-save", grimspire::fixture::SaveFixture{}.bytes(), "2\n3\n4\n5\n6\n1\n");
    write_seed(dir / "short-save", grimspire::fixture::resized(demo, 1000), "");
    return 0;
}
