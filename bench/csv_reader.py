#!/usr/bin/env python3
"""The CSV of many saves, written by a plain reader of the saves with Python's `struct`, as someone
with many saves might write it for themselves: what bench/run.py measures `--csv` against.

    bench/csv_reader.py NAMES LIST > rows.csv

LIST holds the saves' paths, one a line. NAMES is a JSON file that bench/run.py writes from the
program's own dump of saves made for it: the columns (`columns`) and, for each place of the
equipment, the name the program gives each byte stored there (`equipment`), so that the reader
holds no copy of the catalogue. It reads the saves that run.py makes, whose paths are printable
ASCII and whose files are all whole; anything else it refuses, since it is no inspector.
"""

import json
import struct
import sys

SLOT_BASE_OFFSET, SLOT_SIZE, SLOT_COUNT = 16, 976, 8
IN_USE_MARK, NAME_BIAS, FRAMES_PER_SECOND = 0xFF, 0x40, 60
CHECKSUM_OFFSET = 9

# One slot, little-endian: the mark, the name, the checksum, the play time, HP, MP, hearts, max
# hearts, the subweapon, the stat block (stat by stat: Base, Equip, DSS, unknown), level,
# experience, the five places of the equipment (attribute card first), then cards, items, relics.
SLOT = struct.Struct("<B8sB134xi562xi4xi2xhhi16hiiBBBBB3x20s100x55s12x8s1x")
assert SLOT.size == SLOT_SIZE
# The stat block's numbers in the CSV's order: source by source, STR, DEF, INT, LCK in each.
STAT_ORDER = [stat * 4 + source for source in range(4) for stat in range(4)]
EQUIPMENT_ORDER = ["action_card", "attribute_card", "armor", "arm_1", "arm_2"]


def quoted(field):
    if '"' in field or "," in field or "\r" in field or "\n" in field:
        return '"' + field.replace('"', '""') + '"'
    return field


def truncated(a, b):
    """a / b as C divides: toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def play_time_text(frames):
    seconds = truncated(frames, FRAMES_PER_SECOND)
    hours, rest = truncated(seconds, 3600), seconds - 3600 * truncated(seconds, 3600)
    return "%02d:%02d:%02d" % (hours, truncated(rest, 60), rest - 60 * truncated(rest, 60))


def shown_name(stored):
    shown = []
    for byte in stored:
        character = (byte + NAME_BIAS) & 0xFF if byte else 0
        if character == 0:  # a zero byte ends the name, and 0xC0, which wraps round to zero
            break
        hidden = character < 0x20 or 0x7F <= character <= 0x9F or character == 0xAD
        shown.append("?" if hidden else chr(character))
    return quoted("".join(shown))


def held(entries):
    return len(entries) - entries.count(0)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: csv_reader.py NAMES LIST")
    with open(sys.argv[1]) as file:
        names = json.load(file)
    equipment = [[quoted(name) for name in names["equipment"][key]] for key in EQUIPMENT_ORDER]
    # A file not in use: empty fields from its name to its counts.
    empty = "," * (len(names["columns"]) - 7)
    out = open(sys.stdout.fileno(), "w", encoding="utf-8", newline="", buffering=1 << 16,
               closefd=False)
    out.write(",".join(names["columns"]) + "\r\n")
    with open(sys.argv[2], "rb") as paths:
        for line in paths:
            path = line.rstrip(b"\n")
            if not all(0x20 <= byte < 0x7F for byte in path):
                sys.exit(f"csv_reader.py: {path!r}: not a path of printable ASCII")
            with open(path, "rb") as save:
                save.seek(SLOT_BASE_OFFSET)
                data = save.read(SLOT_COUNT * SLOT_SIZE)
            if len(data) != SLOT_COUNT * SLOT_SIZE:
                sys.exit(f"csv_reader.py: {path!r}: the file is too short")
            path_field = quoted(path.decode("ascii"))
            for k in range(SLOT_COUNT):
                raw = data[k * SLOT_SIZE:(k + 1) * SLOT_SIZE]
                fields = SLOT.unpack(raw)
                mark, name, stored, frames, hp, mp, hearts, max_hearts, subweapon = fields[:9]
                stats = fields[9:25]
                (level, experience, attribute, action, armor, arm_1, arm_2,
                 cards, items, relics) = fields[25:]
                calculated = (sum(raw) - raw[CHECKSUM_OFFSET]) % 256
                row = [path_field, str(k + 1)]
                if mark == IN_USE_MARK:
                    row += ["true", shown_name(name), str(frames), play_time_text(frames),
                            str(level), str(experience), str(hp), str(mp), str(hearts),
                            str(max_hearts), str(subweapon)]
                    row += [str(stats[i]) for i in STAT_ORDER]
                    for place, byte in enumerate((action, attribute, armor, arm_1, arm_2)):
                        row += [str(byte), equipment[place][byte]]
                    row += [str(held(cards)), str(held(items[1:])), str(held(relics))]
                else:
                    row += ["false" + empty]
                matches = "true" if calculated == stored else "false"
                row += [str(stored), str(calculated), matches, ""]
                out.write(",".join(row) + "\r\n")
    out.flush()


if __name__ == "__main__":
    main()
