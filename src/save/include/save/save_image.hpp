// The save file and its eight slot images: layout, decoded records, loading, the checksum, and the
// encoder that writes a record back into an image (for the demo save and the tests).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace grimspire {

inline constexpr std::size_t SLOT_BASE_OFFSET = 16;  // header bytes before slot 1
inline constexpr std::size_t SLOT_SIZE = 976;
inline constexpr std::size_t SLOT_COUNT = 8;
inline constexpr std::size_t SAVE_FILE_SIZE = SLOT_BASE_OFFSET + SLOT_COUNT * SLOT_SIZE;

inline constexpr std::uint8_t SLOT_IN_USE_MARK = 0xFF;
inline constexpr std::size_t NAME_LENGTH = 8;
inline constexpr std::uint8_t NAME_BIAS = 0x40;        // name byte 1 stands for 'A'
inline constexpr std::int32_t FRAMES_PER_SECOND = 60;  // play time is counted in frames

inline constexpr std::size_t STAT_BLOCK_SIZE = 16;
inline constexpr std::size_t CARDS_OWNED_COUNT = 20;
inline constexpr std::size_t ITEM_COUNT_SIZE = 55;  // ids 0..54
inline constexpr std::size_t RELICS_OWNED_COUNT = 8;

// Where each field sits inside a slot image; multi-byte fields are little-endian.
namespace slot_offset {
inline constexpr std::size_t IN_USE = 0;
inline constexpr std::size_t NAME = 1;
inline constexpr std::size_t CHECKSUM = 9;
inline constexpr std::size_t PLAY_TIME = 144;
inline constexpr std::size_t HP = 710;
inline constexpr std::size_t MP = 718;
inline constexpr std::size_t HEARTS = 724;
inline constexpr std::size_t MAX_HEARTS = 726;
inline constexpr std::size_t SUBWEAPON = 728;
inline constexpr std::size_t STAT_BLOCK = 732;
inline constexpr std::size_t LEVEL = 764;
inline constexpr std::size_t EXPERIENCE = 768;
inline constexpr std::size_t ATTRIBUTE_CARD = 772;
inline constexpr std::size_t ACTION_CARD = 773;
inline constexpr std::size_t ARMOR = 774;
inline constexpr std::size_t ARM_1 = 775;
inline constexpr std::size_t ARM_2 = 776;
inline constexpr std::size_t CARDS_OWNED = 780;
inline constexpr std::size_t ITEM_COUNTS = 900;
inline constexpr std::size_t RELICS_OWNED = 967;
}  // namespace slot_offset

// The four stats of the stat block and the four sources each one is summed from. The block is
// stored stat by stat: STR Base, STR Equip, STR DSS, STR ????, then DEF, INT and LCK alike.
enum class Stat : std::size_t { STR, DEF, INT, LCK };
enum class StatSource : std::size_t { Base, Equip, DSS, Unnamed };

struct SlotRecord {
    std::array<std::uint8_t, SLOT_SIZE> raw{};
    bool in_use = false;
    std::uint8_t stored_checksum = 0;
    // Decoded characters; a zero ends the name as shown, characters after it are kept.
    std::array<char, NAME_LENGTH + 1> name{};
    std::int32_t play_time = 0;  // frames
    std::int32_t hp = 0;
    std::int32_t mp = 0;
    std::int16_t hearts = 0;
    std::int16_t max_hearts = 0;
    std::int32_t subweapon = 0;
    std::array<std::int16_t, STAT_BLOCK_SIZE> stat_block{};
    std::int32_t level = 0;
    std::int32_t experience = 0;
    // Cards and items as the slot stores them; the catalogue's lookups turn them into rows.
    std::uint8_t attribute_card = 0;
    std::uint8_t action_card = 0;  // 1 is the first action card
    std::uint8_t armor = 0;
    std::uint8_t arm_1 = 0;
    std::uint8_t arm_2 = 0;
    // One byte per card and per relic, in table order; non-zero means owned.
    std::array<std::uint8_t, CARDS_OWNED_COUNT> cards_owned{};
    std::array<std::uint8_t, ITEM_COUNT_SIZE> item_counts{};
    std::array<std::uint8_t, RELICS_OWNED_COUNT> relics_owned{};
};

struct SaveImage {
    std::array<SlotRecord, SLOT_COUNT> slots{};
    std::size_t current_slot = 0;  // 0-based; every screen shows this slot
};

// Loading ends the program when the file is cut short or cannot be positioned; the message is
// the one the user sees. A type of the program's own, as its other endings are: std::runtime_error
// would link the old reference-counted string, and all it needs, into the static program.
struct LoadFailure {
    std::string message;
    // How far the file reached: the bytes before the slot that could not be read, and those of
    // it that arrived.
    std::uint64_t length_seen = 0;
    int error_number = 0;  // errno of the failed seek or read; 0 when the file just ended
    bool seek_failed = false;
    // The file ended before the size it had when it was opened: it shrank while it was read.
    // `length_seen` is then that size; where the read stopped may be a size it never had.
    bool changed_while_read = false;

    const char* what() const { return message.c_str(); }
};

