/*
 * Sets up the kernel objects that a run of the program works on: a save as an in-memory file or a
 * filled pipe, each opened by path, and channels whose far side a thread serves. The thread polls
 * both directions, sends the typed input in pieces and gathers output until the stream ends. That
 * end comes once the program's end of the output channel is closed, so close it before finish() or
 * the join waits forever. No lock is needed: during the run the thread touches peer ends and the
 * caller program ends.
 */
#include "descriptors.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace grimspire::fuzz {

MemoryFile::MemoryFile(Bytes bytes) : descriptor_(memfd_create("save", MFD_CLOEXEC)) {
    if (descriptor_ < 0) {
        broken("memfd_create failed");
    }
    // Writing leaves this descriptor's offset at the end, but opening path() makes a new file
    // description that starts at 0.
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = write(descriptor_, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            broken("writing the save file failed");
        }
        written += static_cast<std::size_t>(n);
    }
}

MemoryFile::~MemoryFile() {
    close(descriptor_);
}

std::string MemoryFile::path() const {
    return "/proc/self/fd/" + std::to_string(descriptor_);
}

FilledPipe::FilledPipe(Bytes bytes) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        broken("pipe2 failed");
    }
    // One non-blocking write takes what fits and drops the rest, as nobody reads yet. An empty
    // save skips it, because a write of 0 bytes returns 0 and would count as a failure.
    if (!bytes.empty() && write(ends[1], bytes.data(), bytes.size()) <= 0) {
        broken("filling the pipe failed");
    }
    close(ends[1]);
    read_end_ = ends[0];
}

FilledPipe::~FilledPipe() {
    close(read_end_);
}

std::string FilledPipe::path() const {
    return "/proc/self/fd/" + std::to_string(read_end_);
}

Channel::Channel(bool socket, bool program_reads, bool non_blocking) {
    int ends[2];
    if (socket) {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            broken("socketpair failed");
        }
        const int smallest = 1;  // the kernel rounds it up to its least
        setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
        setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
        program_end = ends[0];
        peer_end = ends[1];
    } else {
        if (pipe2(ends, O_CLOEXEC) != 0) {
            broken("pipe2 failed");
        }
        fcntl(ends[0], F_SETPIPE_SZ, 4096);
        program_end = program_reads ? ends[0] : ends[1];
        peer_end = program_reads ? ends[1] : ends[0];
    }
    // The peer never waits on one end while the other has work.
    fcntl(peer_end, F_SETFL, O_NONBLOCK);
    if (non_blocking) {
        fcntl(program_end, F_SETFL, O_NONBLOCK);
    }
}

Channel::~Channel() {
    close_program_end();
    close_peer_end();
}

void Channel::close_program_end() {
    if (program_end >= 0) {
        close(program_end);
    }
    // The -1 marks the end as closed, so the destructor's later call cannot close a number since
    // given to another file.
    program_end = -1;
}

void Channel::close_peer_end() {
    if (peer_end >= 0) {
        close(peer_end);
    }
    peer_end = -1;
}

Peer::Peer(Channel* input, Bytes typed, Channel& output, PieceSizes sizes)
    : input_(input), typed_(typed), output_(output), sizes_(sizes) {
    thread_ = std::thread([this] { run(); });
}

Peer::~Peer() {
    finish();
}

const std::string& Peer::finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
    return received_;
}

void Peer::run() {
    std::size_t sent = 0;
    bool sending = input_ != nullptr;
    // With nothing to type, the input is closed at once so that the program reads its end instead
    // of waiting.
    if (sending && typed_.empty()) {
        input_->close_peer_end();
        sending = false;
    }
    for (;;) {
        // poll skips a negative descriptor and leaves its revents 0, which turns the input side
        // off once sending is over.
        pollfd ends[2] = {{sending ? input_->peer_end : -1, POLLOUT, 0},
                          {output_.peer_end, POLLIN, 0}};
        if (poll(ends, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            broken("the peer's poll failed");
        }
        // Any event counts, not just POLLOUT: when the reader has gone, the write fails and ends
        // the sending.
        if (sending && ends[0].revents != 0) {
            const std::size_t piece = std::min(sizes_.next(), typed_.size() - sent);
            const ssize_t n = write(input_->peer_end, typed_.data() + sent, piece);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            }
            // All sent, or the session ended before it read all (EPIPE, ECONNRESET).
            if (sent == typed_.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                input_->close_peer_end();
                sending = false;
            }
        }
        if (ends[1].revents != 0) {
            char buffer[4096];
            const std::size_t piece = std::min(sizes_.next(), sizeof buffer);
            const ssize_t n = read(output_.peer_end, buffer, piece);
            if (n > 0) {
                received_.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                break;
            }
        }
        sched_yield();
    }
    if (sending) {
        input_->close_peer_end();
    }
}

}  // namespace grimspire::fuzz
