#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "save/save_image.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire {
namespace {

using fixture::Bytes;
using fixture::SaveFixture;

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
    const OpenedSaveFile opened = open_save_file(path.c_str());
    if (!opened.file) {
        ADD_FAILURE() << "could not open " << path;
        return {};
    }
    return load_from(*opened.file);
}

// Loads `bytes` from a real file, as the program does: a file may be positioned past its end.
LoadOutcome load(const Bytes& bytes) {
    const testing::TempSaveFile file(bytes);
    return load_path(file.path());
}

SaveFixture all_slots_in_use() {
    SaveFixture save;
    for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
        SlotRecord slot = fixture::slot_in_use();
        slot.name = fixture::name_of(std::string(1, static_cast<char>('A' + k)));
        slot.level = static_cast<std::int32_t>(k + 1);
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

// The comparison reads the header too, in the same one read from the start of the file: it finds
// the slots the menus find, and a file too short ends it with the menus' message.
TEST(LoaderTest, TheSaveAreaIsTheHeaderAndTheSlotsTheMenusRead) {
    SaveFixture save = all_slots_in_use();
    for (std::size_t i = 0; i < SLOT_BASE_OFFSET; ++i) {
        save.header[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    const Bytes exact = save.bytes();
    for (const std::size_t length : {7824u, 7823u, 1000u, 992u, 16u, 15u, 0u, 7824u + 500u}) {
        SCOPED_TRACE(length);
        const Bytes bytes = fixture::resized(exact, length, 0xFF);
        const testing::TempSaveFile on_disk(bytes);
        const OpenedSaveFile opened = open_save_file(on_disk.path().c_str());
        ASSERT_TRUE(opened.file);
        MemorySaveFile in_memory(bytes);
        for (SaveFile* file :
             {static_cast<SaveFile*>(opened.file.get()), static_cast<SaveFile*>(&in_memory)}) {
            SaveArea area;
            std::string failure;
            try {
                load_save_area(*file, area);
            } catch (const LoadFailure& caught) {
                failure = caught.what();
            }
            const LoadOutcome slots = load(bytes);
            EXPECT_EQ(failure, slots.failure);
            if (failure.empty()) {
                EXPECT_EQ(area.header, save.header);
                for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
                    EXPECT_EQ(area.image.slots[k].raw, slots.image.slots[k].raw) << k;
                    EXPECT_EQ(area.image.slots[k].level, slots.image.slots[k].level) << k;
                }
            }
        }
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

// Both files fill the pieces as one read of their whole length would, wherever the pieces end
// and wherever the file does. Each case seeks, reads into pieces of the given sizes and must
// find the file's bytes from that offset, delivered in order, on a file on disk and in memory.
TEST(SaveFileTest, PiecesAreFilledInOrderUpToTheEndOfTheFile) {
    Bytes bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    const testing::TempSaveFile temp(bytes);
    struct Case {
        std::uint64_t offset;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {0, {300}},
        {0, {10, 0, 20, 270}},  // an empty piece in the middle
        {16, {100, 100, 100}},  // the file ends inside the third
        {100, {200, 5}},        // ... and exactly where a piece ends
        {299, {1, 1}},
        {300, {4}},                            // at the end: nothing
        {400, {4, 4}},                         // past it: nothing
        {0, std::vector<std::size_t>(40, 8)},  // more pieces than one call takes
        {0, {}},
    };
    for (const Case& c : cases) {
        const OpenedSaveFile on_disk = open_save_file(temp.path().c_str());
        ASSERT_TRUE(on_disk.file);
        MemorySaveFile in_memory(bytes);
        for (SaveFile* file :
             {static_cast<SaveFile*>(on_disk.file.get()), static_cast<SaveFile*>(&in_memory)}) {
            SCOPED_TRACE(::testing::Message()
                         << "offset " << c.offset << ", " << c.sizes.size() << " pieces, "
                         << (file == &in_memory ? "in memory" : "on disk"));
            std::vector<Bytes> buffers;
            for (const std::size_t size : c.sizes) {
                buffers.emplace_back(size, 0xEE);
            }
            std::vector<std::span<std::uint8_t>> pieces(buffers.begin(), buffers.end());
            ASSERT_TRUE(file->seek(c.offset));
            const std::size_t arrived = file->read(pieces);
            const std::size_t start = std::min<std::size_t>(c.offset, bytes.size());
            std::size_t wanted = 0;
            for (const std::size_t size : c.sizes) {
                wanted += size;
            }
            ASSERT_EQ(arrived, std::min(wanted, bytes.size() - start));
            Bytes got;
            for (const Bytes& buffer : buffers) {
                got.insert(got.end(), buffer.begin(), buffer.end());
            }
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(arrived),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(start)));
            // Nothing is written past what arrived.
            EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(arrived), got.end(),
                                    [](std::uint8_t byte) { return byte == 0xEE; }));
        }
    }
}

