#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fixture/save_fixture.hpp"
#include "save/save_image.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire {
namespace {

using fixture::Bytes;
using fixture::SaveFixture;
using fixture::SlotFields;

struct LoadOutcome {
    SaveImage image;
    std::string failure;  // empty when the file loaded
};

LoadOutcome load_from(SaveFile& file) {
    LoadOutcome outcome;
    try {
        load_save_image(file, outcome.image);
    } catch (const LoadFailure& failure) {
        outcome.failure = failure.what();
    }
    return outcome;
}

LoadOutcome load_path(const std::string& path) {
    const auto file = open_save_file(path.c_str());
    if (!file) {
        ADD_FAILURE() << "could not open " << path;
        return {};
    }
    return load_from(*file);
}

// Loads `bytes` from a real file, as the program does: a file may be positioned past its end.
LoadOutcome load(const Bytes& bytes) {
    const testing::TempSaveFile file(bytes);
    return load_path(file.path());
}

SaveFixture all_slots_in_use() {
    SaveFixture save;
    for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
        SlotFields slot;
        slot.name = fixture::encode_name(std::string(1, static_cast<char>('A' + k)));
        slot.level = static_cast<std::uint32_t>(k + 1);
        save.slots[k] = slot;
    }
    return save;
}

TEST(LoaderTest, FileLengthDecidesBetweenLoadingAndTheReadError) {
    const Bytes exact = all_slots_in_use().bytes();
    ASSERT_EQ(exact.size(), 7824u);
    struct Case {
        std::size_t length;
        std::string failure;
    };
    const Case cases[] = {
        {7824, ""},
        {7823, "Error: read 975 of 976 bytes for file 7\n"},
        {1000, "Error: read 8 of 976 bytes for file 1\n"},
        {992, "Error: read 0 of 976 bytes for file 1\n"},
        {16, "Error: read 0 of 976 bytes for file 0\n"},
        {15, "Error: read 0 of 976 bytes for file 0\n"},
        {0, "Error: read 0 of 976 bytes for file 0\n"},
        {7824 + 500, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const Bytes bytes = fixture::resized(exact, c.length, 0xFF);
        EXPECT_EQ(load(bytes).failure, c.failure);
        // The fuzzer hands the loader its saves in memory: such a file must end as one on disk.
        MemorySaveFile in_memory(bytes);
        EXPECT_EQ(load_from(in_memory).failure, c.failure);
    }
}

TEST(LoaderTest, TrailingBytesChangeNothing) {
    const Bytes exact = all_slots_in_use().bytes();
    const LoadOutcome plain = load(exact);
    const LoadOutcome longer = load(fixture::resized(exact, exact.size() + 4096, 0xFF));
    ASSERT_EQ(longer.failure, "");
    for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(longer.image.slots[k].raw, plain.image.slots[k].raw);
        EXPECT_EQ(slot_name(longer.image.slots[k]), std::string(1, static_cast<char>('A' + k)));
        EXPECT_EQ(longer.image.slots[k].level, static_cast<std::int32_t>(k + 1));
    }
    EXPECT_EQ(longer.image.current_slot, 0u);
}

TEST(LoaderTest, EverySlotIsReadFromItsOwnOffsetAfterTheHeader) {
    SaveFixture save = all_slots_in_use();
    save.header.fill(0xFF);  // a header that looks like an in-use slot must not shift anything
    const LoadOutcome outcome = load(save.bytes());
    const Bytes file = save.bytes();
    for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
        const auto begin = file.begin() + static_cast<std::ptrdiff_t>(16 + 976 * k);
        EXPECT_TRUE(std::equal(begin, begin + 976, outcome.image.slots[k].raw.begin())) << k;
    }
}

TEST(LoaderTest, DecodesEveryFieldOfASlotInUse) {
    SlotFields slot;
    slot.name = fixture::encode_name("ORSOLT");
    slot.checksum = 0x5A;
    slot.play_time = 123456;
    slot.hp = 0xFFFFFFFF;
    slot.mp = 0x7FFFFFFF;
    slot.hearts = 0xFFF6;
    slot.max_hearts = 300;
    slot.subweapon = 4;
    for (std::size_t i = 0; i < STAT_BLOCK_SIZE; ++i) {
        slot.stat_block[i] = static_cast<std::uint16_t>(100 + i);
    }
    fixture::set_stat(slot, Stat::DEF, StatSource::Equip, -10);
    slot.level = 50;
    slot.experience = 0x80000000;
    slot.attribute_card = 1;
    slot.action_card = 1;
    slot.armor = 10;
    slot.arm_1 = 54;
    slot.arm_2 = 200;
    slot.cards_owned[0] = 1;
    slot.cards_owned[19] = 0x80;
    slot.item_counts[0] = 7;
    slot.item_counts[54] = 255;
    slot.relics_owned[7] = 2;
    SaveFixture save;
    save.slots[2] = slot;

    const LoadOutcome outcome = load(save.bytes());
    ASSERT_EQ(outcome.failure, "");
    const SlotRecord& r = outcome.image.slots[2];
    EXPECT_EQ(r.in_use, 1);
    EXPECT_EQ(slot_name(r), "ORSOLT");
    EXPECT_EQ(r.stored_checksum, 0x5A);
    EXPECT_EQ(r.play_time, 123456);
    EXPECT_EQ(r.hp, -1);
    EXPECT_EQ(r.mp, 2147483647);
    EXPECT_EQ(r.hearts, -10);
    EXPECT_EQ(r.max_hearts, 300);
    EXPECT_EQ(r.subweapon, 4);
    EXPECT_EQ(stat_value(r, Stat::STR, StatSource::Base), 100);
    EXPECT_EQ(stat_value(r, Stat::STR, StatSource::Unnamed), 103);
    EXPECT_EQ(stat_value(r, Stat::DEF, StatSource::Equip), -10);
    EXPECT_EQ(stat_value(r, Stat::LCK, StatSource::Unnamed), 115);
    EXPECT_EQ(r.level, 50);
    EXPECT_EQ(r.experience, -2147483647 - 1);
    EXPECT_EQ(r.attribute_card, 1);  // Salamander, row 1
    EXPECT_EQ(r.action_card, 11);    // Mercury, row 11
    EXPECT_EQ(r.armor, 10);
    EXPECT_EQ(r.arm_1, 54);
    EXPECT_EQ(r.arm_2, 200);
    EXPECT_EQ(r.cards_owned[0], 1);
    EXPECT_EQ(r.cards_owned[1], 0);
    EXPECT_EQ(r.cards_owned[19], 0x80);
    EXPECT_EQ(r.item_counts[0], 7);
    EXPECT_EQ(r.item_counts[54], 255);
    EXPECT_EQ(r.relics_owned[7], 2);
    EXPECT_EQ(r.relics_owned[0], 0);
}

