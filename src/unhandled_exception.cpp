// The end of the native program when an exception reaches no handler: std::terminate calls this
// in place of the C++ library's own handler, which would name the exception's type through the
// library's demangler. That demangler is the largest piece of the library a static program
// carries, and the kernel maps its pages in with the code around it at every start (bench/run.py's
// peak memory and program size show what it costs); defined here, the library's handler and its
// demangler stay out of the link. The program ends as with the library's handler, by abort(),
// after one line in the program's own form.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <string_view>

namespace {

std::string_view reason() {
    const std::exception_ptr exception = std::current_exception();
    if (!exception) {
        return "grimspire-inspect: stopped by an internal error\n";
    }
    try {
        std::rethrow_exception(exception);
    } catch (const std::bad_alloc&) {
        return "grimspire-inspect: out of memory\n";
    } catch (...) {
    }
    return "grimspire-inspect: stopped by an internal error (an exception nothing handled)\n";
}

}  // namespace

// The library declares this handler in <exception>; the name is the library's.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
void __gnu_cxx::__verbose_terminate_handler() {
    const std::string_view line = reason();
    // What cannot be written is lost: the program is ending either way.
    (void)!write(STDERR_FILENO, line.data(), line.size());
    std::abort();
}