// Where the bytes come a few at a time (a read may end inside a piece), the pieces still fill in
// order. A pipe stands in for such a file: the program refuses pipes, the reader does not care.
TEST(SaveFileTest, PiecesFillInOrderWhenTheBytesComeAFewAtATime) {
    Bytes bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 5 + 3);
    }
    for (const std::vector<std::size_t>& sizes :
         {std::vector<std::size_t>{10, 0, 20, 270}, std::vector<std::size_t>(40, 8)}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        std::thread writer([&] {
            for (std::size_t at = 0; at < bytes.size(); at += 7) {
                const std::size_t count = std::min<std::size_t>(7, bytes.size() - at);
                if (write(ends[1], bytes.data() + at, count) != static_cast<ssize_t>(count)) break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            close(ends[1]);
        });
        DescriptorSaveFile file(ends[0], std::nullopt);  // closes its end
        std::vector<Bytes> buffers;
        for (const std::size_t size : sizes) {
            buffers.emplace_back(size, 0xEE);
        }
        std::vector<std::span<std::uint8_t>> pieces(buffers.begin(), buffers.end());
        const std::size_t arrived = file.read(pieces);
        writer.join();
        Bytes got;
        for (const Bytes& buffer : buffers) {
            got.insert(got.end(), buffer.begin(), buffer.end());
        }
        got.resize(std::min(got.size(), bytes.size()));
        EXPECT_EQ(arrived, got.size());
        EXPECT_EQ(got,
                  Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(got.size())));
    }
}

