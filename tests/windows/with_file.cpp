// with-file HOW FILE PROGRAM [ARGUMENT...]: runs PROGRAM while FILE is open here as HOW says, and
// exits with its status. HOW is how a Windows shell would send PROGRAM's standard output or
// error into FILE: "1<>" (output, read and written), ">>" (output appended), "2>>" (error
// appended) or "&>>" (both appended); or "locked": FILE is held open without sharing, so that
// PROGRAM cannot read it.
//
// Under wine a stream that a Linux parent sent into a file reaches the program as a handle wine
// knows no volume for, whose file only its id tells; a handle opened here, by the Windows API, is
// one whose volume is known too, as on Windows. And wine opens files in its server, which as root
// reads a file whatever its permissions; a file held without sharing is one nothing else reads.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// One argument quoted as the C runtime takes the command line apart: backslashes are literal
// but before a quote, where each pair stands for one.
void append_quoted(std::wstring& line, const wchar_t* argument) {
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t* at = argument; *at != L'\0'; ++at) {
        if (*at == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(*at == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line.push_back(*at);
    }
    line.append(2 * backslashes, L'\\');
    line.push_back(L'"');
}

HANDLE inheritable(HANDLE handle) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    return copy;
}

int fail(const char* what) {
    std::fprintf(stderr, "with-file: %s failed (error %lu)\n", what, GetLastError());
    return 125;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring how = argc > 1 ? argv[1] : L"";
    const bool read_write = how == L"1<>";
    const bool output = read_write || how == L">>" || how == L"&>>";
    const bool error = how == L"2>>" || how == L"&>>";
    const bool locked = how == L"locked";
    if (argc < 4 || !(output || error || locked)) {
        std::fputs("usage: with-file 1<>|>>|2>>|&>>|locked FILE PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const DWORD access = locked       ? GENERIC_READ
                         : read_write ? GENERIC_READ | GENERIC_WRITE
                                      : FILE_APPEND_DATA;
    HANDLE file =
        CreateFileW(argv[2], access, locked ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE,
                    locked ? nullptr : &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return fail("opening the file");
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
    startup.hStdOutput = output ? file : inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = error ? file : inheritable(GetStdHandle(STD_ERROR_HANDLE));
    std::wstring line;
    for (int i = 3; i < argc; ++i) {
        if (i > 3) {
            line.push_back(L' ');
        }
        append_quoted(line, argv[i]);
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[3], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return fail("starting the program");
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(file);
    return static_cast<int>(status);
}
