// The save file and its eight slot images: layout, decoded records, loading, the checksum, and the
// encoder that writes a record back into an image (for the demo save and the tests).
#pragma once

#if !defined(_WIN32)
#include <fcntl.h>
#endif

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

// Where slot `slot` (counted from 0) starts in the file: the slots lie end to end after the header.
constexpr std::size_t slot_start(std::size_t slot) {
    return SLOT_BASE_OFFSET + SLOT_SIZE * slot;
}

inline constexpr std::uint8_t SLOT_IN_USE_MARK = 0xFF;
inline constexpr std::size_t NAME_LENGTH = 8;
inline constexpr std::uint8_t NAME_BIAS = 0x40;        // name byte 1 stands for 'A'
inline constexpr std::int32_t FRAMES_PER_SECOND = 60;  // play time is counted in frames

inline constexpr std::size_t STAT_BLOCK_SIZE = 16;
inline constexpr std::size_t CARDS_OWNED_COUNT = 20;
inline constexpr std::size_t ITEM_COUNT_SIZE = 55;  // ids 0..54
inline constexpr std::size_t RELICS_OWNED_COUNT = 8;

// A run of bytes of a slot image: `size` bytes from `offset`.
struct ByteRange {
    std::size_t offset = 0;
    std::size_t size = 0;

    constexpr std::size_t end() const { return offset + size; }
    constexpr bool operator==(const ByteRange&) const = default;
};

// Where each field sits inside a slot image and how many bytes it takes: the layout stated once.
// The decoder reads each field from here, the encoder writes it here, and the comparison of two
// saves counts a changed field's bytes from here. Numbers are little-endian, two's complement
// where they are signed; cards, item counts and relics are one byte each, in table order.
namespace slot_field {
inline constexpr ByteRange IN_USE{0, 1};
inline constexpr ByteRange NAME{1, NAME_LENGTH};
inline constexpr ByteRange CHECKSUM{9, 1};
inline constexpr ByteRange PLAY_TIME{144, 4};
inline constexpr ByteRange HP{710, 4};
inline constexpr ByteRange MP{718, 4};
inline constexpr ByteRange HEARTS{724, 2};
inline constexpr ByteRange MAX_HEARTS{726, 2};
inline constexpr ByteRange SUBWEAPON{728, 4};
inline constexpr ByteRange STAT_BLOCK{732, 2 * STAT_BLOCK_SIZE};
inline constexpr ByteRange LEVEL{764, 4};
inline constexpr ByteRange EXPERIENCE{768, 4};
inline constexpr ByteRange ATTRIBUTE_CARD{772, 1};
inline constexpr ByteRange ACTION_CARD{773, 1};
inline constexpr ByteRange ARMOR{774, 1};
inline constexpr ByteRange ARM_1{775, 1};
inline constexpr ByteRange ARM_2{776, 1};
inline constexpr ByteRange CARDS_OWNED{780, CARDS_OWNED_COUNT};
inline constexpr ByteRange ITEM_COUNTS{900, ITEM_COUNT_SIZE};
inline constexpr ByteRange RELICS_OWNED{967, RELICS_OWNED_COUNT};

// Element `index` of a field of `count` equal elements: a number of the stat block, or the byte
// of one card, item id or relic.
constexpr ByteRange element(ByteRange field, std::size_t count, std::size_t index) {
    const std::size_t size = field.size / count;
    return {field.offset + size * index, size};
}
}  // namespace slot_field

// The four stats of the stat block and the four sources each one is summed from. The block is
// stored stat by stat: STR Base, STR Equip, STR DSS, STR ????, then DEF, INT and LCK alike.
enum class Stat : std::size_t { STR, DEF, INT, LCK };
enum class StatSource : std::size_t { Base, Equip, DSS, Unnamed };
inline constexpr std::size_t STAT_SOURCE_COUNT = 4;

// Where one stat from one source is in the stat block, counted in numbers.
constexpr std::size_t stat_index(Stat stat, StatSource source) {
    return static_cast<std::size_t>(stat) * STAT_SOURCE_COUNT + static_cast<std::size_t>(source);
}

// The stat and the source of the stat block's number `index`, as stat_index counts them.
constexpr Stat stat_at(std::size_t index) {
    return static_cast<Stat>(index / STAT_SOURCE_COUNT);
}
constexpr StatSource stat_source_at(std::size_t index) {
    return static_cast<StatSource>(index % STAT_SOURCE_COUNT);
}

// The two bytes of one stat from one source.
constexpr ByteRange stat_field(Stat stat, StatSource source) {
    return slot_field::element(slot_field::STAT_BLOCK, STAT_BLOCK_SIZE, stat_index(stat, source));
}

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

    friend constexpr bool operator==(const SlotRecord&, const SlotRecord&) = default;
};

