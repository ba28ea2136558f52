#!/usr/bin/env python3
"""Measures the release program against the floor, a static C program that does only the work
no run can skip: open the save, read its eight slots, write the session's output in one write and
read standard input to the end (for a comparison: open both saves, read the save area of each and
write the output in one write).

    bench/run.py [--pairs N] [--no-callgrind] [--keep DIR] [--compare SOURCE] [--web | --only-web]
                 [--batch-pairs N] [--only-batch | --no-batch] [--write FILE]

Builds the release program, the same with the sandbox off (for callgrind, and to show what the
sandbox costs at start-up), the floor of each workload (its output captured from the program and
assembled in) and the small starter in bench/measure.c, checks that both give the same bytes and
status, then runs them in turns, program then floor, and prints a Markdown table: the median of the
per-pair wall-time ratios, peak resident memory (VmHWM) and instructions under callgrind. Each side
runs from several copies of its file, pair after pair in turn (see `COPIES`). With `--compare`,
the same two programs built from another source tree (another worktree, say) run in the same pairs
beside them, and must give the same bytes and status too. With `--web`, bench/web.mjs measures
the web page too (`--only-web`: the page alone).

The batch workload runs --csv and --jsonl over 10,000 saves made by tools/make_many_saves.cpp,
read through --saves-from in one process, each beside a floor (bench/batch_floor.c) that reads the
same files and writes the same bytes in as many writes, and the CSV beside bench/csv_reader.py, a
plain Python reader of the saves that must write the same CSV; then it reads peak memory over
lists of 10, 10,000 and 100,000 saves (`--only-batch`: the batch alone; `--no-batch`: without it).

With `--write FILE` (doc/performance.md), the tables also go into FILE, each under a line that
says where and when they were measured: the commit, the date, the processor, the kernel and the
load. Each kind of table has its place in FILE between two markers, and a run replaces only what
stands between the markers of the tables it measured, so that the text around them and the tables
of another run (the page's, those of --compare) stay as they are.
Needs gcc with the static C library (libc6-dev), cmake, ninja, valgrind and, for the batch,
strace; `--web` needs what the web preset's tests need.
"""

import argparse
import csv
import datetime
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
BENCH = SOURCE / "bench"

SLOT_COUNT = 8
SLOT_SIZE = 976
SLOT_BASE_OFFSET = 16
SLOT_IN_USE_MARK = 0xFF

# The inventory menu's classes as the program lists them: key and number of items.
INVENTORY_CLASS_SIZES = [("1", 11), ("2", 5), ("3", 6), ("4", 9), ("5", 2), ("6", 5), ("7", 2), ("8", 14)]
ITEM_LABELS = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
DSS_CARD_KEYS = "123456789ABCDEFGHIJK"

PIPE_LINES = (50_000, 100_000)
SPARSE_SIZE = 4 << 30

GOALS = {"open and exit": 1.2, "one screen": 1.25, "one screen, then end of input": 1.25,
         "full tour": 2.0, "full tour of six files": 2.0,  # both tours: the same kind of run
         "--diff of two saves": 1.25}
SIX_FILES = 6
MEMORY_GOAL = 1.25

# The batch workload: saves made by tools/make_many_saves.cpp, read through --saves-from in one
# process, beside a floor that reads the same files and writes the same bytes in as many writes.
BATCH_SAVES = 10_000
BATCH_GOALS = {"--csv": 1.5, "--jsonl": 6.0}
READER_GOAL = 5.0  # the CSV at least this many times as fast as bench/csv_reader.py
# Peak memory is read over lists of these lengths, the longest within the goal of the shortest.
BATCH_MEMORY_SAVES = (10, 10_000, 100_000)
BATCH_MEMORY_GOAL = 1.10


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


def build_program(source=SOURCE):
    """The release program and the demo save the release build writes beside it."""
    run(["cmake", "--preset", "release"], cwd=source, stdout=subprocess.DEVNULL)
    run(["cmake", "--build", "--preset", "release", "-j2"], cwd=source, stdout=subprocess.DEVNULL)
    build = source / "build" / "release"
    return build / "grimspire-inspect", build / "demo.sav"


def build_unconfined_program(source=SOURCE):
    """The release program with the sandbox off, for callgrind: valgrind's own calls do not pass
    the filter, which runs in the kernel, where callgrind counts nothing anyway."""
    build = source / "build" / "release-unconfined"
    run(["cmake", "--preset", "release", "-B", build, "-DGRIMSPIRE_SANDBOX=OFF"], cwd=source,
        stdout=subprocess.DEVNULL)
    run(["cmake", "--build", build, "-j2", "--target", "grimspire-inspect"], cwd=source,
        stdout=subprocess.DEVNULL)
    return build / "grimspire-inspect"


# How many copies of each program the timed runs go round. Where a file's pages lie in memory
# changes its start-up: on a virtual machine, copies of the same bytes written one after another
# started from 1.14x to 1.26x the floor, each copy keeping its own figure from run to run. With one
# copy a side, one draw of that would decide every ratio; over four, the luck of the draws evens out.
COPIES = 4


