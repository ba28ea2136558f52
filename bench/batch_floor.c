// The least a run of the inspector over a list of saves has to do, in one process: read the list,
// open each save it names, read its eight slots and close it, and write the run's whole output in
// as many writes as the program makes, each after as many saves as the program's. The output is
// the program's own, captured once and assembled in from FLOOR_OUTPUT_FILE; FLOOR_PLAN_FILE holds
// the writes, as `{saves read before it, bytes}` pairs, one for each write the program made.
//
// usage: batch_floor LIST (paths one a line)
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "floor_common.h"

struct planned_write {
    unsigned long saves_before;
    unsigned long size;
};

static const struct planned_write plan[] = {
#include FLOOR_PLAN_FILE
};
#define PLAN_SIZE (sizeof plan / sizeof plan[0])

static unsigned char slots[SLOT_COUNT * SLOT_SIZE];
static char list[65536];

static const char* out = floor_output;
static unsigned long next_write = 0;

// The writes the program had made once it had read `saves` saves.
static int write_due(unsigned long saves) {
    for (; next_write < PLAN_SIZE && plan[next_write].saves_before <= saves; ++next_write) {
        const unsigned long size = plan[next_write].size;
        if (out + size > floor_output_end || write(STDOUT_FILENO, out, size) != (ssize_t)size) {
            return 0;
        }
        out += size;
    }
    return 1;
}

static int read_save(const char* path) {
    const int save = open(path, O_RDONLY | O_CLOEXEC);
    if (save < 0) {
        return 0;
    }
    const ssize_t n = pread(save, slots, sizeof slots, SLOT_BASE_OFFSET);
    close(save);
    return n == (ssize_t)sizeof slots;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const int paths = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (paths < 0 || !write_due(0)) {
        return 1;
    }
    unsigned long saves = 0;
    size_t held = 0;  // bytes of the list read and not yet taken as a path
    for (;;) {
        const ssize_t n = read(paths, list + held, sizeof list - held - 1);
        if (n < 0) {
            return 1;
        }
        held += (size_t)n;
        char* start = list;
        char* end;
        while ((end = memchr(start, '\n', held - (size_t)(start - list))) != NULL) {
            *end = '\0';
            if (!read_save(start) || !write_due(++saves)) {
                return 1;
            }
            start = end + 1;
        }
        held -= (size_t)(start - list);
        memmove(list, start, held);
        if (n == 0) {
            break;
        }
    }
    if (held != 0) {  // a last path without its line's end
        list[held] = '\0';
        if (!read_save(list) || !write_due(++saves)) {
            return 1;
        }
    }
    return write_due((unsigned long)-1) && out == floor_output_end ? 0 : 1;
}
