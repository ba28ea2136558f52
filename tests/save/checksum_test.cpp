// The slot checksum: the sum it computes over a slot image.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "save/save_image.hpp"

namespace grimspire {
namespace {

// Each row builds a slot image, sums it with slot_checksum and compares the result with a total
// that leaves out byte 9.
TEST(ChecksumSum, AddsEveryByteButTheChecksumModulo256) {
    struct Case {
        const char* what;
        // Offset and value pairs; an offset not listed keeps the background, 0x00 or 0xFF.
        std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
        bool all_ff;
        int expected;
    };
    const std::vector<Case> cases = {
        {"all zero", {}, false, 0},
        {"only the checksum byte set", {{9, 0xAB}}, false, 0},
        {"in-use mark and checksum byte", {{0, 0xFF}, {9, 0xFF}}, false, 255},
        {"first, neighbours of byte 9 and last byte",
         {{0, 0x01}, {8, 0x20}, {10, 0x02}, {975, 0x10}},
         false,
         0x33},
        {"sum wraps past 255", {{0, 0xFF}, {1, 0x02}}, false, 1},
        {"every byte 0xFF: 975 of them count", {}, true, 975 * 255 % 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The braces zero the image for each case, so nothing carries over from the row before.
        std::array<std::uint8_t, SLOT_SIZE> raw{};
        if (c.all_ff) {
            // 975 * 255 leaves 49 modulo 256; counting byte 9 too would give 48.
            raw.fill(0xFF);
        }
        for (const auto& [offset, value] : c.bytes) {
            raw[offset] = value;
        }
        EXPECT_EQ(static_cast<int>(slot_checksum(raw)), c.expected);
    }
}

}  // namespace
}  // namespace grimspire
