// The real program with its standard descriptors closed, pointing at a full device, or sent
// into the save file itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture/save_fixture.hpp"
#include "support/session_runner.hpp"
#include "support/temp_save_file.hpp"

namespace grimspire::testing {
namespace {

// Where one of the child's standard descriptors goes.
struct Redirect {
    enum Kind {
        Closed,
        ReadFile,
        WriteFile,      // created or emptied, as a shell's >
        ReadWriteFile,  // opened as it is, as a shell's <>
        AppendFile,     // written at its end, as a shell's >>
    } kind;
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

int open_flags(Redirect::Kind kind) {
    switch (kind) {
        case Redirect::ReadFile:
            return O_RDONLY;
        case Redirect::WriteFile:
            return O_WRONLY | O_CREAT | O_TRUNC;
        case Redirect::ReadWriteFile:
            return O_RDWR;
        case Redirect::AppendFile:
            return O_WRONLY | O_APPEND;
        case Redirect::Closed:
            break;
    }
    return -1;
}

void redirect(int target, const Redirect& where) {
    if (where.kind == Redirect::Closed) {
        close(target);
        return;
    }
    const int fd = open(where.path.c_str(), open_flags(where.kind), 0600);
    if (fd < 0) _exit(126);
    if (fd != target) {
        dup2(fd, target);
        close(fd);
    }
}

const Redirect CAPTURED{Redirect::WriteFile, ""};
const Redirect CLOSED{Redirect::Closed, ""};
const Redirect FULL_DEVICE{Redirect::WriteFile, "/dev/full"};

// Runs the program with `arguments` and its descriptors set as given; standard output or error
// left CAPTURED is read back from a file of its own.
Finished run_program(const std::vector<std::string>& arguments, const Redirect& in,
                     const Redirect& out, const Redirect& err = CAPTURED) {
    const std::string captured_out = scratch_path("out.txt");
    const std::string captured_err = scratch_path("err.txt");
    const auto captured = [](const Redirect& where, const std::string& path) {
        return where.kind == Redirect::WriteFile && where.path.empty()
                   ? Redirect{Redirect::WriteFile, path}
                   : where;
    };
    std::vector<char*> argv{const_cast<char*>(GRIMSPIRE_INSPECT_BINARY)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        redirect(0, in);
        redirect(1, captured(out, captured_out));
        redirect(2, captured(err, captured_err));
        execv(GRIMSPIRE_INSPECT_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Finished finished{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), "", ""};
    finished.output = read_whole(captured_out);
    finished.error = read_whole(captured_err);
    unlink(captured_out.c_str());
    unlink(captured_err.c_str());
    return finished;
}

// The session's answers as a file for standard input, removed with the test.
class InputFile {
  public:
    explicit InputFile(const std::string& text) : file_(fixture::Bytes(text.begin(), text.end())) {}
    Redirect redirect() const { return {Redirect::ReadFile, file_.path()}; }

  private:
    TempSaveFile file_;
};

TEST(OutputFailureTest, AWriteThatFailsEndsWithItsReasonAndStatusOne) {
    const TempSaveFile save(fixture::demo_save().bytes());
    // A tour long enough to fill the output buffer several times before the session would end.
    std::string many_screens;
    for (int i = 0; i < 200; ++i) many_screens += "1\n1\n2\n\n3\n\n4\n\n5\n1\n\n\n";
    const InputFile exit_at_once("7\n");
    const InputFile many(many_screens);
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
        {"full device at the first prompt", exit_at_once.redirect(), FULL_DEVICE,
         "grimspire-inspect: cannot write to standard output: No space left on device\n"},
        {"full device after many screens", many.redirect(), FULL_DEVICE,
         "grimspire-inspect: cannot write to standard output: No space left on device\n"},
        {"standard output closed", exit_at_once.redirect(), CLOSED,
         "grimspire-inspect: cannot write to standard output: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished finished = run_program({save.path()}, c.in, c.out);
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
    const Finished finished = run_program({file.path()}, CLOSED, CAPTURED);
    EXPECT_EQ(finished.status, 0);
    EXPECT_EQ(finished.output, main_menu(1) + BYE);
    EXPECT_EQ(finished.error, "");
}

// The save opened takes the lowest free descriptor, which with standard output closed is 1, or 0
// when standard input is closed as well; moved above them, it never becomes standard output. The
// first write fails as on any closed descriptor, each save keeps every byte, and standard input
// closed too changes nothing.
TEST(OutputFailureTest, ClosedStandardOutputNeverReceivesTheSaveFile) {
    const fixture::Bytes bytes = fixture::demo_save().bytes();
    const std::string original(bytes.begin(), bytes.end());
    const std::string bad_descriptor =
        "grimspire-inspect: cannot write to standard output: Bad file descriptor\n";
    struct Case {
        std::string name;
        Redirect in;
    };
    const Case cases[] = {
        {"standard output closed", {Redirect::ReadFile, "/dev/null"}},
        {"standard input and output closed", CLOSED},
    };
    // SAVE and OTHER stand for two saves; the comparison opens OLD first.
    struct Mode {
        const char* name;
        std::vector<std::string> arguments;
        int status;
    };
    const Mode modes[] = {
        {"menus", {"SAVE"}, 1},
        {"JSON", {"--json", "SAVE"}, 1},
        {"--diff", {"--diff", "SAVE", "OTHER"}, 2},
        {"--diff, backwards", {"--diff", "OTHER", "SAVE"}, 2},
    };
    for (const Mode& mode : modes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + " (" + mode.name + ")");
            const TempSaveFile save(bytes);
            const TempSaveFile other(bytes);
            std::vector<std::string> arguments = mode.arguments;
            for (std::string& argument : arguments) {
                argument = argument == "SAVE"    ? save.path()
                           : argument == "OTHER" ? other.path()
                                                 : argument;
            }
            const Finished finished = run_program(arguments, c.in, CLOSED);
            EXPECT_EQ(finished.status, mode.status);
            EXPECT_EQ(finished.error, bad_descriptor);
            EXPECT_EQ(read_whole(save.path()), original);
            EXPECT_EQ(read_whole(other.path()), original);
        }
    }
}

// Standard output or error sent into the save file would write the screens or the dump over the
// file the program only reads: the run is refused before a byte is written, and the save keeps
// every byte. What is said goes to standard error, unless that is the save too.
TEST(OutputFailureTest, OutputIntoTheSaveFileItselfIsRefusedAndTheSaveKeepsEveryByte) {
    const fixture::Bytes bytes = fixture::demo_save().bytes();
    const std::string original(bytes.begin(), bytes.end());
    const InputFile walk("2\n\n3\n\n7\n");
    struct Case {
        std::string name;
        Redirect::Kind into_save;  // how the streams below are opened on the save
        bool output_into_save;
        bool error_into_save;
    };
    const Case cases[] = {
        {"standard output read and written (1<>)", Redirect::ReadWriteFile, true, false},
        {"standard output appended (>>)", Redirect::AppendFile, true, false},
        {"standard error appended (2>>)", Redirect::AppendFile, false, true},
        {"both appended", Redirect::AppendFile, true, true},
    };
    const auto said = [](const std::string& path) {
        return "grimspire-inspect: '" + path +
               "' is also the standard output; nothing was written\n";
    };
    // The menus, the dump and the comparison, whichever of its two saves it is (with its status
    // for trouble): SAVE stands for the save the streams go into, OTHER for another one.
    struct Mode {
        const char* name;
        std::vector<std::string> arguments;
        int status;
    };
    const Mode modes[] = {
        {"menus", {"SAVE", "ignored"}, 1},
        {"JSON", {"--json", "SAVE"}, 1},
        {"--diff, OLD", {"--diff", "SAVE", "OTHER"}, 2},
        {"--diff, NEW", {"--diff", "OTHER", "SAVE"}, 2},
    };
    const TempSaveFile other(bytes);
    for (const Mode& mode : modes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + " (" + mode.name + ")");
            const TempSaveFile save(bytes);
            const Redirect into_save{c.into_save, save.path()};
            std::vector<std::string> arguments = mode.arguments;
            for (std::string& argument : arguments) {
                argument = argument == "SAVE"    ? save.path()
                           : argument == "OTHER" ? other.path()
                                                 : argument;
            }
            const Finished finished =
                run_program(arguments, walk.redirect(), c.output_into_save ? into_save : CAPTURED,
                            c.error_into_save ? into_save : CAPTURED);
            EXPECT_EQ(finished.status, mode.status);
            EXPECT_EQ(read_whole(save.path()), original);
            if (!c.output_into_save) {
                EXPECT_EQ(finished.output, "");
            }
            if (!c.error_into_save) {
                EXPECT_EQ(finished.error, said(save.path()));
            }
        }
    }
}

}  // namespace
}  // namespace grimspire::testing
