// Runs the real program through pipes, the way another program would drive it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/session_runner.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {
namespace {

using namespace std::chrono_literals;

// A running inspector whose standard input, output and error are pipes held by the test.
class Inspector {
  public:
    explicit Inspector(const std::vector<std::string>& arguments) {
        int in[2], out[2], err[2];
        if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
            std::vector<char*> argv{const_cast<char*>(GRIMSPIRE_INSPECT_BINARY)};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        input_ = in[1];
        output_ = out[0];
        error_ = err[0];
    }

    ~Inspector() {
        close_input();
        for (int fd : {output_, error_}) {
            if (fd >= 0) close(fd);
        }
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Reads output until it ends with `suffix`; false if that takes longer than `limit`.
    bool read_until(const std::string& suffix, std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ends_with(suffix)) {
            if (!read_some(deadline)) return false;
        }
        return true;
    }

    // Reads output until the program closes it.
    bool read_to_end(std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!output_ended_) {
            if (!read_some(deadline) && !output_ended_) return false;
        }
        return true;
    }

    void send(const std::string& line) {
        ASSERT_EQ(write(input_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    void close_input() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    int exit_status() {
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string error_output() {
        std::string text;
        char buffer[256];
        ssize_t n;
        while ((n = read(error_, buffer, sizeof buffer)) > 0) text.append(buffer, buffer + n);
        return text;
    }

    const std::string& transcript() const { return transcript_; }

  private:
    bool ends_with(const std::string& suffix) const {
        return transcript_.size() >= suffix.size() &&
               transcript_.compare(transcript_.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    bool read_some(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || output_ended_) return false;
        pollfd waiting{output_, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n <= 0) {
            output_ended_ = true;
            return false;
        }
        transcript_.append(buffer, buffer + n);
        return true;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    bool reaped_ = false;
    bool output_ended_ = false;
    std::string transcript_;
};

fixture::SaveFixture two_slot_save() {
    fixture::SaveFixture save;
    fixture::SlotFields slot;
    slot.name = fixture::encode_name("MIRA");
    save.slots[0] = slot;
    slot.name = fixture::encode_name("TOBIAS");
    save.slots[1] = slot;
    return save;
}

// Each line is written only once the prompt it answers has arrived, so a prompt held back in a
// buffer makes the test time out instead of passing.
TEST(BinaryTest, EveryPromptArrivesBeforeTheProgramWaitsForItsAnswer) {
    const TempSaveFile file(two_slot_save().bytes());
    Inspector inspector({file.path()});
    struct Step {
        std::string prompt;
        std::string answer;
    };
    const Step steps[] = {
        {main_menu(1), "2\n"},
        {PRESS_ENTER, "\n"},
        {main_menu(1), "1\n"},
        {"8. no file\n\nCurrent file selected: #1\n", "2\n"},
        {main_menu(2), "5\n"},
        {"Select an inventory class or press enter to return.\n", "1\n"},
        {"Select an inventory item or press enter to return.\n", "\n"},
        {"Select an inventory class or press enter to return.\n", "\n"},
        {main_menu(2), "4\n"},
        {"Enter a character for more info or press enter to return.\n", "\n"},
        {main_menu(2), "6\n"},
        {PRESS_ENTER, "\n"},
        {main_menu(2), "7\n"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(inspector.read_until(step.prompt)) << "still waiting for:\n"
                                                       << step.prompt << "\nafter:\n"
                                                       << inspector.transcript();
        inspector.send(step.answer);
    }
    ASSERT_TRUE(inspector.read_to_end());
    EXPECT_EQ(inspector.transcript().substr(inspector.transcript().size() - BYE.size()), BYE);
    EXPECT_EQ(inspector.exit_status(), 0);
    EXPECT_EQ(inspector.error_output(), "");
}

TEST(BinaryTest, ClosingInputEndsTheProgramAsExitDoes) {
    const TempSaveFile file(two_slot_save().bytes());
    Inspector inspector({file.path()});
    ASSERT_TRUE(inspector.read_until(main_menu(1)));
    inspector.send("1\n");
    ASSERT_TRUE(inspector.read_until("Current file selected: #1\n"));
    inspector.close_input();
    ASSERT_TRUE(inspector.read_to_end());
    EXPECT_EQ(inspector.exit_status(), 0);
    EXPECT_EQ(inspector.transcript().substr(inspector.transcript().size() - BYE.size()), BYE);
}

TEST(BinaryTest, FailuresPrintTheirMessagesOnStandardOutputWithStatusOne) {
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const Case cases[] = {
        {{}, "I need a file name, doofus!\n\n"},
        {{"/nonexistent/dir/save.sav"}, "Error: couldn't open the indicated input file.\n\n"},
        // Standard input fed by a pipe cannot be positioned.
        {{"/dev/stdin"}, "Error: couldn't seek to position for savefile 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        Inspector inspector(c.arguments);
        inspector.send(std::string(64, '\0'));
        inspector.close_input();
        ASSERT_TRUE(inspector.read_to_end());
        EXPECT_EQ(inspector.transcript(), c.output);
        EXPECT_EQ(inspector.exit_status(), 1);
        EXPECT_EQ(inspector.error_output(), "");
    }
}

TEST(BinaryTest, ANamedPipeNobodyWritesToFailsInsteadOfWaiting) {
    const std::string fifo = ::testing::TempDir() + "/grimspire-unwritten.fifo";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Inspector inspector({fifo});
    inspector.close_input();
    const bool ended = inspector.read_to_end();
    unlink(fifo.c_str());
    ASSERT_TRUE(ended) << "the program is still waiting";
    EXPECT_EQ(inspector.transcript(), "Error: couldn't seek to position for savefile 0\n");
    EXPECT_EQ(inspector.exit_status(), 1);
}

}  // namespace
}  // namespace grimspire::testing