// What loading a file of `length` bytes meets: the short read of the first slot it cannot hold
// whole (a position past the end reads nothing). Only for a length under SAVE_FILE_SIZE.
LoadFailure short_file_failure(std::uint64_t length);

// What loading meets when the file cannot be positioned at its first slot, where it starts.
LoadFailure seek_failure(int error_number);

// What the loader reads a save file through: positioned reads of raw bytes, nothing else.
class SaveFile {
  public:
    virtual ~SaveFile() = default;
    // Positions the next read `offset` bytes from the start; a position past the end succeeds.
    virtual bool seek(std::uint64_t offset) = 0;
    // Fills `pieces` one after another, as one read of their whole length would: until all are
    // full, the file ends or a read fails; returns the bytes delivered to them in all.
    virtual std::size_t read(std::span<const std::span<std::uint8_t>> pieces) = 0;
    // The errno of the last seek or read that failed, 0 if none did.
    virtual int last_error() const { return 0; }
    // The length before anything is read, where the file has one.
    virtual std::optional<std::uint64_t> size() const { return std::nullopt; }
};

// A save file on disk, opened for reading only and closed with this object.
class DescriptorSaveFile final : public SaveFile {
  public:
    DescriptorSaveFile(int descriptor, std::optional<std::uint64_t> size)
        : descriptor_(descriptor), size_(size) {}
    ~DescriptorSaveFile() override;
    DescriptorSaveFile(const DescriptorSaveFile&) = delete;
    DescriptorSaveFile& operator=(const DescriptorSaveFile&) = delete;

    bool seek(std::uint64_t offset) override;
    std::size_t read(std::span<const std::span<std::uint8_t>> pieces) override;
    int last_error() const override { return error_; }
    std::optional<std::uint64_t> size() const override { return size_; }
    int descriptor() const { return descriptor_; }

  private:
    int descriptor_;
    std::optional<std::uint64_t> size_;
    int error_ = 0;
};

// A file as the file system knows it, under any path or descriptor. On Windows the device is
// the volume's serial number and the inode the file's index on that volume.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// What a path turned out to name when it was opened.
enum class FileKind { Regular, Directory, CharacterDevice, BlockDevice, Pipe, Socket, Other };

struct OpenedSaveFile {
    std::unique_ptr<DescriptorSaveFile> file;  // empty when the open failed
    int open_error = 0;                        // errno of the failed open
    FileKind kind = FileKind::Other;  // a regular file's size() is the file system's (0 in /proc)
    // The file whatever the path to it: another descriptor on the same device and inode, such as
    // a standard output sent into it, is this file. Known once the file has opened.
    std::optional<FileIdentity> identity;
};

// Opens `path` for reading without ever waiting (a named pipe nobody writes to opens at once)
// and never as standard input, output or error, even when those are closed, and says what it
// opened. Reading anything but a regular file could wait forever or take bytes from other
// readers (a device, a pipe, a kernel log), so the caller refuses it before reading a byte. On
// Windows `path` is UTF-8, as the entry gives the arguments, and is opened as UTF-16.
OpenedSaveFile open_save_file(const char* path);

// Save bytes held in memory, positioned like a file on disk; for tests and the fuzzer.
class MemorySaveFile final : public SaveFile {
  public:
    explicit MemorySaveFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool seek(std::uint64_t offset) override;
    std::size_t read(std::span<const std::span<std::uint8_t>> pieces) override;
    std::optional<std::uint64_t> size() const override { return bytes_.size(); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

// Reads the eight slot images from `file` and decodes those in use. Throws LoadFailure on a
// failed seek or a short read, and before reading anything when the file's size() is short.
void load_save_image(SaveFile& file, SaveImage& image);

// Fills the decoded fields of `record` from its raw image.
void decode_slot(SlotRecord& record);

// The name as stored up to its first zero character.
std::string slot_name(const SlotRecord& record);

// One stat's value from one source, in the stat block as it is stored.
std::int16_t stat_value(const SlotRecord& record, Stat stat, StatSource source);
void set_stat_value(SlotRecord& record, Stat stat, StatSource source, std::int16_t value);

// The character a stored name byte stands for: the byte plus the bias, and zero for a zero byte,
// which ends the name. 0xC0 wraps to zero and so ends it too.
char name_character(std::uint8_t stored);

// Sum of the slot image's bytes modulo 256, the checksum byte itself counted as 0.
std::uint8_t slot_checksum(std::span<const std::uint8_t, SLOT_SIZE> raw);

using SlotImage = std::array<std::uint8_t, SLOT_SIZE>;

// The image that decodes to `record`: its raw image with every decoded field written over it,
// the checksum byte being `stored_checksum`. The mark is 0xFF for a record in use and raw[0]
// otherwise, so a record can describe a slot that holds data but is not in use. Each name
// character is stored less the bias; a zero character keeps a raw byte that decodes to zero (0 or
// 0xC0) and is 0 otherwise. So the image of a slot in use, decoded and encoded, is what it was.
SlotImage encode_slot(const SlotRecord& record);

}  // namespace grimspire
