// The least a run of the inspector on one scripted session has to do: open the save, read its
// eight slots, write the session's whole output in one write, and read standard input to the end.
// The output is the program's own, captured once and assembled in from FLOOR_OUTPUT_FILE.
//
// Built with FLOOR_COMPARISON_STATUS, the least a comparison of two saves has to do: open both,
// read the save area of each, header included, write the whole output in one write, and end with
// the comparison's status; it reads no input.
#include <fcntl.h>
#include <unistd.h>

#include "floor_common.h"

#ifdef FLOOR_COMPARISON_STATUS
#define SAVE_AREA_SIZE (SLOT_BASE_OFFSET + SLOT_COUNT * SLOT_SIZE)
static unsigned char areas[2][SAVE_AREA_SIZE];
#else
static unsigned char slots[SLOT_COUNT][SLOT_SIZE];
static char input[65536];
#endif

static int write_output(void) {
    const char* out = floor_output;
    while (out < floor_output_end) {
        const ssize_t n = write(STDOUT_FILENO, out, (size_t)(floor_output_end - out));
        if (n <= 0) {
            return 0;
        }
        out += n;
    }
    return 1;
}

int main(int argc, char** argv) {
#ifdef FLOOR_COMPARISON_STATUS
    if (argc < 3) {
        return 2;
    }
    for (int k = 0; k < 2; ++k) {
        const int save = open(argv[1 + k], O_RDONLY);
        if (save < 0 || read(save, areas[k], SAVE_AREA_SIZE) != SAVE_AREA_SIZE) {
            return 2;
        }
    }
    return write_output() ? FLOOR_COMPARISON_STATUS : 2;
#else
    if (argc < 2) {
        return 1;
    }
    const int save = open(argv[1], O_RDONLY);
    if (save < 0) {
        return 1;
    }
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (lseek(save, SLOT_BASE_OFFSET + (off_t)i * SLOT_SIZE, SEEK_SET) < 0 ||
            read(save, slots[i], SLOT_SIZE) != SLOT_SIZE) {
            return 1;
        }
    }
    if (!write_output()) {
        return 1;
    }
    while (read(STDIN_FILENO, input, sizeof input) > 0) {
    }
    return 0;
#endif
}
