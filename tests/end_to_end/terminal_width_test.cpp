// The real program in a pseudo-terminal, as a user's terminal runs it: each screen laid out for
// the window's width as it is when the screen begins, a window resized between two screens
// followed, under the sandbox as the program ships.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/session_runner.hpp"

namespace grimspire::testing {
namespace {

// The program started on a pseudo-terminal of `columns` as its standard input and output, the
// terminal raw (no echo, no line ends turned into CR LF), its standard error a pipe.
class InTerminal {
  public:
    InTerminal(const std::vector<std::string>& arguments, unsigned short columns) {
        termios raw{};
        cfmakeraw(&raw);
        winsize size{24, columns, 0, 0};
        int terminal = -1;
        int error_pipe[2];
        if (openpty(&master_, &terminal, nullptr, &raw, &size) != 0 || pipe(error_pipe) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
            master_ = -1;
            return;
        }
        std::vector<char*> argv{const_cast<char*>(GRIMSPIRE_INSPECT_BINARY)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            dup2(terminal, 0);
            dup2(terminal, 1);
            dup2(error_pipe[1], 2);
            close(master_);
            close(terminal);
            close(error_pipe[0]);
            close(error_pipe[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(terminal);
        close(error_pipe[1]);
        error_ = error_pipe[0];
    }
    ~InTerminal() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (error_ >= 0) close(error_);
    }
    InTerminal(const InTerminal&) = delete;
    InTerminal& operator=(const InTerminal&) = delete;

    // Reads what the program shows until it ends with `suffix`, or until it closes the terminal
    // when `suffix` is empty; false if that takes more than five seconds.
    bool read_until(const std::string& suffix) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (suffix.empty() || !shown_.ends_with(suffix)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{master_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                return suffix.empty();  // EIO once the program has closed its end
            }
            shown_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    void type(const std::string& line) {
        ASSERT_EQ(write(master_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    // Resizes the window, as a user dragging its edge does.
    void resize(unsigned short columns) {
        const winsize size{24, columns, 0, 0};
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    }

    // Waits for the end: the exit status, and what standard error said.
    int exit_status(std::string& error) {
        char buffer[1024];
        for (ssize_t n; (n = read(error_, buffer, sizeof buffer)) > 0;) {
            error.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    const std::string& shown() const { return shown_; }

  private:
    int master_ = -1;
    int error_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string shown_;
};

const std::string MENU_END = "Current file selected: #1\n";
const std::string PAGE_END = "Press enter to return.\n";

// The screens of `text`, a session of menus and stats pages: each ends with the main menu's last
// line or the page's prompt, the last with the end.
std::vector<std::string> screens_of(const std::string& text) {
    std::vector<std::string> screens;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t menu = text.find(MENU_END, start);
        const std::size_t page = text.find(PAGE_END, start);
        std::size_t end = text.size();
        if (menu != std::string::npos && (page == std::string::npos || menu < page)) {
            end = menu + MENU_END.size();
        } else if (page != std::string::npos) {
            end = page + PAGE_END.size();
        }
        screens.push_back(text.substr(start, end - start));
        start = end;
    }
    return screens;
}

// Whether this system gives out pseudo-terminals: a machine without /dev/pts mounted has none.
bool has_pseudo_terminals() {
    int master = -1;
    int terminal = -1;
    if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) {
        return false;
    }
    close(master);
    close(terminal);
    return true;
}

class TerminalWidthTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!has_pseudo_terminals()) {
            GTEST_SKIP() << "no pseudo-terminal to be had (openpty: " << std::strerror(errno)
                         << ")";
        }
    }
};

TEST_F(TerminalWidthTest, EachScreenFollowsTheWindowAsItIsResized) {
    const TempSaveFile demo(fixture::demo_save().bytes());
    const std::string keys = "2\n\n2\n\n2\n\n7\n";
    const auto at = [&](const char* width) {
        return screens_of(run_with_arguments({"--width", width, demo.path()}, keys).output);
    };
    const std::vector<std::string> at_80 = at("80");
    const std::vector<std::string> at_40 = at("40");
    const std::vector<std::string> at_50 = at("50");
    ASSERT_EQ(at_80.size(), 8u);
    ASSERT_NE(at_40[1], at_80[1]);
    ASSERT_NE(at_50[1], at_40[1]);

    InTerminal terminal({demo.path()}, 80);
    ASSERT_TRUE(terminal.read_until(MENU_END)) << terminal.shown();
    terminal.type("2\n");
    ASSERT_TRUE(terminal.read_until(PAGE_END)) << terminal.shown();
    terminal.resize(40);
    terminal.type("\n");
    ASSERT_TRUE(terminal.read_until(MENU_END)) << terminal.shown();
    terminal.type("2\n");
    ASSERT_TRUE(terminal.read_until(PAGE_END)) << terminal.shown();
    terminal.resize(50);
    terminal.type("\n");
    ASSERT_TRUE(terminal.read_until(MENU_END)) << terminal.shown();
    terminal.type("2\n");
    ASSERT_TRUE(terminal.read_until(PAGE_END)) << terminal.shown();
    terminal.resize(30);  // narrower than the narrowest width: laid out for 40
    terminal.type("\n7\n");
    ASSERT_TRUE(terminal.read_until("")) << terminal.shown();
    std::string error;
    EXPECT_EQ(terminal.exit_status(error), 0);
    EXPECT_EQ(error, "");
    EXPECT_EQ(terminal.shown(), at_80[0] + at_80[1] + at_40[2] + at_40[3] + at_50[4] + at_50[5] +
                                    at_40[6] + at_40[7]);
}

// The comparison's text, one screen, laid out for the window it is written to.
TEST_F(TerminalWidthTest, TheComparisonIsLaidOutForTheWindow) {
    const TempSaveFile demo(fixture::demo_save().bytes());
    const TempSaveFile later(fixture::demo_save_played_on().bytes());
    const SessionResult at_40 =
        run_with_arguments({"--diff", "--width", "40", demo.path(), later.path()}, "");
    ASSERT_NE(at_40.output, run_with_arguments({"--diff", demo.path(), later.path()}, "").output);
    InTerminal terminal({"--diff", demo.path(), later.path()}, 40);
    ASSERT_TRUE(terminal.read_until("")) << terminal.shown();
    std::string error;
    EXPECT_EQ(terminal.exit_status(error), SAVES_DIFFER_STATUS);
    EXPECT_EQ(error, "");
    EXPECT_EQ(terminal.shown(), at_40.output);
}

}  // namespace
}  // namespace grimspire::testing
