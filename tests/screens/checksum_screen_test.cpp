// What the checksum page reports for the current file's stored and computed sums.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "save/save_image.hpp"
#include "support/screen_texts.hpp"
#include "support/session_runner.hpp"

namespace grimspire {
namespace {

using fixture::Bytes;
using fixture::SaveFixture;

using testing::BYE;
using testing::checksum_match;
using testing::checksum_warning;
using testing::main_menu;

// Name "AB", level 300 and one byte in a region no field covers: 0xFF + 1 + 2 + 0x2C + 0x01 +
// 0x80 = 431, which is 175 modulo 256.
SlotRecord sample_slot(std::uint8_t stored_checksum) {
    SlotRecord slot = fixture::slot_in_use();
    slot.name = fixture::name_of("AB");
    slot.level = 300;
    slot.raw[500] = 0x80;
    slot.stored_checksum = stored_checksum;
    return slot;
}
constexpr int SAMPLE_SUM = 175;

// The slot's own stored checksum is kept, right or wrong.
Bytes with_first_slot(const SlotRecord& slot) {
    Bytes file(SLOT_BASE_OFFSET, 0);
    const Bytes image = fixture::build_slot_as_stored(slot);
    file.insert(file.end(), image.begin(), image.end());
    return fixture::resized(file, SAVE_FILE_SIZE);
}

// Runs the check twice on file 1; the page must be the same both times.
std::pair<std::string, std::string> checked_twice(const std::string& page) {
    return {"6\n\n6\n\n7\n", main_menu(1) + page + main_menu(1) + page + main_menu(1) + BYE};
}

struct SessionCase {
    const char* what;
    Bytes save;
    std::pair<std::string, std::string> session;  // input, expected output
};

std::vector<SessionCase> session_cases() {
    SaveFixture noisy_neighbours;
    noisy_neighbours.header.fill(0x55);
    noisy_neighbours.slots[0] = sample_slot(SAMPLE_SUM);
    noisy_neighbours.slots[1] = fixture::slot_in_use();
    noisy_neighbours.slots[1]->raw[100] = 0x33;

    // Everything zero but the in-use mark and the checksum byte.
    SlotRecord marked_only = fixture::slot_in_use();
    marked_only.stored_checksum = 0xFF;

    // Not in use, yet holding bytes and their correct sum.
    SlotRecord unused_with_bytes;
    unused_with_bytes.name = fixture::name_of("AB");
    unused_with_bytes.stored_checksum = 3;

    SlotRecord unused_fe = unused_with_bytes;
    unused_fe.raw[0] = 0xFE;
    unused_fe.stored_checksum = 1;  // 0xFE + 1 + 2 wraps to 1

    SaveFixture chosen;
    chosen.slots[0] = sample_slot(SAMPLE_SUM);
    chosen.slots[3] = sample_slot(0x10);
    chosen.stored_checksums[3] = 0x10;
    chosen.slots[3]->name = fixture::name_of("CD");  // 3 + 4 instead of 1 + 2
    const auto list = testing::file_list(
        {"AB", "no file", "no file", "CD", "no file", "no file", "no file", "no file"}, 1);
    const auto chosen_warning = checksum_warning(SAMPLE_SUM + 4, 0x10);

    return {
        {"stored byte equal to the sum", with_first_slot(sample_slot(SAMPLE_SUM)),
         checked_twice(checksum_match(SAMPLE_SUM))},
        {"only the stored byte changed", with_first_slot(sample_slot(SAMPLE_SUM + 1)),
         checked_twice(checksum_warning(SAMPLE_SUM, SAMPLE_SUM + 1))},
        {"stored byte above 127", with_first_slot(sample_slot(0xF0)),
         checked_twice(checksum_warning(SAMPLE_SUM, 240))},
        {"header and other slots take no part", noisy_neighbours.bytes(),
         checked_twice(checksum_match(SAMPLE_SUM))},
        {"marked slot otherwise zero with byte 9 = 0xFF", with_first_slot(marked_only),
         checked_twice(checksum_match(255))},
        {"empty file 1 with every byte zero", SaveFixture{}.bytes(),
         checked_twice(checksum_match(0))},
        {"empty file 1 holding bytes compares with 0", with_first_slot(unused_with_bytes),
         checked_twice(checksum_warning(3, 0))},
        {"file 1 marked 0xFE is empty too", with_first_slot(unused_fe),
         checked_twice(checksum_warning(1, 0))},  // 0xFE + 1 + 2 wraps to 1
        {"the chosen file is checked, not file 1",
         chosen.bytes(),
         {"1\n4\n6\n\n6\n\n7\n", main_menu(1) + list + main_menu(4) + chosen_warning +
                                     main_menu(4) + chosen_warning + main_menu(4) + BYE}},
    };
}

TEST(ChecksumScreen, ReportsMatchOrWarningForTheCurrentFile) {
    for (const auto& c : session_cases()) {
        SCOPED_TRACE(c.what);
        const auto result = testing::run_session(c.save, c.session.first);
        EXPECT_EQ(result.output, c.session.second);
        EXPECT_EQ(result.status, 0);
    }
}

}  // namespace
}  // namespace grimspire
