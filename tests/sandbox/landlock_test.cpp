// The Landlock layer alone, without the seccomp filter that follows it in the sandbox: a child
// restricts itself and then does one thing, whose errno shows whether the kernel refused it. Each
// right is tried only where the running kernel's ABI has it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "sandbox/sandbox.hpp"
// Only the sandbox itself applies Landlock apart from the filter, so the tests take it from beside
// it.
#include "../../src/sandbox/landlock.hpp"

#if defined(__linux__)

namespace grimspire::testing {
namespace {

using sandbox::landlock::Opening;

// What a child finds at hand: a folder of its own with a file in it, the file opened for reading
// before the restriction, a TCP port and an abstract socket that another process listens on, and
// that process.
struct World {
    std::string folder;
    std::string file;  // holds "save", and is open as `opened`
    int opened = -1;
    in_port_t tcp_port = 0;  // in network order
    std::string abstract_name;
    pid_t parent = 0;
};

// Each action gives 0 when what it tries works, or the errno with which it failed.
using Action = int (*)(const World&);

int failed() {
    return errno;
}

int open_and_close(const char* path, int flags) {
    const int descriptor = open(path, flags | O_CLOEXEC, 0600);
    if (descriptor < 0) return failed();
    close(descriptor);
    return 0;
}

int read_the_file_opened_before(const World& w) {
    char bytes[4];
    iovec piece{bytes, sizeof bytes};
    return preadv(w.opened, &piece, 1, 0) == 4 ? 0 : failed();
}
int open_a_file_for_reading(const World& w) {
    return open_and_close(w.file.c_str(), O_RDONLY);
}
int open_a_file_for_writing(const World& w) {
    return open_and_close(w.file.c_str(), O_WRONLY);
}
int list_a_folder(const World& w) {
    return open_and_close(w.folder.c_str(), O_RDONLY | O_DIRECTORY);
}
int create_a_file(const World& w) {
    return open_and_close((w.folder + "/made").c_str(), O_WRONLY | O_CREAT | O_EXCL);
}
int make_a_folder(const World& w) {
    return mkdir((w.folder + "/folder").c_str(), 0700) == 0 ? 0 : failed();
}
int make_a_symbolic_link(const World& w) {
    return symlink(w.file.c_str(), (w.folder + "/link").c_str()) == 0 ? 0 : failed();
}
int remove_a_file(const World& w) {
    return unlink(w.file.c_str()) == 0 ? 0 : failed();
}
int rename_a_file(const World& w) {
    return rename(w.file.c_str(), (w.folder + "/renamed").c_str()) == 0 ? 0 : failed();
}
int truncate_a_file(const World& w) {
    return truncate(w.file.c_str(), 0) == 0 ? 0 : failed();
}
// /dev/null is no terminal: unrestricted, the request fails with ENOTTY from the device.
int ask_a_device_opened_for_reading(const World&) {
    const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return failed();
    char settings[256];
    const int result = ioctl(descriptor, TCGETS, settings) == 0 ? 0 : failed();
    close(descriptor);
    return result;
}
int bind_a_tcp_port(const World&) {
    const int socket_descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_descriptor < 0) return failed();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const int result =
        bind(socket_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            ? 0
            : failed();
    close(socket_descriptor);
    return result;
}
int connect_to_a_tcp_port(const World& w) {
    const int socket_descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_descriptor < 0) return failed();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = w.tcp_port;
    const int result =
        connect(socket_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            ? 0
            : failed();
    close(socket_descriptor);
    return result;
}
int signal_another_process(const World& w) {
    return kill(w.parent, 0) == 0 ? 0 : failed();
}
int connect_to_an_abstract_socket(const World& w) {
    const int socket_descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_descriptor < 0) return failed();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, w.abstract_name.data(), w.abstract_name.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + w.abstract_name.size());
    const int result =
        connect(socket_descriptor, reinterpret_cast<const sockaddr*>(&address), length) == 0
            ? 0
            : failed();
    close(socket_descriptor);
    return result;
}

// The child's end: the action's errno, 0 when it worked; 200 when it could not restrict itself.
constexpr int NOT_RESTRICTED = 200;

int run_child(const World& world, Action action, bool restricted, Opening opening) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (restricted && (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                           sandbox::landlock::restrict_self(opening) != 0)) {
            _exit(NOT_RESTRICTED);
        }
        _exit(action(world));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Listens, for the test's length, on a TCP port of the loopback and on an abstract socket.
