// The files, pipes, socket pairs and the thread that the descriptor target runs the program on.
// Any call here that fails breaks the run's promise (see fuzz_checks.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "fuzz_checks.hpp"

namespace grimspire::fuzz {

// The save bytes as a file of their own, named through /proc/self/fd: no directory is touched.
class MemoryFile {
  public:
    explicit MemoryFile(Bytes bytes);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const;

  private:
    int descriptor_;
};

// A pipe that already holds the save bytes (as many as fit without waiting) and whose writer
// has gone: it opens, but cannot be positioned.
class FilledPipe {
  public:
    explicit FilledPipe(Bytes bytes);
    ~FilledPipe();
    FilledPipe(const FilledPipe&) = delete;
    FilledPipe& operator=(const FilledPipe&) = delete;

    std::string path() const;

  private:
    int read_end_ = -1;
};

// Piece sizes from 1 to `largest`, the same for the same seed.
class PieceSizes {
  public:
    PieceSizes(std::uint32_t seed, std::size_t largest)
        : state_(seed * 2654435761U + 1), largest_(largest) {}

    std::size_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return 1 + state_ % largest_;
    }

  private:
    std::uint32_t state_;
    std::size_t largest_;
};

// One direction between the program and its peer: a pipe or a socket pair, as small as the
// system lets it be, so that a page of output fills it.
struct Channel {
    int program_end = -1;
    int peer_end = -1;

    Channel(bool socket, bool program_reads, bool non_blocking);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    void close_program_end();
    void close_peer_end();
};

// The other side of the program's descriptors, on a thread of its own: it writes the typed input
// in pieces (none when there is no input channel) and reads the output in pieces until the
// program's end is closed, yielding after each piece so that the program finds its input empty
// and its output full.
class Peer {
  public:
    Peer(Channel* input, Bytes typed, Channel& output, PieceSizes sizes);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Waits until the output has ended, which the program's end closing makes it do.
    const std::string& finish();

  private:
    void run();

    Channel* input_;
    Bytes typed_;
    Channel& output_;
    PieceSizes sizes_;
    std::string received_;
    std::thread thread_;
};

}  // namespace grimspire::fuzz