// The layout pinned from outside the code: literal byte offsets, the bytes put there, and the
// value each field must decode to. Every multi-byte field is little-endian; the ends of each run
// are checked, so a field moved by one byte or a run one short shows.
TEST(SlotLayout, EveryFieldDecodesFromItsLiteralOffset) {
    struct Row {
        const char* field;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        std::function<std::int64_t(const SlotRecord&)> value;
        std::int64_t expected;
    };
    const Row rows[] = {
        {"checksum", 9, {0x5A}, [](const SlotRecord& r) { return r.stored_checksum; }, 0x5A},
        {"play time",
         144,
         {0x40, 0xE2, 0x01, 0x00},
         [](const SlotRecord& r) { return r.play_time; },
         123456},
        {"hp", 710, {0xFF, 0xFF, 0xFF, 0xFF}, [](const SlotRecord& r) { return r.hp; }, -1},
        {"mp", 718, {0xFF, 0xFF, 0xFF, 0x7F}, [](const SlotRecord& r) { return r.mp; }, INT32_MAX},
        {"hearts", 724, {0xF6, 0xFF}, [](const SlotRecord& r) { return r.hearts; }, -10},
        {"max hearts", 726, {0x2C, 0x01}, [](const SlotRecord& r) { return r.max_hearts; }, 300},
        {"subweapon",
         728,
         {0x04, 0, 0, 0x01},
         [](const SlotRecord& r) { return r.subweapon; },
         0x01000004},
        {"STR Base",
         732,
         {0x64, 0x00},
         [](const SlotRecord& r) { return stat_value(r, Stat::STR, StatSource::Base); },
         100},
        {"STR ????",
         738,
         {0x67, 0x00},
         [](const SlotRecord& r) { return stat_value(r, Stat::STR, StatSource::Unnamed); },
         103},
        {"DEF Equip",
         742,
         {0xF6, 0xFF},
         [](const SlotRecord& r) { return stat_value(r, Stat::DEF, StatSource::Equip); },
         -10},
        {"INT DSS",
         752,
         {0x00, 0x80},
         [](const SlotRecord& r) { return stat_value(r, Stat::INT, StatSource::DSS); },
         INT16_MIN},
        {"LCK ????",
         762,
         {0xFF, 0x7F},
         [](const SlotRecord& r) { return stat_value(r, Stat::LCK, StatSource::Unnamed); },
         INT16_MAX},
        {"level", 764, {0x32, 0, 0, 0}, [](const SlotRecord& r) { return r.level; }, 50},
        {"experience",
         768,
         {0, 0, 0, 0x80},
         [](const SlotRecord& r) { return r.experience; },
         INT32_MIN},
        {"attribute card", 772, {7}, [](const SlotRecord& r) { return r.attribute_card; }, 7},
        {"action card", 773, {250}, [](const SlotRecord& r) { return r.action_card; }, 250},
        {"armor", 774, {10}, [](const SlotRecord& r) { return r.armor; }, 10},
        {"arm 1", 775, {54}, [](const SlotRecord& r) { return r.arm_1; }, 54},
        {"arm 2", 776, {200}, [](const SlotRecord& r) { return r.arm_2; }, 200},
        {"first card owned", 780, {1}, [](const SlotRecord& r) { return r.cards_owned[0]; }, 1},
        {"last card owned",
         799,
         {0x80},
         [](const SlotRecord& r) { return r.cards_owned[19]; },
         0x80},
        {"count of id 0", 900, {7}, [](const SlotRecord& r) { return r.item_counts[0]; }, 7},
        {"count of id 54", 954, {255}, [](const SlotRecord& r) { return r.item_counts[54]; }, 255},
        {"first relic owned", 967, {3}, [](const SlotRecord& r) { return r.relics_owned[0]; }, 3},
        {"last relic owned", 974, {2}, [](const SlotRecord& r) { return r.relics_owned[7]; }, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        Bytes file(SAVE_FILE_SIZE, 0);
        const std::size_t slot_start = 16 + 976 * 2;  // file 3
        file[slot_start] = 0xFF;
        std::copy(row.bytes.begin(), row.bytes.end(),
                  file.begin() + static_cast<std::ptrdiff_t>(slot_start + row.offset));
        const LoadOutcome outcome = load(file);
        ASSERT_EQ(outcome.failure, "");
        const SlotRecord& record = outcome.image.slots[2];
        EXPECT_TRUE(record.in_use);
        EXPECT_EQ(row.value(record), row.expected);

        // The encoder writes the field back where it was, and nothing else.
        const SlotImage image = encode_slot(record);
        EXPECT_TRUE(std::equal(image.begin(), image.end(),
                               file.begin() + static_cast<std::ptrdiff_t>(slot_start)));
        SlotRecord rebuilt = fixture::slot_in_use();
        rebuilt.stored_checksum = record.stored_checksum;
        rebuilt.play_time = record.play_time;
        rebuilt.hp = record.hp;
        rebuilt.mp = record.mp;
        rebuilt.hearts = record.hearts;
        rebuilt.max_hearts = record.max_hearts;
        rebuilt.subweapon = record.subweapon;
        rebuilt.stat_block = record.stat_block;
        rebuilt.level = record.level;
        rebuilt.experience = record.experience;
        rebuilt.attribute_card = record.attribute_card;
        rebuilt.action_card = record.action_card;
        rebuilt.armor = record.armor;
        rebuilt.arm_1 = record.arm_1;
        rebuilt.arm_2 = record.arm_2;
        rebuilt.cards_owned = record.cards_owned;
        rebuilt.item_counts = record.item_counts;
        rebuilt.relics_owned = record.relics_owned;
        const SlotImage from_fields = encode_slot(rebuilt);  // over a zero image
        EXPECT_TRUE(std::equal(from_fields.begin(), from_fields.end(),
                               file.begin() + static_cast<std::ptrdiff_t>(slot_start)));
    }
}

// Any image of a slot in use, decoded and encoded again, is the image it was, bytes no field
// covers and names holding 0xC0 included.
TEST(SlotEncoder, DecodeThenEncodeGivesTheSameImage) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 200; ++round) {
        SlotRecord record;
        for (auto& byte : record.raw) {
            byte = static_cast<std::uint8_t>(random());
        }
        record.raw[0] = 0xFF;
        if (round % 4 == 0) {
            record.raw[3] = 0xC0;
            record.raw[5] = 0x00;
        }
        record.in_use = true;
        decode_slot(record);
        const SlotImage image = encode_slot(record);
        ASSERT_TRUE(std::equal(image.begin(), image.end(), record.raw.begin()))
            << "round " << round;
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
        SlotRecord slot = fixture::slot_in_use();
        fixture::set_stored_name(slot, c.bytes);
        SaveFixture save;
        save.slots[0] = slot;
        EXPECT_EQ(slot_name(load(save.bytes()).image.slots[0]), c.name);
    }
}

