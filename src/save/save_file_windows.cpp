// The save file on disk through the Windows API and the C runtime's descriptors;
// save_file_posix.cpp is the POSIX form.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "save/save_image.hpp"

namespace grimspire {

DescriptorSaveFile::~DescriptorSaveFile() {
    _close(descriptor_);
}

bool DescriptorSaveFile::seek(std::uint64_t offset) {
    if (_lseeki64(descriptor_, static_cast<long long>(offset), SEEK_SET) == -1) {
        error_ = errno;
        return false;
    }
    return true;
}

// The C runtime has no gathering read: one read per piece, as many as it takes to fill it.
std::size_t DescriptorSaveFile::read(std::span<const std::span<std::uint8_t>> pieces) {
    std::size_t delivered = 0;
    for (const std::span<std::uint8_t> piece : pieces) {
        std::size_t filled = 0;
        while (filled < piece.size()) {
            const auto wanted =
                static_cast<unsigned>(std::min<std::size_t>(piece.size() - filled, INT_MAX));
            const int n = _read(descriptor_, piece.data() + filled, wanted);
            if (n < 0) {
                error_ = errno;
            }
            if (n <= 0) {
                return delivered;
            }
            filled += static_cast<std::size_t>(n);
            delivered += static_cast<std::size_t>(n);
        }
    }
    return delivered;
}

namespace {

// The path as Windows names files, in UTF-16. The entry (main_windows.cpp) writes each argument
// in UTF-8, a surrogate without its pair as if it were a character (as WTF-8 does), so that every
// name Windows can hold comes back here as it was. Bytes that are no character, which the
// command line cannot give, each become U+FFFD and name no file.
std::wstring wide_path(std::string_view path) {
    std::wstring wide;
    wide.reserve(path.size());
    std::size_t at = 0;
    while (at < path.size()) {
        const auto lead = static_cast<unsigned char>(path[at]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        constexpr std::uint32_t LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        constexpr std::uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        std::uint32_t point = lead & LEAD_BITS[length];
        bool valid = length > 0 && at + length <= path.size();
        for (std::size_t i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(path[at + i]);
            valid = (next & 0xC0) == 0x80;
            point = (point << 6) | (next & 0x3FU);
        }
        if (!valid || point < SMALLEST[length] || point > 0x10FFFF) {
            wide.push_back(L'\uFFFD');
            ++at;
            continue;
        }
        if (point >= 0x10000) {
            point -= 0x10000;
            wide.push_back(static_cast<wchar_t>(0xD800 + (point >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + (point & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(point));
        }
        at += length;
    }
    return wide;
}

// The errno that the C runtime's own open gives for the system's error, so that the reason is
// the runtime's strerror text, worded the same on every Windows in every language.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_LOCK_VIOLATION:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_DRIVE_LOCKED:
            return EACCES;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_NOT_ENOUGH_QUOTA:
            return ENOMEM;
        default:
            break;
    }
    // The write-protected disk, the sharing violation and their neighbours.
    if (error >= ERROR_WRITE_PROTECT && error <= ERROR_SHARING_BUFFER_EXCEEDED) {
        return EACCES;
    }
    return EINVAL;
}

// What a path names outside the files on disk, known from its full form alone: a DOS device
// (COM1, nul.sav, C:\x\CON, whose full forms begin \\.\), a named pipe's end, or a name in the
// system's own namespace of devices (\\?\ and a name without a folder, such as \\?\COM1 or
// the volume \\?\C:, and anything under \\?\GLOBALROOT). Opening one may act on it (a serial
// line raises its modem lines), and wine reports a DOS device with a plain file's attributes,
// so it is refused unopened. Any other path is a file's, or names nothing.
std::optional<FileKind> device_named(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return std::nullopt;  // the open that follows says what is wrong with the path
    }
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return std::nullopt;
    }
    full.resize(length);
    const auto begins = [&full](std::wstring_view start) {
        return full.size() >= start.size() &&
               CompareStringOrdinal(full.data(), static_cast<int>(start.size()), start.data(),
                                    static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
    };
    if (begins(L"\\\\.\\pipe\\")) {
        return FileKind::Pipe;
    }
    if (begins(L"\\\\.\\") || begins(L"\\\\?\\GLOBALROOT\\") ||
        (begins(L"\\\\?\\") && full.find(L'\\', 4) == std::wstring::npos)) {
        return FileKind::CharacterDevice;
    }
    return std::nullopt;
}

// A file on disk as the file system knows it: its 128-bit id and its volume's serial number where
// the system gives them (ReFS needs all 128 bits), else the 64-bit index and the serial of older
// calls, which on NTFS is the same id. The save and each standard stream are identified by this
// one function, so that the two are alike whichever of the calls answered.
std::optional<FileIdentity> identity_of(HANDLE handle) {
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        // The id's bytes in the system's order, which on Windows is little-endian: the low half
        // first, where the 64-bit index of NTFS lies.
        FileIdentity identity{id.VolumeSerialNumber, 0, 0};
        static_assert(sizeof id.FileId.Identifier == 2 * sizeof identity.inode);
        std::memcpy(&identity.inode, &id.FileId.Identifier[0], sizeof identity.inode);
        std::memcpy(&identity.inode_upper, &id.FileId.Identifier[sizeof identity.inode],
                    sizeof identity.inode_upper);
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information)) {
        return FileIdentity{
            information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow, 0};
    }
    return std::nullopt;
}

// The older call gives a 32-bit serial, so serials are compared in those bits. A serial of 0 is
// none known: wine gives it, with the right id, for a file a Linux shell sent a stream into, and
// the ids alone then decide.
bool same_file(const FileIdentity& one, const FileIdentity& other) {
    const auto serial = static_cast<std::uint32_t>(one.device);
    const auto other_serial = static_cast<std::uint32_t>(other.device);
    return (serial == 0 || other_serial == 0 || serial == other_serial) &&
           one.inode == other.inode && one.inode_upper == other.inode_upper;
}

}  // namespace