TEST(LoaderTest, ActionCardShiftIsEightBitAndZeroStaysNone) {
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 0},     {1, 11},  {10, 20}, {11, 21},
                                                           {245, 255}, {246, 0}, {255, 9}};
    for (auto [stored, row] : cases) {
        SlotFields slot;
        slot.action_card = stored;
        SaveFixture save;
        save.slots[0] = slot;
        EXPECT_EQ(load(save.bytes()).image.slots[0].action_card, row) << int{stored};
    }
}

TEST(LoaderTest, NameDecoding) {
    struct Case {
        std::array<std::uint8_t, NAME_LENGTH> bytes;
        std::string name;
    };
    const Case cases[] = {
        {{1, 2, 3, 0, 5, 6, 7, 8}, "ABC"},
        {{1, 2, 0xC0, 4, 5, 6, 7, 8}, "AB"},  // 0xC0 wraps to zero
        {{0, 1, 2, 3, 4, 5, 6, 7}, ""},
        {{1, 2, 3, 4, 5, 6, 7, 8}, "ABCDEFGH"},
        {{0x21, 0x2C, 0xE0, 0xBF, 0xC1, 0, 0, 0}, "al \xFF\x01"},
    };
    for (const Case& c : cases) {
        SlotFields slot;
        slot.name = c.bytes;
        SaveFixture save;
        save.slots[0] = slot;
        EXPECT_EQ(slot_name(load(save.bytes()).image.slots[0]), c.name);
    }
}

TEST(LoaderTest, ASlotNotMarkedInUseIsNotDecoded) {
    for (std::uint8_t mark : {std::uint8_t{0x00}, std::uint8_t{0xFE}, std::uint8_t{0x01}}) {
        SlotFields slot;
        slot.in_use_mark = mark;
        slot.name = fixture::encode_name("GHOST");
        slot.hp = 500;
        slot.level = 9;
        slot.armor = 3;
        slot.cards_owned.fill(1);
        slot.item_counts.fill(4);
        slot.relics_owned.fill(1);
        slot.checksum = 0x42;
        SaveFixture save;
        save.slots[3] = slot;
        const Bytes file = save.bytes();

        const LoadOutcome outcome = load(file);
        const SlotRecord& r = outcome.image.slots[3];
        SCOPED_TRACE(int{mark});
        EXPECT_EQ(r.in_use, 0);
        EXPECT_EQ(slot_name(r), "");
        EXPECT_EQ(r.stored_checksum, 0);
        EXPECT_EQ(r.hp, 0);
        EXPECT_EQ(r.level, 0);
        EXPECT_EQ(r.armor, 0);
        EXPECT_EQ(r.cards_owned, decltype(r.cards_owned){});
        EXPECT_EQ(r.item_counts, decltype(r.item_counts){});
        EXPECT_EQ(r.relics_owned, decltype(r.relics_owned){});
        // The raw image is still kept: the checksum screen sums it.
        EXPECT_TRUE(std::equal(r.raw.begin(), r.raw.end(), file.begin() + 16 + 976 * 3));
    }
}

TEST(LoaderTest, EightEmptySlotsLoad) {
    const LoadOutcome outcome = load(SaveFixture{}.bytes());
    EXPECT_EQ(outcome.failure, "");
    for (const SlotRecord& r : outcome.image.slots) {
        EXPECT_EQ(r.in_use, 0);
    }
}

TEST(LoaderTest, AFileThatCannotBePositionedReportsTheFirstSlot) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const Bytes bytes = SaveFixture{}.bytes();
    // Less than a pipe's buffer, so the write completes before anyone reads.
    ASSERT_EQ(write(ends[1], bytes.data(), 4096), 4096);
    close(ends[1]);
    const LoadOutcome outcome = load_path("/dev/fd/" + std::to_string(ends[0]));
    close(ends[0]);
    EXPECT_EQ(outcome.failure, "Error: couldn't seek to position for savefile 0\n");
}

}  // namespace
}  // namespace grimspire
