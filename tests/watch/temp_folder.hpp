// A folder of its own for a test that watches a save, removed with all it holds at the end, and
// the ways a program writes a save into it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace grimspire::testing {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = ::testing::TempDir() + "/grimspire-watch-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool made() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Writes `bytes` to an open descriptor whole; false when a write fails.
inline bool write_bytes(int descriptor, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(descriptor, bytes.data(), bytes.size());
        if (n <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// Rewrites the file at `path` in place, as a copy tool does: truncated, written, closed.
inline bool rewrite_in_place(const std::string& path, std::span<const std::uint8_t> bytes) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return false;
    }
    const bool written = write_bytes(descriptor, bytes);
    return close(descriptor) == 0 && written;
}

// Replaces the file at `path` by a rename, as an emulator does: the new version is written
// beside it whole, then moved over it.
inline bool replace_by_rename(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string beside = path + ".new";
    return rewrite_in_place(beside, bytes) && rename(beside.c_str(), path.c_str()) == 0;
}

}  // namespace grimspire::testing
