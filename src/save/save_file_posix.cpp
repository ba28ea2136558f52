// The save file on disk through POSIX descriptors; save_file_windows.cpp is the Windows form.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "save/save_image.hpp"

namespace grimspire {

DescriptorSaveFile::~DescriptorSaveFile() {
    close(descriptor_);
}

// A file opened as a regular file has a size, and is read where it is positioned by positioned
// reads, so that positioning it takes no call into the kernel of its own; any other descriptor
// (a pipe a test gives) is positioned by the kernel, which says whether it can be.
bool DescriptorSaveFile::seek(std::uint64_t offset) {
    if (!size_ && lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) == -1) {
        error_ = errno;
        return false;
    }
    position_ = offset;
    return true;
}

// All the pieces in one call where the file delivers them whole, as a regular file does: the
// slots are eight pieces, and each call into the kernel counts (bench/run.py).
std::size_t DescriptorSaveFile::read(std::span<const std::span<std::uint8_t>> pieces) {
    std::size_t delivered = 0;
    std::size_t piece = 0;   // the first piece not yet full
    std::size_t filled = 0;  // bytes delivered from the start of that piece on
    for (;;) {
        while (piece < pieces.size() && filled >= pieces[piece].size()) {
            filled -= pieces[piece].size();
            ++piece;
        }
        if (piece == pieces.size()) {
            return delivered;
        }
        std::array<iovec, 16> vector{};
        std::size_t count = 0;
        for (std::size_t i = piece; i < pieces.size() && count < vector.size(); ++i) {
            const std::size_t skip = i == piece ? filled : 0;
            vector[count++] = {pieces[i].data() + skip, pieces[i].size() - skip};
        }
        const ssize_t n = size_ ? preadv(descriptor_, vector.data(), static_cast<int>(count),
                                         static_cast<off_t>(position_))
                                : readv(descriptor_, vector.data(), static_cast<int>(count));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The save is opened without waiting, for the open's sake, and a file system in user
        // space may pass that on to its reads: only then are reads made to wait, and tried again.
        // The open set no other flag that F_SETFL changes, so clearing them all needs no F_GETFL.
        if (n < 0 && errno == EAGAIN && !waits_) {
            waits_ = true;
            if (fcntl(descriptor_, F_SETFL, 0) == 0) {
                continue;
            }
            errno = EAGAIN;
        }
        if (n < 0) {
            error_ = errno;
        }
        if (n <= 0) {
            return delivered;
        }
        delivered += static_cast<std::size_t>(n);
        filled += static_cast<std::size_t>(n);
        position_ += static_cast<std::uint64_t>(n);
    }
}

namespace {

FileKind kind_of(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFREG:
            return FileKind::Regular;
        case S_IFDIR:
            return FileKind::Directory;
        case S_IFCHR:
            return FileKind::CharacterDevice;
        case S_IFBLK:
            return FileKind::BlockDevice;
        case S_IFIFO:
            return FileKind::Pipe;
        case S_IFSOCK:
            return FileKind::Socket;
        default:
            return FileKind::Other;
    }
}

FileIdentity identity_of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

OpenedSaveFile look_at_save_path(const char* path) {
    OpenedSaveFile looked_at;
    struct stat status {};
    if (stat(path, &status) != 0) {
        looked_at.open_error = errno;
        return looked_at;
    }
    looked_at.kind = kind_of(status.st_mode);
    looked_at.identity = identity_of(status);
    return looked_at;
}

void open_looked_at(const char* path, OpenedSaveFile& looked_at) {
    if (looked_at.open_error != 0 || looked_at.kind != FileKind::Regular) {
        return;
    }
    // O_NONBLOCK for the open: a named pipe put in the file's place would otherwise wait for a
    // writer before the check below could refuse it. It stays on, which costs no call, as the
    // reads of a regular file do not heed it; read() clears it where they do.
    int descriptor = open(path, SAVE_OPEN_FLAGS);
    if (descriptor < 0) {
        looked_at.open_error = errno;
        return;
    }
    // With standard input or output closed the open would take its number, and the menus would
    // read the save file as answers or write over it. Move it above them and leave them closed:
    // reading a closed standard input is the end of input, writing a closed output a failure.
    if (descriptor <= STDERR_FILENO) {
        const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int move_error = errno;
        close(descriptor);
        if (moved < 0) {
            looked_at.open_error = move_error;
            return;
        }
        descriptor = moved;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || kind_of(status.st_mode) != FileKind::Regular ||
        identity_of(status).device != looked_at.identity->device ||
        identity_of(status).inode != looked_at.identity->inode) {
        close(descriptor);
        looked_at.replaced = true;
        return;
    }
    looked_at.file = std::make_unique<DescriptorSaveFile>(
        descriptor, static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0)));
}

OpenedSaveFile open_save_file(const char* path) {
    OpenedSaveFile opened = look_at_save_path(path);
    open_looked_at(path, opened);
    return opened;
}

// A descriptor that fstat cannot look at is closed: nothing written to it arrives anywhere.
DescriptorFile look_at_descriptor(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return {};
    }
    return {true, identity_of(status)};
}

bool may_be_file(const DescriptorFile& descriptor, const FileIdentity& file) {
    return descriptor.on_disk &&
           (!descriptor.identity || (descriptor.identity->device == file.device &&
                                     descriptor.identity->inode == file.inode));
}

bool may_be_file(int descriptor, const FileIdentity& file) {
    return may_be_file(look_at_descriptor(descriptor), file);
}

int open_list_file(const char* path) {
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(descriptor);
        errno = EISDIR;
        return -1;
    }
    return descriptor;
}

}  // namespace grimspire
