// The least a run of the inspector on one scripted session has to do: open the save, read its
// eight slots, write the session's whole output in one write, and read standard input to the end.
// The output is the program's own, captured once and assembled in from FLOOR_OUTPUT_FILE.
#include <fcntl.h>
#include <unistd.h>

#define SLOT_COUNT 8
#define SLOT_SIZE 976
#define SLOT_BASE_OFFSET 16

#define STRINGIFY_(x) #x
#define STRINGIFY(x) STRINGIFY_(x)

extern const char floor_output[];
extern const char floor_output_end[];
__asm__(".section .rodata\n"
        ".global floor_output\n"
        "floor_output:\n"
        ".incbin " STRINGIFY(FLOOR_OUTPUT_FILE) "\n"
        ".global floor_output_end\n"
        "floor_output_end:\n"
        ".previous\n");

static unsigned char slots[SLOT_COUNT][SLOT_SIZE];
static char input[65536];

int main(int argc, char** argv) {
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
    const char* out = floor_output;
    while (out < floor_output_end) {
        const ssize_t n = write(STDOUT_FILENO, out, (size_t)(floor_output_end - out));
        if (n <= 0) {
            return 1;
        }
        out += n;
    }
    while (read(STDIN_FILENO, input, sizeof input) > 0) {
    }
    return 0;
}
