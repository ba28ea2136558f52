// The real program with its standard descriptors closed or pointing at a full device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fixture/save_fixture.hpp"
#include "support/session_runner.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {
namespace {

// Where one of the child's standard descriptors goes.
struct Redirect {
    enum Kind { Closed, ReadFile, WriteFile } kind;
    std::string path;
};

struct Finished {
    int status;  // the exit status, or 128 + the signal that ended it
    std::string output;
    std::string error;
};

// A path of its own for each use, since tests run in parallel processes.
std::string scratch_path(const std::string& what) {
    static int counter = 0;
    return ::testing::TempDir() + "/grimspire-" + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + "-" + what;
}

std::string read_whole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void redirect(int target, const Redirect& where) {
    if (where.kind == Redirect::Closed) {
        close(target);
        return;
    }
    const int flags = where.kind == Redirect::ReadFile ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
    const int fd = open(where.path.c_str(), flags, 0600);
    if (fd < 0) _exit(126);
    if (fd != target) {
        dup2(fd, target);
        close(fd);
    }
}

// Runs the program on `save_path` with its descriptors set as given; a descriptor that is not
// closed or redirected elsewhere is captured into a file.
Finished run_program(const std::string& save_path, Redirect in, Redirect out) {
    const std::string captured_out = scratch_path("out.txt");
    const std::string captured_err = scratch_path("err.txt");
    const pid_t pid = fork();
    if (pid == 0) {
        redirect(0, in);
        redirect(1, out.kind == Redirect::WriteFile && out.path.empty()
                        ? Redirect{Redirect::WriteFile, captured_out}
                        : out);
        redirect(2, {Redirect::WriteFile, captured_err});
        execl(GRIMSPIRE_INSPECT_BINARY, GRIMSPIRE_INSPECT_BINARY, save_path.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Finished finished{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), "", ""};
    if (out.kind == Redirect::WriteFile && out.path.empty()) {
        finished.output = read_whole(captured_out);
    }
    finished.error = read_whole(captured_err);
    unlink(captured_out.c_str());
    unlink(captured_err.c_str());
    return finished;
}

const Redirect CAPTURED{Redirect::WriteFile, ""};
const Redirect CLOSED{Redirect::Closed, ""};
const Redirect FULL_DEVICE{Redirect::WriteFile, "/dev/full"};

std::string input_file(const std::string& text) {
    const std::string path = scratch_path("input.txt");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(OutputFailureTest, AWriteThatFailsEndsWithItsReasonAndStatusOne) {
    const TempSaveFile save(fixture::demo_save().bytes());
    // A tour long enough to fill the output buffer several times before the session would end.
    std::string many_screens;
    for (int i = 0; i < 200; ++i) many_screens += "1\n1\n2\n\n3\n\n4\n\n5\n1\n\n\n";
    struct Case {
        std::string name;
        Redirect in;
        Redirect out;
        std::string error;
    };
    const Case cases[] = {
        {"full device at the first screen",
         {Redirect::ReadFile, "/dev/null"},
         FULL_DEVICE,
         "grimspire-inspect: cannot write to standard output: No space left on device\n"},
        {"full device at the first prompt",
         {Redirect::ReadFile, input_file("7\n")},
         FULL_DEVICE,
         "grimspire-inspect: cannot write to standard output: No space left on device\n"},
        {"full device after many screens",
         {Redirect::ReadFile, input_file(many_screens)},
         FULL_DEVICE,
         "grimspire-inspect: cannot write to standard output: No space left on device\n"},
        {"standard output closed",
         {Redirect::ReadFile, input_file("7\n")},
         CLOSED,
         "grimspire-inspect: cannot write to standard output: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished finished = run_program(save.path(), c.in, c.out);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.error, c.error);
    }
}

TEST(OutputFailureTest, ClosedStandardInputIsTheEndOfInputNotTheSaveFile) {
    // Were the save file opened as descriptor 0, the menus would read on where loading stopped:
    // the bytes after the last slot would be taken as answers.
    fixture::Bytes bytes = fixture::SaveFixture{}.bytes();
    for (char c : std::string("6\n\n7\n")) bytes.push_back(static_cast<std::uint8_t>(c));
    const TempSaveFile file(bytes);
    const Finished finished = run_program(file.path(), CLOSED, CAPTURED);
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.output, main_menu(1) + BYE);
    EXPECT_EQ(finished.error, "");
}

TEST(OutputFailureTest, ClosedStandardOutputNeverReceivesTheSaveFile) {
    const fixture::Bytes bytes = fixture::demo_save().bytes();
    const TempSaveFile file(bytes);
    const Finished finished = run_program(file.path(), {Redirect::ReadFile, "/dev/null"}, CLOSED);
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.error,
              "grimspire-inspect: cannot write to standard output: Bad file descriptor\n");
    EXPECT_EQ(read_whole(file.path()), std::string(bytes.begin(), bytes.end()));
}

}  // namespace
}  // namespace grimspire::testing