def executable_copies(source, path):
    """`source` written afresh COPIES times beside the floors, which are compiled into the work
    directory: how the kernel maps a program at start depends on the file system it is on and on
    how its pages came into the page cache (written, or read back in after being dropped), so both
    sides start from the same kind of file."""
    copies = []
    for i in range(COPIES):
        copy = path.with_name(f"{path.name}-{i + 1}")
        shutil.copyfile(source, copy)
        copy.chmod(0o755)
        copies.append(copy)
    return copies


def compile_c(source, output, *defines):
    # Unused sections are dropped as in the program's own release link.
    run(["gcc", "-O2", "-static", "-ffunction-sections", "-fdata-sections", "-Wl,--gc-sections",
         "-Wall", "-Wextra", *defines, "-o", output, source])


def slots_in_use(save):
    data = save.read_bytes()
    return [i + 1 for i in range(SLOT_COUNT)
            if data[SLOT_BASE_OFFSET + i * SLOT_SIZE] == SLOT_IN_USE_MARK]


def tour_lines(slots):
    """Every page of every slot in use: stats, equipment, each DSS card, each item of each class,
    the relics and the checksum."""
    lines = []
    for slot in slots:
        lines += ["1", str(slot), "2", "", "3", "", "4"]
        for key in DSS_CARD_KEYS:
            lines += [key, ""]
        lines += ["", "5"]
        for key, size in INVENTORY_CLASS_SIZES:
            lines.append(key)
            for label in ITEM_LABELS[:size]:
                lines += [label, ""]
            lines.append("")
        lines += ["9", "", "", "6", ""]
    return lines + ["7"]


def walk_lines(count):
    """`count` lines that go round the main menu's pages and back, ending in Exit."""
    cycle = ["2", "", "3", "", "4", "", "5", "", "6", ""]  # each page and the Enter that leaves it
    body = count - 1
    lines = [cycle[i % len(cycle)] for i in range(body - body % 2)]
    return lines + ["x"] * (body % 2) + ["7"]  # a bad choice evens out an odd count


@dataclass
class Workload:
    name: str
    lines: list
    save: Path
    stdin: str = "file"  # or "pipe"
    # A comparison: the program runs as `--diff save compared_with`, and its floor opens both.
    compared_with: Path = None
    input: Path = None
    expected: Path = None
    status: int = 0
    floors: list = field(default_factory=list)
    program_ns: list = field(default_factory=list)
    floor_ns: list = field(default_factory=list)
    unconfined_ns: list = field(default_factory=list)
    other_ns: list = field(default_factory=list)  # the programs of --compare
    program_kib: int = 0
    floor_kib: int = 0
    program_ir: int = 0
    floor_ir: int = 0
    other_kib: int = 0
    other_ir: int = 0
    # A run over a list of saves: the program's arguments, the floor's (bench/batch_floor.c),
    # the folder the saves lie in, and a reader that writes the same output, timed beside it.
    arguments: list = None
    floor_arguments: list = None
    saves_folder: Path = None
    reader: list = None
    reader_ns: list = field(default_factory=list)
    writes: int = 0
    calls: tuple = (0, 0)  # calls into the kernel, program and floor


