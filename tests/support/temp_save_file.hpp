// A save file written to the test temporary folder for the length of a test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "fixture/save_fixture.hpp"

namespace grimspire::testing {

class TempSaveFile {
  public:
    explicit TempSaveFile(const fixture::Bytes& bytes) : path_(unique_path()) {
        fixture::write_file(path_, bytes);
    }
    ~TempSaveFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    TempSaveFile(const TempSaveFile&) = delete;
    TempSaveFile& operator=(const TempSaveFile&) = delete;

    std::string path() const { return path_.string(); }

  private:
    // Named by test, process and count, so that two runs at once on one machine never share one.
    static std::filesystem::path unique_path() {
        static std::atomic<unsigned> counter{0};
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test != nullptr ? std::string(test->name()) : "save";
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        return std::filesystem::path(::testing::TempDir()) /
               ("grimspire-" + name + "-" + std::to_string(getpid()) + "-" +
                std::to_string(counter++) + ".sav");
    }

    std::filesystem::path path_;
};

}  // namespace grimspire::testing
