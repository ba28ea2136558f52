// Runs one command once and prints its wall time in nanoseconds, its peak resident memory in KiB
// and its exit status. Standard input is INPUT, as the file itself or, with "pipe", through a
// pipe filled before the command starts; standard output goes to OUTPUT.
//
// usage: measure time|memory file|pipe INPUT OUTPUT COMMAND [ARGUMENT...]
//
// "time" runs the command untraced; its memory figure is the kernel's ru_maxrss. "memory" stops
// the command as it exits (ptrace) and reads VmHWM, which the kernel counts exactly; ru_maxrss is
// summed from per-CPU counters that may lag by up to 32 pages each, which is much of a small
// program. The command is started by this small C program rather than by the Python driver
// because a child's ru_maxrss also counts the anonymous memory of the process that forked it.
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static void fail(const char* what) {
    perror(what);
    exit(2);
}

// A pipe that already holds all of `path` and whose writing end is closed.
static int filled_pipe(const char* path) {
    const int file = open(path, O_RDONLY);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0) fail(path);
    int ends[2];
    if (pipe(ends) != 0) fail("pipe");
    const long size = status.st_size;
    if (fcntl(ends[1], F_SETPIPE_SZ, size > 4096 ? (int)size : 4096) < size) {
        fprintf(stderr, "measure: a pipe cannot hold %ld bytes\n", size);
        exit(2);
    }
    static char buffer[65536];
    ssize_t n;
    while ((n = read(file, buffer, sizeof buffer)) > 0) {
        for (ssize_t done = 0; done < n;) {
            const ssize_t wrote = write(ends[1], buffer + done, (size_t)(n - done));
            if (wrote <= 0) fail("write to pipe");
            done += wrote;
        }
    }
    close(file);
    close(ends[1]);
    return ends[0];
}

// VmHWM of a process stopped at its exit, in KiB.
static long peak_resident_kib(pid_t pid) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* status = fopen(path, "r");
    if (status == NULL) fail(path);
    long kib = -1;
    while (fgets(line, sizeof line, status) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) kib = strtol(line + 6, NULL, 10);
    }
    fclose(status);
    return kib;
}

// Lets a traced child run to its end, reading its peak memory when it stops to exit.
static int trace_to_end(pid_t child, long* peak_kib) {
    int status;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) fail("waitpid at exec");
    if (ptrace(PTRACE_SETOPTIONS, child, 0, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL) != 0) {
        fail("ptrace");
    }
    int pass_on = 0;
    for (;;) {
        if (ptrace(PTRACE_CONT, child, 0, pass_on) != 0) fail("ptrace cont");
        if (waitpid(child, &status, 0) != child) fail("waitpid");
        if (WIFEXITED(status) || WIFSIGNALED(status)) return status;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            *peak_kib = peak_resident_kib(child);
            pass_on = 0;
        } else {
            pass_on = WSTOPSIG(status);  // a signal meant for the child
        }
    }
}

int main(int argc, char** argv) {
    const int usage_ok = argc >= 6 &&
                         (strcmp(argv[1], "time") == 0 || strcmp(argv[1], "memory") == 0) &&
                         (strcmp(argv[2], "file") == 0 || strcmp(argv[2], "pipe") == 0);
    if (!usage_ok) {
        fprintf(stderr, "usage: measure time|memory file|pipe INPUT OUTPUT COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const int traced = strcmp(argv[1], "memory") == 0;
    const int input = strcmp(argv[2], "pipe") == 0 ? filled_pipe(argv[3]) : open(argv[3], O_RDONLY);
    const int output = open(argv[4], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0) fail("open");

    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child < 0) fail("fork");
    if (child == 0) {
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        close(input);
        close(output);
        if (traced) ptrace(PTRACE_TRACEME, 0, 0, 0);
        execv(argv[5], argv + 5);
        _exit(127);
    }
    int status;
    long peak_kib = -1;
    if (traced) {
        status = trace_to_end(child, &peak_kib);
    } else {
        struct rusage usage;
        if (wait4(child, &status, 0, &usage) != child) fail("wait4");
        peak_kib = usage.ru_maxrss;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);

    const long long nanoseconds =
        (long long)(end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    printf("%lld %ld %d\n", nanoseconds, peak_kib,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