class Bench:
    def __init__(self, programs, work, unconfined, others=None, others_unconfined=None):
        self.programs = programs
        self.unconfined = unconfined
        self.others = others
        self.others_unconfined = others_unconfined
        self.work = work
        self.measure = work / "measure"
        compile_c(BENCH / "measure.c", self.measure)

    def measured(self, mode, workload, command):
        out = self.work / "out"
        result = run([self.measure, mode, workload.stdin, workload.input, out, *command],
                     capture_output=True, text=True)
        ns, kib, status = (int(x) for x in result.stdout.split())
        return ns, kib, status, out

    def check(self, workload, out, status, who):
        if status != workload.status or not same_bytes(out, workload.expected):
            sys.exit(f"{workload.name}: {who} gave other output or status {status}")

    def prepare(self, workload):
        if workload.arguments:
            self.prepare_batch(workload)
            return
        workload.input = self.work / f"{slug(workload.name)}.in"
        workload.input.write_text("".join(line + "\n" for line in workload.lines))
        workload.expected = self.work / f"{slug(workload.name)}.out"
        _, _, workload.status, out = self.measured("time", workload, self.command(workload))
        shutil.copyfile(out, workload.expected)
        floor = self.work / f"floor-{slug(workload.name)}"
        defines = [f'-DFLOOR_OUTPUT_FILE="{workload.expected}"']
        if workload.compared_with:
            defines.append(f"-DFLOOR_COMPARISON_STATUS={workload.status}")
        compile_c(BENCH / "floor.c", floor, *defines)
        workload.floors = executable_copies(floor, floor)
        for copy in range(COPIES):
            commands = [(self.command(workload, copy), "program"),
                        (self.floor_command(workload, copy), "floor")]
            if self.compares(workload):
                commands.append(([self.others[copy], workload.save], "the program compared"))
            for command, who in commands:
                _, _, status, out = self.measured("time", workload, command)
                self.check(workload, out, status, who)

    def prepare_batch(self, workload):
        """A run over a list of saves: its output and its writes, traced once, make its floor;
        the floor, and the reader where there is one, must then write the same bytes."""
        name = slug(workload.name)
        workload.input = self.work / "empty.in"
        workload.input.write_bytes(b"")
        workload.expected = self.work / f"{name}.out"
        workload.status, plan, calls = traced_writes(self.command(workload), workload.input,
                                                     workload.expected, workload.saves_folder)
        workload.writes = len(plan)
        if sum(size for _, size in plan) != workload.expected.stat().st_size:
            sys.exit(f"{workload.name}: the traced writes do not add up to the output")
        plan_file = self.work / f"floor-{name}.plan.h"
        plan_file.write_text("".join(f"{{{saves}, {size}}},\n" for saves, size in plan))
        floor = self.work / f"floor-{name}"
        compile_c(BENCH / "batch_floor.c", floor, f'-DFLOOR_OUTPUT_FILE="{workload.expected}"',
                  f'-DFLOOR_PLAN_FILE="{plan_file}"')
        workload.floors = executable_copies(floor, floor)
        floor_out = self.work / f"floor-{name}.out"
        _, floor_plan, floor_calls = traced_writes(self.floor_command(workload), workload.input,
                                                   floor_out, workload.saves_folder)
        if floor_plan != plan:
            sys.exit(f"{workload.name}: the floor's writes are not the program's")
        floor_out.unlink()
        workload.calls = (calls, floor_calls)
        commands = [(self.command(workload, copy), "program") for copy in range(COPIES)]
        commands += [(self.floor_command(workload, copy), "floor") for copy in range(COPIES)]
        if workload.reader:
            commands.append((workload.reader, "the Python reader"))
        for command, who in commands:
            _, _, status, out = self.measured("time", workload, command)
            self.check(workload, out, status, who)

    def compares(self, workload):
        """Whether the programs of --compare run `workload`: not the comparison of two saves,
        which a program from before it cannot make, nor a run over a list."""
        return bool(self.others) and not workload.compared_with and not workload.arguments

    def command(self, workload, copy=0, programs=None):
        program = (programs or self.programs)[copy]
        if workload.arguments:
            return [program, *workload.arguments]
        if workload.compared_with:
            return [program, "--diff", workload.save, workload.compared_with]
        return [program, workload.save]

    def floor_command(self, workload, copy=0):
        if workload.arguments:
            return [workload.floors[copy], *workload.floor_arguments]
        if workload.compared_with:
            return [workload.floors[copy], workload.save, workload.compared_with]
        return [workload.floors[copy], workload.save]

    def time_pair(self, workload, pair, unconfined=False):
        """One run of each, back to back, from the pair's copies. Which goes first alternates from
        pair to pair: the first of two runs is the slower one often enough to bias every ratio the
        same way. The program compared runs on the floor's other side, and with `unconfined` the
        program with the sandbox off runs too, after it."""
        copy = pair % COPIES
        runs = [(self.command(workload, copy), workload.program_ns, "program"),
                (self.floor_command(workload, copy), workload.floor_ns, "floor")]
        if self.compares(workload):
            runs.append(([self.others[copy], workload.save], workload.other_ns,
                         "the program compared"))
        if unconfined:
            runs.append((self.command(workload, copy, self.unconfined), workload.unconfined_ns,
                         "the program with the sandbox off"))
        if workload.reader:
            runs.append((workload.reader, workload.reader_ns, "the Python reader"))
        floor_first = pair // COPIES % 2 == 1
        for command, times, who in reversed(runs) if floor_first else runs:
            ns, _, status, out = self.measured("time", workload, command)
            self.check(workload, out, status, who)
            times.append(ns)

    def memory(self, workload, runs=3):
        workload.program_kib = max(self.measured("memory", workload, self.command(workload))[1]
                                   for _ in range(runs))
        workload.floor_kib = max(self.measured("memory", workload, self.floor_command(workload))[1]
                                 for _ in range(runs))
        if self.compares(workload):
            workload.other_kib = max(
                self.measured("memory", workload, [self.others[0], workload.save])[1]
                for _ in range(runs))

    def instructions(self, workload):
        workload.program_ir = callgrind(self.command(workload, 0, self.unconfined), workload)
        workload.floor_ir = callgrind(self.floor_command(workload), workload)
        if self.compares(workload):
            workload.other_ir = callgrind([self.others_unconfined[0], workload.save], workload)