TEST(LoaderTest, ASlotNotMarkedInUseIsNotDecoded) {
    for (std::uint8_t mark : {std::uint8_t{0x00}, std::uint8_t{0xFE}, std::uint8_t{0x01}}) {
        SlotRecord slot;
        slot.raw[0] = mark;
        slot.name = fixture::name_of("GHOST");
        slot.hp = 500;
        slot.level = 9;
        slot.armor = 3;
        slot.cards_owned.fill(1);
        slot.item_counts.fill(4);
        slot.relics_owned.fill(1);
        slot.stored_checksum = 0x42;
        SaveFixture save;
        save.slots[3] = slot;
        save.stored_checksums[3] = 0x42;
        const Bytes file = save.bytes();

        const LoadOutcome outcome = load(file);
        const SlotRecord& r = outcome.image.slots[3];
        SCOPED_TRACE(int{mark});
        EXPECT_FALSE(r.in_use);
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

// Save bytes in memory whose length is not known before they are read, as those of a file that
// was cut short after it was opened: reading them is what finds them short.
class UnsizedSaveFile final : public SaveFile {
  public:
    explicit UnsizedSaveFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool seek(std::uint64_t offset) override { return bytes_.seek(offset); }
    std::size_t read(std::span<const std::span<std::uint8_t>> pieces) override {
        return bytes_.read(pieces);
    }

  private:
    MemorySaveFile bytes_;
};

// Each save of a list is read into the image the one before was read into: what it holds then is
// what it would hold read into a new image, whatever the save before held, and a file not in use
// has no decoded field but its raw image, also where the read came short.
TEST(LoaderTest, AnImageReadAgainHoldsOnlyTheSaveReadLast) {
    SaveFixture leftovers;
    for (const std::size_t k : {1u, 4u, 7u}) {
        SlotRecord slot = fixture::slot_in_use();
        slot.in_use = false;
        slot.raw[0] = 0x00;
        slot.name = fixture::name_of("GHOST");
        leftovers.slots[k] = slot;
    }
    leftovers.slots[2] = fixture::slot_in_use();
    leftovers.header.fill(0x5C);
    SaveFixture earlier = all_slots_in_use();
    earlier.header.fill(0xAB);
    const Bytes before = earlier.bytes();
    const Bytes again = leftovers.bytes();
    for (const std::size_t length :
         {again.size(), std::size_t{5000}, std::size_t{1000}, std::size_t{10}, std::size_t{0}}) {
        SCOPED_TRACE(length);
        const Bytes cut = fixture::resized(again, length, 0);
        SaveArea fresh;
        SaveArea reused;
        MemorySaveFile first(before);
        load_save_area(first, reused);
        std::string fresh_failure, reused_failure;
        for (auto [area, failure] :
             {std::pair{&fresh, &fresh_failure}, std::pair{&reused, &reused_failure}}) {
            UnsizedSaveFile file(cut);
            try {
                load_save_area(file, *area);
            } catch (const LoadFailure& caught) {
                *failure = caught.what();
            }
        }
        EXPECT_EQ(reused_failure, fresh_failure);
        EXPECT_EQ(fresh_failure.empty(), length == again.size());
        EXPECT_EQ(reused.header, fresh.header);
        for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
            SCOPED_TRACE(k);
            const SlotRecord& slot = reused.image.slots[k];
            EXPECT_TRUE(slot == fresh.image.slots[k]);
            const std::size_t start = std::min<std::size_t>(cut.size(), 16 + 976 * k);
            const std::size_t end = std::min<std::size_t>(cut.size(), 16 + 976 * (k + 1));
            EXPECT_TRUE(std::equal(cut.begin() + static_cast<std::ptrdiff_t>(start),
                                   cut.begin() + static_cast<std::ptrdiff_t>(end),
                                   slot.raw.begin()));
            EXPECT_TRUE(std::all_of(slot.raw.begin() + static_cast<std::ptrdiff_t>(end - start),
                                    slot.raw.end(), [](std::uint8_t byte) { return byte == 0; }));
            EXPECT_EQ(slot.in_use, fresh_failure.empty() && k == 2);
            if (!slot.in_use) {
                SlotRecord empty;
                empty.raw = slot.raw;
                EXPECT_TRUE(slot == empty);
            }
        }
    }
}

TEST(LoaderTest, EightEmptySlotsLoad) {
    const LoadOutcome outcome = load(SaveFixture{}.bytes());
    EXPECT_EQ(outcome.failure, "");
    for (const SlotRecord& r : outcome.image.slots) {
        EXPECT_FALSE(r.in_use);
    }
}

TEST(LoaderTest, AFileThatCannotBePositionedReportsTheFirstSlot) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const Bytes bytes = SaveFixture{}.bytes();
    // Less than a pipe's buffer, so the write completes before anyone reads.
    ASSERT_EQ(write(ends[1], bytes.data(), 4096), 4096);
    close(ends[1]);
    // Read through the descriptor itself: open_save_file refuses a pipe before it opens it.
    DescriptorSaveFile pipe_file(ends[0], std::nullopt);
    const LoadOutcome outcome = load_from(pipe_file);
    EXPECT_EQ(outcome.failure, "Error: couldn't seek to position for savefile 0\n");
}