class Listeners {
  public:
    Listeners() {
        tcp_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (tcp_ >= 0 && bind(tcp_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(tcp_, 8) == 0 &&
            getsockname(tcp_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            tcp_port_ = address.sin_port;
        }
        abstract_name_ = std::string(1, '\0') + "grimspire-landlock-" + std::to_string(getpid());
        unix_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un unix_address{};
        unix_address.sun_family = AF_UNIX;
        std::memcpy(unix_address.sun_path, abstract_name_.data(), abstract_name_.size());
        const auto unix_length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + abstract_name_.size());
        unix_listening_ =
            unix_ >= 0 &&
            bind(unix_, reinterpret_cast<const sockaddr*>(&unix_address), unix_length) == 0 &&
            listen(unix_, 8) == 0;
    }
    ~Listeners() {
        if (tcp_ >= 0) close(tcp_);
        if (unix_ >= 0) close(unix_);
    }
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    in_port_t tcp_port() const { return tcp_port_; }
    bool unix_listening() const { return unix_listening_; }
    const std::string& abstract_name() const { return abstract_name_; }

  private:
    int tcp_ = -1;
    int unix_ = -1;
    in_port_t tcp_port_ = 0;
    bool unix_listening_ = false;
    std::string abstract_name_;
};

// Makes the child's folder afresh, as the last child may have changed it.
World fresh_world(const std::string& folder, const Listeners& listeners) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directory(folder);
    World world{folder,  folder + "/save", -1, listeners.tcp_port(), listeners.abstract_name(),
                getpid()};
    const int descriptor = open(world.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        static_cast<void>(write(descriptor, "save", 4));
        close(descriptor);
    }
    world.opened = open(world.file.c_str(), O_RDONLY | O_CLOEXEC);
    return world;
}

// Landlock alone refuses, in each of the two ways the sandbox applies it, every right the
// kernel's ABI has, and lets the process read the file it opened before; a run that opens
// further saves may open a file for reading, and nothing else.
TEST(LandlockTest, RefusesEveryRightOfTheKernelsAbiButReadingWhatTheRunMayRead) {
    const int abi = sandbox::landlock_abi();
    std::cout << "[ landlock ] this kernel offers Landlock ABI " << abi
              << (abi == 0 ? " (none): nothing is restricted" : "") << '\n';
    if (abi == 0) {
        // A kernel without Landlock restricts nothing, and the sandbox goes on as it did without.
        EXPECT_EQ(sandbox::landlock::restrict_self(Opening::Nothing), 0);
        return;
    }
    const Listeners listeners;
    constexpr int WORKS = 0;
    struct Case {
        const char* what;
        int abi;  // the first ABI that has the right
        Action action;
        int unrestricted;      // what the action gives without Landlock
        int nothing_opened;    // with no file to be opened
        int opened_read_only;  // with files to be opened for reading only
    };
    const Case cases[] = {
        {"read the file opened before", 1, read_the_file_opened_before, WORKS, WORKS, WORKS},
        {"open a file for reading", 1, open_a_file_for_reading, WORKS, EACCES, WORKS},
        {"open a file for writing", 1, open_a_file_for_writing, WORKS, EACCES, EACCES},
        {"list a folder", 1, list_a_folder, WORKS, EACCES, EACCES},
        {"create a file", 1, create_a_file, WORKS, EACCES, EACCES},
        {"make a folder", 1, make_a_folder, WORKS, EACCES, EACCES},
        {"make a symbolic link", 1, make_a_symbolic_link, WORKS, EACCES, EACCES},
        {"remove a file", 1, remove_a_file, WORKS, EACCES, EACCES},
        {"rename a file", 1, rename_a_file, WORKS, EACCES, EACCES},
        {"truncate a file", 3, truncate_a_file, WORKS, EACCES, EACCES},
        {"bind a TCP port", 4, bind_a_tcp_port, WORKS, EACCES, EACCES},
        {"connect to a TCP port", 4, connect_to_a_tcp_port, WORKS, EACCES, EACCES},
        {"ask a device for what it does", 5, ask_a_device_opened_for_reading, ENOTTY, EACCES,
         EACCES},
        // Scopes refuse with EPERM, as the kernel documents.
        {"signal another process", 6, signal_another_process, WORKS, EPERM, EPERM},
        {"connect to another process's abstract socket", 6, connect_to_an_abstract_socket, WORKS,
         EPERM, EPERM},
    };
    const std::string folder =
        ::testing::TempDir() + "/grimspire-landlock-" + std::to_string(getpid());
    int checked = 0;
    for (const Case& c : cases) {
        if (c.abi > abi) continue;
        SCOPED_TRACE(c.what);
        if (c.action == connect_to_a_tcp_port) {
            ASSERT_NE(listeners.tcp_port(), 0);
        }
        if (c.action == connect_to_an_abstract_socket) {
            ASSERT_TRUE(listeners.unix_listening());
        }
        // The device's case opens /dev/null, for reading, which only files opened for reading
        // let through.
        if (c.action != ask_a_device_opened_for_reading) {
            World world = fresh_world(folder, listeners);
            ASSERT_GE(world.opened, 0);
            EXPECT_EQ(run_child(world, c.action, true, Opening::Nothing), c.nothing_opened);
            close(world.opened);
        }
        for (const auto& [restricted, expected] :
             {std::pair{false, c.unrestricted}, std::pair{true, c.opened_read_only}}) {
            World world = fresh_world(folder, listeners);
            ASSERT_GE(world.opened, 0);
            EXPECT_EQ(run_child(world, c.action, restricted, Opening::ReadOnlyAnywhere), expected)
                << (restricted ? "opened for reading only" : "unrestricted");
            close(world.opened);
        }
        ++checked;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::cout << "[ landlock ] " << checked << " of " << std::size(cases)
              << " cases checked, those of ABI " << abi << " and before\n";
}

}  // namespace
}  // namespace grimspire::testing

#endif
