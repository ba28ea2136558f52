// What both floors share: the save's layout, as the program reads it, and the program's own output,
// captured once and assembled in from FLOOR_OUTPUT_FILE.
#ifndef FLOOR_COMMON_H
#define FLOOR_COMMON_H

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

#endif