// The path is looked at, then opened; a file put in its place in between (a named pipe, or
// another file) is closed unread, and only the file looked at is ever read.
TEST(LoaderTest, APathReplacedBetweenTheLookAndTheOpenIsRefused) {
    const Bytes bytes = SaveFixture{}.bytes();
    const testing::TempSaveFile save(bytes);
    const std::string other = save.path() + ".other";
    struct Case {
        const char* what;
        std::function<void()> replace;
        bool replaced;
    };
    const Case cases[] = {
        {"left as it was", [] {}, false},
        {"a named pipe put in its place", [&] { ASSERT_EQ(mkfifo(other.c_str(), 0600), 0); }, true},
        {"another regular file put in its place", [&] { fixture::write_file(other, bytes); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(save.path().c_str());  // the pipe a case before may have left
        fixture::write_file(save.path(), bytes);
        OpenedSaveFile opened = look_at_save_path(save.path().c_str());
        ASSERT_EQ(opened.kind, FileKind::Regular);
        c.replace();
        if (c.replaced) {
            ASSERT_EQ(std::rename(other.c_str(), save.path().c_str()), 0);
        }
        open_looked_at(save.path().c_str(), opened);
        EXPECT_EQ(opened.replaced, c.replaced);
        EXPECT_EQ(opened.file == nullptr, c.replaced);
        EXPECT_EQ(opened.open_error, 0);
        if (opened.file) {
            EXPECT_EQ(opened.file->size(), bytes.size());
        }
    }
}

}  // namespace
}  // namespace grimspire