def callgrind(command, workload):
    """Instructions the command executes, from its first to its last, under callgrind."""
    with open(workload.input, "rb") as script:
        stdin = script if workload.stdin == "file" else subprocess.PIPE
        process = subprocess.Popen(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", *map(str, command)],
            stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if stdin is subprocess.PIPE:
            process.stdin.write(workload.input.read_bytes())
            process.stdin.close()
        report = process.stderr.read().decode()
        process.wait()
    found = re.search(r"Collected : (\d+)", report)
    if not found:
        sys.exit(f"callgrind gave no count for {command}:\n{report}")
    return int(found.group(1))


def traced_writes(command, stdin, output, saves_folder):
    """Runs `command` once under strace, its output into `output`; returns its status, its
    writes to standard output, each as (saves opened before it, bytes written), and how many
    calls into the kernel it made. A save is a file opened under `saves_folder`."""
    trace = output.with_name(output.name + ".trace")
    with open(stdin, "rb") as script, open(output, "wb") as out:
        status = subprocess.run(
            ["strace", "-o", trace, "-s", "4096", "-e", "signal=none", *map(str, command)],
            stdin=script, stdout=out).returncode
    opened, writes, calls = 0, [], 0
    save_open = re.compile(r'^open(?:at)?\((?:AT_FDCWD, )?"' + re.escape(str(saves_folder)) +
                           r'/.*\) = \d+$')
    output_write = re.compile(r"^(?:write|writev|pwrite64|pwritev)\(1, .*\) = (\d+)$")
    for line in trace.read_text(errors="replace").splitlines():
        calls += not line.startswith("+++")  # the line of the exit is no call
        if save_open.match(line):
            opened += 1
        elif found := output_write.match(line):
            writes.append((opened, int(found.group(1))))
    trace.unlink()
    return status, writes, calls


def same_bytes(a, b):
    if a.stat().st_size != b.stat().st_size:
        return False
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            ca, cb = fa.read(1 << 20), fb.read(1 << 20)
            if ca != cb:
                return False
            if not ca:
                return True


def slug(name):
    return re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")


def median_ratio(workload):
    return statistics.median(p / f for p, f in zip(workload.program_ns, workload.floor_ns))


def ms(ns_list):
    return f"{statistics.median(ns_list) / 1e6:.3f}"


def verdict(value, goal):
    return "met" if value <= goal else "missed"


def check_tour(workload, slot_count):
    """The tour shows every page it means to: a tour that stopped early would measure less."""
    text = workload.expected.read_text(errors="replace")
    pages = {
        "Item - ": slot_count * sum(size for _, size in INVENTORY_CLASS_SIZES),
        "Card - ": slot_count * len(DSS_CARD_KEYS),
        " - Relics\n": slot_count,
        " - Stats\n": slot_count,
    }
    for heading, count in pages.items():
        if text.count(heading) != count:
            sys.exit(f"the tour shows {text.count(heading)} pages with {heading!r}, not {count}")


def six_file_save(demo, path):
    """The demo save with its files in use copied into its empty slots until six are in use."""
    data = bytearray(demo.read_bytes())
    used = slots_in_use(demo)
    empty = [i + 1 for i in range(SLOT_COUNT) if i + 1 not in used]
    for source, target in zip(used * SLOT_COUNT, empty[:SIX_FILES - len(used)]):
        start = SLOT_BASE_OFFSET + (source - 1) * SLOT_SIZE
        to = SLOT_BASE_OFFSET + (target - 1) * SLOT_SIZE
        data[to:to + SLOT_SIZE] = data[start:start + SLOT_SIZE]
    path.write_bytes(bytes(data))
    if len(slots_in_use(path)) != SIX_FILES:
        sys.exit(f"the six-file save has {len(slots_in_use(path))} files in use")
    return path


def played_on_save(demo, path):
    """The demo save as it might be saved after a little more play: in file 1 a level up and a
    Potion fewer, a byte no field covers and its checksum to match; a header byte set."""
    data = bytearray(demo.read_bytes())
    slot = SLOT_BASE_OFFSET  # file 1
    level, potion, uncovered, checksum = 764, 900 + 41, 20, 9
    data[slot + level] += 1
    data[slot + potion] -= 1
    data[slot + uncovered] = 0x2A
    data[slot + checksum] = (sum(data[slot:slot + SLOT_SIZE]) - data[slot + checksum]) % 256
    data[3] = 0x01
    path.write_bytes(bytes(data))
    return path


def load():
    return Path("/proc/loadavg").read_text().split()[0]


def git(source, *arguments):
    try:
        return subprocess.run(["git", "-C", source, *arguments], check=True, capture_output=True,
                              text=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return ""


def commit_of(source):
    """The commit a tree is at, and whether it has changes not committed; the file the bench
    writes does not count as one."""
    commit = git(source, "rev-parse", "--short=12", "HEAD")
    if not commit:
        return "no commit (not a git checkout)"
    changed = git(source, "status", "--porcelain", "--untracked-files=no", "--", ".",
                  ":(exclude)doc/performance.md")
    return f"`{commit}`" + (" with changes not committed" if changed else "")


def processor():
    names = re.findall(r"^model name\s*:\s*(.+)$", Path("/proc/cpuinfo").read_text(), re.M)
    return f"{names[0] if names else 'a processor'}, {os.cpu_count()} processors"


def virtualisation():
    try:
        found = subprocess.run(["systemd-detect-virt"], capture_output=True, text=True).stdout.strip()
    except OSError:
        return ""
    return f" ({found}, as systemd-detect-virt says)" if found and found != "none" else ""


def bpf_jit():
    """Whether the kernel compiles seccomp's filters to machine code, which the sandbox's cost at
    start-up follows."""
    try:
        setting = Path("/proc/sys/net/core/bpf_jit_enable").read_text().strip()
    except OSError:
        return ""
    return ", BPF JIT " + ("off" if setting == "0" else "on")


def stamp(what, commit, load_before, load_after, seconds):
    """The line above each table of FILE: what was measured, at which commit (read before the
    build), where and when."""
    uname = os.uname()
    date = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    return (f"{what}, measured at commit {commit} on {date}: {processor()}"
            f"{virtualisation()}, {uname.sysname} {uname.release} {uname.machine}{bpf_jit()}; "
            f"load average {load_before} before the timed runs and {load_after} after "
            f"({seconds:.0f} s).")


SECTION_HEADINGS = {
    "floor": "## The program against the floor",
    "compare": "## Beside another tree (`--compare`)",
    "page": "## The web page (`--web`)",
    "batch": "## Many saves in one process",
}


def begin_marker(name):
    return f"<!-- bench/run.py --write: {name}, from here -->"


def end_marker(name):
    return f"<!-- bench/run.py --write: {name}, to here -->"


def write_sections(path, sections):
    """Puts each section's text between its markers in `path`, leaving the rest of the file as it
    is; a section the file has no place for yet goes at its end, under a heading."""
    text = path.read_text() if path.exists() else "# Performance\n"
    for name, body in sections.items():
        begin, end = begin_marker(name), end_marker(name)
        block = f"{begin}\n{body.rstrip()}\n{end}"
        start, stop = text.find(begin), text.find(end)
        if start >= 0 and stop > start:
            text = text[:start] + block + text[stop + len(end):]
        elif start >= 0 or stop >= 0:
            sys.exit(f"{path}: the markers of {name} are not a pair")
        else:
            text = text.rstrip() + f"\n\n{SECTION_HEADINGS[name]}\n\n{block}\n"
    path.write_text(text)


def measure_web(runs):
    """bench/web.mjs's table of the page, with the line that stamps it."""
    commit, load_before, started = commit_of(SOURCE), load(), time.monotonic()
    command = ["node", str(BENCH / "web.mjs")] + (["--runs", str(runs)] if runs else [])
    table = run(command, cwd=SOURCE, capture_output=True, text=True).stdout
    return "\n".join([stamp("The page, by bench/web.mjs", commit, load_before, load(),
                             time.monotonic() - started), "", table.strip()])


def main():
    parser = argparse.ArgumentParser(description=" ".join(__doc__.split("\n\n")[0].split()))
    parser.add_argument("--pairs", type=int, default=201, help="timed program/floor pairs per workload")
    parser.add_argument("--no-callgrind", action="store_true", help="skip the instruction counts")
    parser.add_argument("--keep", type=Path, help="keep inputs, outputs and floors in this folder")
    parser.add_argument("--compare", type=Path, metavar="SOURCE",
                        help="also run the programs built from this source tree, in the same pairs")
    parser.add_argument("--web", action="store_true",
                        help="also measure the web page in each engine installed (bench/web.mjs)")
    parser.add_argument("--only-web", action="store_true", help="measure the web page alone")
    parser.add_argument("--web-runs", type=int, help="runs of each of the page's measures")
    parser.add_argument("--batch-pairs", type=int, default=21,
                        help="timed pairs of the batch workload, each run over every save")
    parser.add_argument("--only-batch", action="store_true", help="measure the batch workload alone")
    parser.add_argument("--no-batch", action="store_true", help="leave the batch workload out")
    parser.add_argument("--write", type=Path, metavar="FILE",
                        help="also write the tables into FILE (doc/performance.md), each in its place")
    args = parser.parse_args()

    sections = {}
    if args.web or args.only_web:
        sections["page"] = measure_web(args.web_runs)
        print(sections["page"])
    if not args.only_web:
        sections.update(measure_native(args))
    if args.write:
        write_sections(args.write, sections)
        print(f"\nWritten into {args.write}: {', '.join(sections)}.")


def measure_native(args):
    """Runs every workload of the program against its floor; returns the sections of FILE."""
    commit = commit_of(SOURCE)
    compared_commit = commit_of(args.compare.resolve()) if args.compare else None
    program, demo = build_program()
    unconfined = build_unconfined_program()
    if args.compare:
        other, _ = build_program(args.compare.resolve())
        other_unconfined = build_unconfined_program(args.compare.resolve())
    # In memory where there is a tmpfs: the outputs, 31 MB at the most, are then never written
    # back to a disk in the middle of a run.
    shm = Path("/dev/shm")
    work = Path(args.keep or tempfile.mkdtemp(prefix="grimspire-bench-",
                                              dir=shm if shm.is_dir() else None))
    work.mkdir(parents=True, exist_ok=True)
    try:
        programs = executable_copies(program, work / "program")
        unconfined = executable_copies(unconfined, work / "program-unconfined")
        others = others_unconfined = None
        if args.compare:
            others = executable_copies(other, work / "compared")
            others_unconfined = executable_copies(other_unconfined, work / "compared-unconfined")
        bench = Bench(programs, work, unconfined, others, others_unconfined)
        sections = {}
        if not args.only_batch:
            sections.update(measure_screens(args, bench, work, demo, programs, others, commit,
                                            compared_commit))
        if not args.no_batch:
            sections["batch"] = measure_batch(args, bench, work, program.parent)
            print("\n" + sections["batch"])
        return sections
    finally:
        if not args.keep:
            shutil.rmtree(work)


def measure_screens(args, bench, work, demo, programs, others, commit, compared_commit):
    """The workloads on the demo save: the screens, the pipes and the sparse save; returns the
    sections of FILE."""
    slots = slots_in_use(demo)

    # A save of 4 GiB that is mostly a hole: the demo save's bytes, then nothing.
    sparse = work / "sparse.sav"
    shutil.copyfile(demo, sparse)
    os.truncate(sparse, SPARSE_SIZE)

    screens = [
        Workload("open and exit", ["7"], demo),
        Workload("one screen", ["1", "1", "2", "", "7"], demo),
        # Input that ends without Exit ends the session through an exception.
        Workload("one screen, then end of input", ["1", "1", "2", ""], demo),
    ]
    tour = Workload("full tour", tour_lines(slots), demo)
    screens.append(tour)
    six = six_file_save(demo, work / "six-files.sav")
    six_tour = Workload("full tour of six files", tour_lines(slots_in_use(six)), six)
    screens.append(six_tour)
    played_on = played_on_save(demo, work / "played-on.sav")
    screens.append(Workload("--diff of two saves", [], demo, compared_with=played_on))
    pipes = [Workload(f"{n:,} lines through a pipe", walk_lines(n), demo, "pipe") for n in PIPE_LINES]
    sparse_tour = Workload("full tour, 4 GiB sparse save", tour_lines(slots), sparse)
    everything = screens + pipes + [sparse_tour]

    load_before = load()
    for workload in everything:
        bench.prepare(workload)
    check_tour(tour, len(slots))
    check_tour(six_tour, SIX_FILES)

    start = screens[0]  # open and exit: start-up alone
    rounds = []
    started = time.monotonic()
    for pair in range(args.pairs):
        for workload in screens + [sparse_tour]:
            # Start-up alone, also with the sandbox off: what the sandbox costs.
            bench.time_pair(workload, pair, unconfined=workload is start)
        if pair % 3 == 0:  # the long ones less often, either one first by turns
            for workload in pipes:
                bench.time_pair(workload, pair)
            # Start-up and both lengths in the same round, for the cost per line.
            rounds.append([start.program_ns[-1]] + [w.program_ns[-1] for w in pipes])
    timing_seconds = time.monotonic() - started
    load_after = load()

    for workload in everything:
        bench.memory(workload)
        if not args.no_callgrind:
            bench.instructions(workload)

    sections = {"floor": "\n".join([
        stamp("The release program against the floor", commit, load_before, load_after,
              timing_seconds), "",
        report(screens, tour, pipes, sparse_tour, rounds, args, programs[0])])}
    if args.compare:
        sections["compare"] = "\n".join([
            stamp(f"The programs of {compared_commit} beside this tree's", commit,
                  load_before, load_after, timing_seconds), "",
            report_comparison(everything, programs[0], others[0], args)])
    print(sections["floor"])
    if args.compare:
        print("\n" + sections["compare"])
    return sections


def make_saves(tool, folder, count):
    """`count` saves by tools/make_many_saves.cpp under `folder`, and the list of their paths."""
    listing = folder.with_name(folder.name + ".list")
    with open(listing, "wb") as out:
        run([tool, folder, str(count)], stdout=out)
    return listing


def first_lines(listing, count, path):
    """A list of the first `count` paths of `listing`."""
    with open(listing, "rb") as lines:
        path.write_bytes(b"".join(line for _, line in zip(range(count), lines)))
    return path


def flattened_keys(value, prefix=""):
    """The dump's paths to each value of a file, as the CSV's columns name them: an object's
    members by their dotted paths, an array by its own (its column counts what it holds)."""
    keys = []
    for key, member in value.items():
        if isinstance(member, dict):
            keys += flattened_keys(member, f"{prefix}{key}.")
        else:
            keys.append(prefix + key)
    return keys


def catalogue_names(program, tool, folder, path):
    """Writes to `path` what bench/csv_reader.py needs of the catalogue, all from the program's
    own dump of saves made for it: the CSV's columns, and the name of each byte in each place
    of the equipment. Returns `path`."""
    saves = run([tool, "--every-byte", folder], capture_output=True).stdout.splitlines()
    equipment = {}
    columns = None
    for save in saves:
        dump = json.loads(run([program, "--json", save], capture_output=True).stdout)
        for slot in dump["slots"]:
            columns = columns or ["path"] + flattened_keys(slot) + ["error"]
            for key, worn in slot["equipment"].items():
                equipment.setdefault(key, {})[worn["stored"]] = worn["name"]
    if any(sorted(names) != list(range(256)) for names in equipment.values()):
        sys.exit("the saves made for the names do not wear every byte in every place")
    path.write_text(json.dumps({"columns": columns, "equipment": {
        key: [names[byte] for byte in range(256)] for key, names in equipment.items()}}))
    return path


def measure_batch(args, bench, work, build):
    """The batch workload: --csv and --jsonl over the same saves through --saves-from, each
    beside its floor, the CSV also beside bench/csv_reader.py; then peak memory over lists of
    BATCH_MEMORY_SAVES paths. Returns the section of FILE."""
    commit = commit_of(SOURCE)
    tool = build / "tools" / "make-many-saves"
    folder = work / "saves"
    longest = make_saves(tool, folder, max(BATCH_MEMORY_SAVES))
    lists = {count: first_lines(longest, count, work / f"saves-{count}.list")
             for count in BATCH_MEMORY_SAVES}
    batch = lists[BATCH_SAVES]
    names = catalogue_names(bench.programs[0], tool, work / "every-byte", work / "names.json")

    def over(option, listing, name=None):
        return Workload(name or option, [], None, arguments=[option, "--saves-from", listing],
                        floor_arguments=[listing], saves_folder=folder)

    csv_run, jsonl = over("--csv", batch), over("--jsonl", batch)
    csv_run.reader = [sys.executable, BENCH / "csv_reader.py", names, batch]
    workloads = [csv_run, jsonl]
    load_before = load()
    for workload in workloads:
        bench.prepare(workload)
    started = time.monotonic()
    for pair in range(args.batch_pairs):
        for workload in workloads:
            # Also with the sandbox off: what its two layers cost the batch's calls.
            bench.time_pair(workload, pair, unconfined=True)
    timing_seconds = time.monotonic() - started
    load_after = load()

    for workload in workloads:
        bench.memory(workload)
        if not args.no_callgrind:
            bench.instructions(workload)
    peaks = {}
    for option in BATCH_GOALS:
        for count, listing in lists.items():
            workload = over(option, listing, f"{option} over {count}")
            workload.input = csv_run.input
            peaks[option, count] = max(bench.measured("memory", workload,
                                                      bench.command(workload))[1]
                                       for _ in range(3))
    return "\n".join([
        stamp("The batch, the release program against its floors", commit, load_before,
              load_after, timing_seconds), "",
        report_batch(workloads, csv_run, peaks, args)])


def saves_described(csv_run):
    """What the batch's saves hold, read back from the program's CSV."""
    with open(csv_run.expected, newline="", encoding="utf-8") as rows:
        files = list(csv.DictReader(rows))
    in_use = [row for row in files if row["in_use"] == "true"]
    mismatched = sum(row["checksum.matches"] == "false" for row in in_use)
    return (f"{len(files) // SLOT_COUNT:,} saves made by `make-many-saves` "
            f"(tools/make_many_saves.cpp, the project's encoder): {len(in_use):,} of their "
            f"{len(files):,} files in use, {mismatched:,} of those with a checksum that does not "
            f"match")


def report_batch(workloads, csv_run, peaks, args):
    """The batch's tables, as Markdown."""
    lines = []
    out = lines.append
    out(f"{saves_described(csv_run)}; {args.batch_pairs} pairs, each side from {COPIES} copies "
        f"of its file in turn.\n")
    out("| run | output | writes | program ms | floor ms | wall ratio (goal) "
        "| peak KiB program / floor | instructions program / floor | instructions a byte |")
    out("|---|---|---|---|---|---|---|---|---|")
    for w in workloads:
        ratio, goal, size = median_ratio(w), BATCH_GOALS[w.name], w.expected.stat().st_size
        per_byte = "not counted" if args.no_callgrind else f"{w.program_ir / size:.2f}"
        out(f"| `{w.name}` | {size:,} B | {w.writes:,} | {ms(w.program_ns)} | {ms(w.floor_ns)} "
            f"| {ratio:.3f}x (≤ {goal}x, {verdict(ratio, goal)}) "
            f"| {w.program_kib:,} / {w.floor_kib:,} "
            f"| {instructions(args, w.program_ir, w.floor_ir)} | {per_byte} |")
    out("\nCalls into the kernel, start-up included (strace): "
        + ", ".join(f"`{w.name}` {w.calls[0]:,} for the program and {w.calls[1]:,} for its floor"
                    for w in workloads) + ".")
    out("With the sandbox off: " + ", ".join(
        f"`{w.name}` {ms(w.unconfined_ns)} ms, "
        f"{statistics.median(u / f for u, f in zip(w.unconfined_ns, w.floor_ns)):.3f}x the floor"
        for w in workloads) + ".")
    faster = statistics.median(r / p for r, p in zip(csv_run.reader_ns, csv_run.program_ns))
    out(f"\nThe Python reader (bench/csv_reader.py), whose CSV is checked to be the program's "
        f"byte for byte first: {ms(csv_run.reader_ns)} ms, so `--csv` is {faster:.1f} times as "
        f"fast "
        f"(median of the pairs' ratios; goal at least {READER_GOAL:g} times, "
        f"{'met' if faster >= READER_GOAL else 'missed'}).")

    counts = sorted({count for _, count in peaks})
    out(f"\nPeak memory over lists of {', '.join(f'{c:,}' for c in counts)} saves (the first "
        f"saves of {counts[-1]:,} distinct files made alike):\n")
    out("| saves | " + " | ".join(f"`{option}` peak KiB" for option in BATCH_GOALS) + " |")
    out("|---|" + "---|" * len(BATCH_GOALS))
    for count in counts:
        out(f"| {count:,} | " + " | ".join(f"{peaks[option, count]:,}" for option in BATCH_GOALS)
            + " |")
    ratios = []
    for option in BATCH_GOALS:
        ratio = peaks[option, counts[-1]] / peaks[option, counts[0]]
        ratios.append(f"`{option}` {ratio:.3f}x (≤ {BATCH_MEMORY_GOAL}x, "
                      f"{verdict(ratio, BATCH_MEMORY_GOAL)})")
    out(f"\nPeak at {counts[-1]:,} saves against the peak at {counts[0]:,}: "
        + ", ".join(ratios) + ".")
    return "\n".join(lines)


def instructions(args, *counts):
    return "not counted" if args.no_callgrind else " / ".join(f"{count:,}" for count in counts)


def report(screens, tour, pipes, sparse_tour, rounds, args, program):
    """The tables of the program against the floor, as Markdown."""
    lines = []
    out = lines.append
    start = screens[0]  # open and exit: start-up alone
    out(f"{args.pairs} pairs per workload ({len(pipes[0].program_ns)} for the pipes), each side "
        f"from {COPIES} copies of its file in turn; the release program is "
        f"{program.stat().st_size:,} bytes.\n")
    out("| workload | output | program ms | floor ms | wall ratio (goal) | peak KiB program / floor "
        "| memory ratio (goal) | instructions program / floor |")
    out("|---|---|---|---|---|---|---|---|")
    for w in screens:
        ratio, memory = median_ratio(w), w.program_kib / w.floor_kib
        goal = GOALS[w.name]
        out(f"| {w.name} | {w.expected.stat().st_size:,} B | {ms(w.program_ns)} | {ms(w.floor_ns)} "
            f"| {ratio:.3f}x (≤ {goal}x, {verdict(ratio, goal)}) "
            f"| {w.program_kib:,} / {w.floor_kib:,} "
            f"| {memory:.3f}x (≤ {MEMORY_GOAL}x, {verdict(memory, MEMORY_GOAL)}) "
            f"| {instructions(args, w.program_ir, w.floor_ir)} |")

    out("\nThe same walk round the main menu's pages, through a pipe, at two lengths:\n")
    out("| lines | output | program ms | floor ms | peak KiB program / floor | program instructions |")
    out("|---|---|---|---|---|---|")
    for w in pipes:
        out(f"| {len(w.lines):,} | {w.expected.stat().st_size:,} B | {ms(w.program_ns)} "
            f"| {ms(w.floor_ns)} | {w.program_kib:,} / {w.floor_kib:,} "
            f"| {instructions(args, w.program_ir)} |")
    short, long = pipes
    added = len(long.lines) - len(short.lines)
    # The median over rounds of each round's own differences, which the machine's drift between
    # rounds does not enter.
    first = statistics.median((at_short - at_start) / len(short.lines)
                              for at_start, at_short, _ in rounds)
    second = statistics.median((at_long - at_short) / added for _, at_short, at_long in rounds)
    out(f"\nTime per line: {first:.0f} ns over the first {len(short.lines):,} lines "
        f"(after start-up), {second:.0f} ns over the next {added:,}.")
    if not args.no_callgrind:
        ir_first = (short.program_ir - start.program_ir) / len(short.lines)
        ir_second = (long.program_ir - short.program_ir) / added
        out(f"Instructions per line: {ir_first:.1f} over the first lines, {ir_second:.1f} over the next.")
    out(f"Peak memory: {short.program_kib:,} KiB at {len(short.lines):,} lines, "
        f"{long.program_kib:,} KiB at {len(long.lines):,}.")

    ratio = statistics.median(c / u for c, u in zip(start.program_ns, start.unconfined_ns))
    out(f"\nThe sandbox: open and exit takes {ms(start.program_ns)} ms, and "
        f"{ms(start.unconfined_ns)} ms with the sandbox off (median ratio {ratio:.2f}x).")

    out("\nThe full tour on a 4 GiB sparse save against the same tour on the demo save:\n")
    ratio = statistics.median(s / t for s, t in zip(sparse_tour.program_ns, tour.program_ns))
    out(f"wall {ms(sparse_tour.program_ns)} ms against {ms(tour.program_ns)} ms (median ratio "
        f"{ratio:.2f}x), peak {sparse_tour.program_kib:,} KiB against {tour.program_kib:,} KiB"
        + ("" if args.no_callgrind else
           f", {sparse_tour.program_ir:,} instructions against {tour.program_ir:,}") + ".")
    return "\n".join(lines)


def report_comparison(workloads, program, other, args):
    """The table of the programs of --compare beside this tree's, as Markdown."""
    lines = []
    out = lines.append
    out(f"The programs built from {args.compare} (compared) against these, in the same pairs:\n")
    out("| workload | compared ms | wall ratio to floor | wall ratio to program "
        "| peak KiB compared / program | instructions compared / program |")
    out("|---|---|---|---|---|---|")
    for w in workloads:
        if not w.other_ns:
            continue
        to_floor = statistics.median(o / f for o, f in zip(w.other_ns, w.floor_ns))
        to_program = statistics.median(o / p for o, p in zip(w.other_ns, w.program_ns))
        goal = f" (≤ {GOALS[w.name]}x, {verdict(to_floor, GOALS[w.name])})" if w.name in GOALS else ""
        instructions = ("" if args.no_callgrind else
                        f"{w.other_ir:,} / {w.program_ir:,}, {w.other_ir / w.program_ir:.4f}x")
        out(f"| {w.name} | {ms(w.other_ns)} | {to_floor:.3f}x{goal} | {to_program:.3f}x "
            f"| {w.other_kib:,} / {w.program_kib:,} | {instructions} |")
    out(f"\nProgram size: {other.stat().st_size:,} B compared, {program.stat().st_size:,} B here.")
    return "\n".join(lines)


if __name__ == "__main__":
    main()