// The checksum byte the slot stores: decoded for a file in use, and for one not in use, whose
// fields are not decoded, as it lies in the raw image, which its calculated sum is summed from.
constexpr std::uint8_t stored_checksum_byte(const SlotRecord& record) {
    return record.in_use ? record.stored_checksum : record.raw[slot_field::CHECKSUM.offset];
}

struct SaveImage {
    std::array<SlotRecord, SLOT_COUNT> slots{};
    std::size_t current_slot = 0;  // 0-based; every screen shows this slot
};

// The bytes before the first slot, which no field of the program's covers.
using SaveHeader = std::array<std::uint8_t, SLOT_BASE_OFFSET>;

// The whole save area, header included: what a comparison of two saves reads.
struct SaveArea {
    SaveHeader header{};
    SaveImage image;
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
#if !defined(_WIN32)
    std::uint64_t position_ = 0;  // where the next positioned read starts
    bool waits_ = false;          // O_NONBLOCK has been cleared
#endif
};

// A file as the file system knows it, under any path or descriptor. On Windows the device is
// the volume's serial number and the inode the file's id on that volume, which takes 128 bits on
// ReFS; elsewhere the upper half of the inode is 0.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t inode_upper = 0;
};

// What a path turned out to name when it was opened.
enum class FileKind { Regular, Directory, CharacterDevice, BlockDevice, Pipe, Socket, Other };

struct OpenedSaveFile {
    std::unique_ptr<DescriptorSaveFile> file;  // empty when the path was refused or not opened
    // errno of the failed look or open; 0 where the path was refused for what it names, as
    // `kind` says, or replaced.
    int open_error = 0;
    FileKind kind = FileKind::Other;  // a regular file's size() is the file system's (0 in /proc)
    // The file whatever the path to it: another descriptor on the same device and inode, such as
    // a standard output sent into it, is this file. Known once the path has been looked at.
    std::optional<FileIdentity> identity;
    // The path named another file, or no regular file, when it was opened than when it was
    // looked at: something replaced it in between, and it was closed unread.
    bool replaced = false;
};

// Looks at what `path` names and opens it for reading only if it is a regular file, never as
// standard input, output or error, even when those are closed, and says what it found. Anything
// but a regular file is refused without being opened: opening a named pipe releases a writer
// waiting on it, and opening a device can act on it (a serial line raises its modem lines).
// Reading one could wait forever or take bytes from other readers, so the caller refuses it
// before reading a byte. On Windows `path` is UTF-8, as the entry gives the arguments, and is
// opened as UTF-16; a path that names a DOS device (COM1, nul.sav, C:\x\CON) is a character
// device there, and is not opened.
OpenedSaveFile open_save_file(const char* path);

#if !defined(_WIN32)
// The flags open_save_file opens a save with: for reading only, without waiting for a writer (a
// named pipe put in the file's place), never as a controlling terminal, and closed on exec. A
// sandbox that lets a run open further saves lets through an open with exactly these.
inline constexpr int SAVE_OPEN_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The two steps of open_save_file, apart so that a test can replace the file between them: the
// look, which opens nothing, and the open of a regular file looked at, which checks that the
// descriptor is the file that was looked at.
OpenedSaveFile look_at_save_path(const char* path);
void open_looked_at(const char* path, OpenedSaveFile& looked_at);
#endif

// Whether what is written to `descriptor` may go into `file`: it is the same file, or a file on
// disk that cannot be told apart from it, which a caller that only reads `file` must not write
// into either. The descriptor is identified as open_save_file identifies the file it opens.
bool may_be_file(int descriptor, const FileIdentity& file);

// What a descriptor is open on, looked at once, for a run that asks may_be_file of it for many
// saves, one after another, and may not look at it again once it is confined.
struct DescriptorFile {
    bool on_disk = false;                  // false: no file that a save could be
    std::optional<FileIdentity> identity;  // on disk but none: it cannot be told from any file
};
DescriptorFile look_at_descriptor(int descriptor);
bool may_be_file(const DescriptorFile& descriptor, const FileIdentity& file);

// Opens the file that lists the paths of saves, for reading only, as it is: a regular file, a
// pipe or a FIFO alike (a FIFO waits for its writer). Returns the descriptor, or -1 with errno
// set; a folder is refused with EISDIR.
int open_list_file(const char* path);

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

// The same with the header read too, in the same one read, from the start of the file; it fails
// as load_save_image does, with the same messages.
void load_save_area(SaveFile& file, SaveArea& area);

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
