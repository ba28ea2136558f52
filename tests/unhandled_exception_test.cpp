// An exception that nothing handles ends the program by SIGABRT, as with the C++ library's own
// handler, after one line in the program's own form on standard error.
#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <new>
#include <stdexcept>

namespace grimspire::testing {
namespace {

[[noreturn]] void throw_bad_alloc() {
    throw std::bad_alloc();
}
[[noreturn]] void throw_runtime_error() {
    throw std::runtime_error("the reason of nobody's");
}
[[noreturn]] void terminate_without_an_exception() {
    std::terminate();
}

// A function that lets an exception out of a noexcept one: std::terminate, as at run time.
template <void (*Throw)()>
void escape() noexcept {
    Throw();
}

TEST(UnhandledExceptionTest, EndsByAbortAfterOneLineOfTheProgramsOwn) {
    struct Case {
        const char* what;
        void (*run)();
        // Standard error's first line, whole (an emulator may add its own after it).
        const char* line;
    };
    const Case cases[] = {
        {"out of memory", escape<throw_bad_alloc>, "^grimspire-inspect: out of memory\n"},
        {"another exception", escape<throw_runtime_error>,
         "^grimspire-inspect: stopped by an internal error \\(an exception nothing handled\\)\n"},
        {"no exception at all", terminate_without_an_exception,
         "^grimspire-inspect: stopped by an internal error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.run(), ::testing::KilledBySignal(SIGABRT), c.line);
    }
}

}  // namespace
}  // namespace grimspire::testing