OpenedSaveFile open_save_file(const char* path) {
    OpenedSaveFile opened;
    const std::wstring wide = wide_path(path);
    if (const std::optional<FileKind> device = device_named(wide)) {
        opened.kind = *device;
        return opened;
    }
    // Shared with every writer, as a save the emulator still holds open must open too. A folder
    // opens only with backup semantics, and is then refused as a folder, as on other systems.
    // Opening never waits: a named pipe without a free end fails at once.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        opened.open_error = errno_of(GetLastError());
        return opened;
    }
    std::optional<std::uint64_t> size;
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_CHAR) {
        opened.kind = FileKind::CharacterDevice;
    } else if (type == FILE_TYPE_PIPE) {
        opened.kind = FileKind::Pipe;
    } else if (type == FILE_TYPE_DISK) {
        // A file that cannot be identified stays refused: a stream sent into it could not be
        // told from one sent elsewhere.
        opened.identity = identity_of(handle);
        FILE_STANDARD_INFO standard{};
        if (opened.identity &&
            GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
            opened.kind = standard.Directory ? FileKind::Directory : FileKind::Regular;
            if (!standard.Directory) {
                size =
                    static_cast<std::uint64_t>(std::max<LONGLONG>(standard.EndOfFile.QuadPart, 0));
            }
        }
    }
    // The C runtime keeps descriptors 0 to 2 for the standard streams even when they have no
    // handle, so the save file's is never one of them.
    const int descriptor =
        _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        opened.open_error = errno;
        opened.identity.reset();
        CloseHandle(handle);
        return opened;
    }
    opened.file = std::make_unique<DescriptorSaveFile>(descriptor, size);
    return opened;
}

// A descriptor without a handle, or with one to something other than a disk file (a console, a
// pipe, NUL), writes into no file. A disk file that neither call identifies may be any, this one
// too.
DescriptorFile look_at_descriptor(int descriptor) {
    if (descriptor < 0) {
        return {};
    }
    // The runtime hands the handle out as an integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
        return {};
    }
    return {true, identity_of(handle)};
}

bool may_be_file(const DescriptorFile& descriptor, const FileIdentity& file) {
    return descriptor.on_disk && (!descriptor.identity || same_file(*descriptor.identity, file));
}

bool may_be_file(int descriptor, const FileIdentity& file) {
    return may_be_file(look_at_descriptor(descriptor), file);
}

int open_list_file(const char* path) {
    const int descriptor = _wopen(wide_path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    struct _stat64 status {};
    if (descriptor >= 0 && _fstat64(descriptor, &status) == 0 &&
        (status.st_mode & _S_IFMT) == _S_IFDIR) {
        _close(descriptor);
        errno = EISDIR;
        return -1;
    }
    return descriptor;
}

}  // namespace grimspire
