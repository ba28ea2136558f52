#!/usr/bin/env python3
"""Runs the Windows program (under wine) and the Linux program on the same cases, each in a
working folder of its own holding the same files, and checks that they end with the same status
and write the same bytes to standard output and to standard error.

  compare_with_linux.py GROUP --linux PROGRAM --windows PROGRAM.exe --with-file HELPER.exe
      --demo-save LINUX_DEMO WINDOWS_DEMO --source SOURCE_DIR -- EMULATOR...

GROUP is one of the groups below; EMULATOR is the command that runs a Windows program (wine with
its prefix). Only what exists on Windows is compared: regular files, short and missing ones, ones
that cannot be read, folders, the arguments, the output that fails or goes into a file; and the
names of DOS devices and of a named pipe, which on Linux are links to /dev/null and to a named
pipe. Each case also states the status the Linux program must end with, so that two runs failing
alike for a reason of the harness's own pass nowhere.
"""
import argparse
import concurrent.futures
import dataclasses
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

# What the user types at the menus when a case does not say: Exit.
EXIT = b"7\n"
# The tour of several pages, as the end-to-end tests' output-into-the-save cases take.
WALK = b"2\n\n3\n\n7\n"
# Enough screens to fill the output buffer several times before the session would end.
MANY_SCREENS = b"1\n1\n2\n\n3\n\n4\n\n5\n1\n\n\n" * 200
# A name holding characters of every length in UTF-8, beyond the Basic Multilingual Plane too,
# which Windows stores in UTF-16 as a surrogate pair; and characters without a case, as Windows
# finds a name whatever its letters' case.
UNICODE_NAME = "été ✓ € 𝄞.sav"
# Names that Windows takes for a device whatever folder they are in and whatever their extension,
# and a device's own name in the system's namespace; and the end of a named pipe. On Linux each is
# a link in the working folder to /dev/null, and the pipe's a named pipe, so that the Linux program
# refuses them with the same lines.
DEVICE_NAMES = ["COM1", "nul.sav", "C:\\windows\\CON", "\\\\?\\COM2"]
PIPE_NAME = "\\\\.\\pipe\\grimspire"


@dataclasses.dataclass
class Case:
    name: str
    arguments: list
    status: object  # what the Linux program ends with; None where the input decides
    stdin: object = EXIT  # bytes, or None for a closed standard input
    stdout: str = "pipe"  # "pipe", "full" (/dev/full) or "closed"
    # How the file `save` is held while the program runs: a stream sent into it, "1<>" (output
    # read and written), ">>" (output appended), "2>>" (error appended) or "&>>" (both appended),
    # each into a copy of the demo save of the case's own; or "locked": it cannot be read.
    held: object = None
    save: str = ""
    # How the Windows program's stream reaches that file: "shell", sent by sh around wine as a
    # user sends it, or "api", opened through the Windows API (with_file.cpp). A locked file is
    # held through the API alone.
    through: str = "shell"
    # Whether the stream goes into a save the program reads, which must keep every byte, or into
    # another file, empty before, which must receive on Windows what it does on Linux.
    into_save: bool = True
    # A device the Windows program is named and must not open: the name that no file the run
    # opens may have, its extension and case aside (wine's trace of its opens tells).
    unopened: object = None
    # Where Windows gives another reason: the one its standard error gives instead of Linux's.
    windows_reason: object = None
    # Where Windows shows another last line: the one its standard output ends with instead of
    # Linux's (--version's, which says what of the sandbox the system offers).
    windows_last_line: object = None


@dataclasses.dataclass
class Run:
    status: int
    stdout: bytes
    stderr: bytes
    save_after: object = None  # the bytes of the save a stream was sent into, after the run


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def make_folder(folder, demo):
    """The files the cases name, the same in each side's folder."""
    write(folder / "demo.sav", demo)
    write(folder / "-", demo)  # a file named "-"
    write(folder / "-dash.sav", demo)
    write(folder / UNICODE_NAME, demo)
    write(folder / "with space.sav", demo)
    (folder / "folder.d").mkdir()
    for size in (0, 15, 16, 1000, 7823):
        write(folder / f"size-{size}.sav", demo[:size])
    # Were the save file read as standard input, these answers after its slots would be taken.
    write(folder / "answers-after.sav", demo + b"6\n\n7\n")
    # For the comparison: a header byte and a byte no field holds changed.
    played = bytearray(demo)
    played[3] = 0x01
    played[16 + 20] = 0x2A
    write(folder / "played.sav", bytes(played))


NO_SANDBOX = "sandbox: Landlock none, seccomp filters not available"


def argument_cases():
    says_missing = "cannot open '{}': No such file or directory"
    cases = [
        Case("no arguments", [], 1),
        Case("the demo save", ["demo.sav"], 0),
        Case("arguments after the save", ["demo.sav", "--bogus", "--json", "more.sav"], 0),
        Case("a missing file", ["missing.sav"], 1),
        Case("an empty path", [""], 1),
        Case("a short file", ["size-1000.sav"], 1),
        Case("a file named -", ["-"], 0),
        Case("-- before a dash", ["--", "-dash.sav"], 0),
        Case("-- before --help", ["--", "--help"], 1),
        Case("-- alone", ["--"], 1),
        Case("a folder", ["folder.d"], 1),
        Case("a name with a space", ["with space.sav"], 0),
        Case("a name in UTF-8 with a surrogate pair", [UNICODE_NAME], 0),
        Case("--json of that name", ["--json", UNICODE_NAME], 0),
        Case("--diff of a save and itself", ["--diff", "demo.sav", "demo.sav"], 0),
        Case("--diff of two saves", ["--diff", "demo.sav", "played.sav"], 1),
        Case("--diff --json of two saves", ["--diff", "--json", "demo.sav", "played.sav"], 1),
        Case("--diff of two files of one save", ["--diff", "--files", "1,2", "demo.sav", "demo.sav"],
             1),
        Case("--diff from the name in UTF-8", ["--diff", UNICODE_NAME, "played.sav"], 1),
        Case("--diff of a short file", ["--diff", "demo.sav", "size-1000.sav"], 2),
        Case("--diff of a missing file", ["--diff", "missing.sav", "demo.sav"], 2),
        Case("--diff of a folder", ["--diff", "demo.sav", "folder.d"], 2),
        Case("--diff with one path", ["--diff", "demo.sav"], 2),
        Case("--help", ["--help"], 0),
        Case("-h", ["-h"], 0),
        Case("--help then --bogus", ["--help", "--bogus"], 0),
        Case("--json then --help", ["--json", "--help"], 0),
        Case("--version", ["--version"], 0, windows_last_line=NO_SANDBOX),
        Case("--version then --help", ["--version", "--help"], 0, windows_last_line=NO_SANDBOX),
        Case("--json", ["--json", "demo.sav"], 0),
        Case("--json, ignoring", ["--json", "demo.sav", "--bogus"], 0),
        Case("--json twice", ["--json", "--json", "demo.sav"], 0),
        Case("--json of -", ["--json", "-"], 0),
        Case("--json -- a dash", ["--json", "--", "-dash.sav"], 0),
        Case("--json of a missing file", ["--json", "missing.sav"], 1),
        Case("--json of a short file", ["--json", "size-1000.sav"], 1),
        Case("--json of a folder", ["--json", "folder.d"], 1),
        Case("an unknown option", ["--bogus"], 2),
        Case("-x before the save", ["-x", "demo.sav"], 2),
        Case("--HELP", ["--HELP"], 2),
        Case("-hv", ["-hv"], 2),
        Case("--json=", ["--json=demo.sav"], 2),
        Case("--bogus then --help", ["--bogus", "--help"], 2),
        Case("--json --bogus", ["--json", "--bogus", "demo.sav"], 2),
        Case("--json alone", ["--json"], 2),
        Case("--json --", ["--json", "--"], 2),
        # What a terminal would obey arrives as "?"; the characters of UTF-8 as they are. (A byte
        # that is no character cannot be in a Windows argument.)
        Case("escapes in an option", ["--\x1b]0;title\a\x1b[2J"], 2),
        # No Windows name holds a control character.
        Case("an escape in a path", ["\x1b[2J.sav"], 1, windows_reason="Invalid argument"),
        Case("a C1 control in UTF-8", ["demo.sav", "\u009b31m"], 0),
        Case("a missing name in UTF-8", ["été.sav"], 1),
        Case("a missing name with a surrogate pair", ["missing € 𝄞.sav"], 1),
        Case(
            "every control character in a quoted argument",
            ["demo.sav", "".join(map(chr, [*range(1, 0x20), 0x7F])),
             "".join(map(chr, range(0x80, 0xA0)))],
            0,
        ),
        Case("a file that cannot be read", ["locked.sav"], 1, held="locked", save="locked.sav"),
        Case("--json of a file that cannot be read", ["--json", "locked-too.sav"], 1,
             held="locked", save="locked-too.sav"),
        # A device is refused as Linux refuses /dev/null, without being opened; the end of a named
        # pipe is refused as a pipe, without connecting to whoever serves it.
        Case("the device COM1", [DEVICE_NAMES[0]], 1, unopened="com1"),
        Case("--json of the device nul.sav", ["--json", DEVICE_NAMES[1]], 1, unopened="nul"),
        Case("--diff of the device CON in a folder", ["--diff", "demo.sav", DEVICE_NAMES[2]], 2,
             unopened="con"),
        Case("--diff from the device's own name \\\\?\\COM2",
             ["--diff", DEVICE_NAMES[3], "demo.sav"], 2, unopened="com2"),
        Case("the end of a named pipe", [PIPE_NAME], 1, unopened="grimspire"),
    ]
    for size in (0, 15, 16, 1000, 7823):
        cases.append(Case(f"a file of {size} bytes", [f"size-{size}.sav"], 1))
        cases.append(Case(f"--json of a file of {size} bytes", ["--json", f"size-{size}.sav"], 1))
    # Standard input is read as the bytes it holds: a carriage return before the newline is
    # dropped by the program, not the C runtime, and Ctrl+Z (0x1A) is a character, not the end.
    high = bytes(range(0x80, 0x100))
    for what, typed in [
        ("lines ended by CR LF", b"2\r\n\r\n7\r\n"),
        ("a carriage return alone", b"7\r"),
        ("Ctrl+Z answering Press enter", b"2\n\x1a\n7\n"),
        ("Ctrl+Z as a choice", b"\x1a\n7\n"),
        ("NUL and high bytes", b"\x00\n7\x00\n" + high + b"\n" + high + b"7\n"),
        ("no newline at the end", b"2\n\n7"),
        ("no input", b""),
    ]:
        cases.append(Case(f"input: {what}", ["demo.sav"], 0, stdin=typed))
    return cases


def output_cases():
    cases = [
        Case("full device at the first screen", ["demo.sav"], 1, stdin=b"", stdout="full"),
        Case("full device at the first prompt", ["demo.sav"], 1, stdout="full"),
        Case("full device after many screens", ["demo.sav"], 1, stdin=MANY_SCREENS,
             stdout="full"),
        Case("standard output closed", ["demo.sav"], 1, stdout="closed"),
        Case("--json to a full device", ["--json", "demo.sav"], 1, stdout="full"),
        Case("--help to a full device", ["--help"], 1, stdout="full"),
        Case("--version to a full device", ["--version"], 1, stdout="full"),
        Case("--bogus to a full device", ["--bogus"], 2, stdout="full"),
        Case("--json of a short file to a full device", ["--json", "size-1000.sav"], 1,
             stdout="full"),
        Case("standard input closed", ["answers-after.sav"], 0, stdin=None),
    ]
    # Every stream sent into a save that the menus, --json or either side of --diff read is
    # refused before a byte is written, whether a shell sent it or the Windows API opened it.
    readers = [
        ("the menus' save", lambda save: [save, "ignored"], 1),
        ("--json's save", lambda save: ["--json", save, "ignored"], 1),
        ("--diff's old save", lambda save: ["--diff", save, "played.sav"], 2),
        ("--diff's new save", lambda save: ["--diff", "demo.sav", save], 2),
    ]
    for through in ("shell", "api"):
        for reader, arguments, status in readers:
            for how in ("1<>", ">>", "2>>", "&>>"):
                save = f"into-{len(cases)}.sav"
                cases.append(Case(f"{how} into {reader} through the {through}", arguments(save),
                                  status, stdin=WALK, held=how, save=save, through=through))
    # A stream sent into another file gets there what it gets on Linux.
    for through in ("shell", "api"):
        for what, arguments, status, how in [
            ("the menus", ["demo.sav"], 0, ">>"),
            ("--json", ["--json", "demo.sav"], 0, "1<>"),
            ("--diff", ["--diff", "demo.sav", "played.sav"], 1, ">>"),
            ("the reason for a missing file", ["missing.sav"], 1, "2>>"),
        ]:
            cases.append(Case(f"{how} {what} into another file through the {through}", arguments,
                              status, stdin=WALK, held=how, save=f"other-{len(cases)}.txt",
                              through=through, into_save=False))
    return cases


def golden_cases(source):
    golden = source / "tests/screens/golden"
    typed = (golden / "every_page_of_file_1.input").read_bytes()
    return [Case("every page of the demo's file 1", ["demo.sav"], 0, stdin=typed)]


def decode_fuzz_input(data):
    """As fuzz/fuzz_input.hpp lays an input out: the mode, the save's length, the save, what the
    user types."""
    if len(data) < 3:
        return None
    length = data[1] | data[2] << 8
    save = data[3:3 + length]
    return data[0] & 7, save, data[3 + len(save):]


# The modes of the kept inputs (fuzz/fuzz_input.hpp) that the arguments or the typed input
# depend on; every other mode runs its save as a file.
NO_ARGUMENTS, MISSING_FILE, DESCRIPTORS = 2, 3, 7


def fuzz_cases(source, folders):
    cases = []
    for path in sorted((source / "fuzz/regressions").glob("*/*")):
        decoded = decode_fuzz_input(path.read_bytes())
        if decoded is None:
            continue
        mode, save, typed = decoded
        name = f"fuzz-{path.parent.name}-{path.name}.sav"
        for folder in folders:
            write(folder / name, save)
        label = f"{path.parent.name}/{path.name}"
        if path.parent.name == "descriptors" and mode == DESCRIPTORS:
            typed = typed[1:]  # the byte that sets up the descriptors
        if path.parent.name == "sessions" and mode == NO_ARGUMENTS:
            cases.append(Case(f"{label}: no arguments", [], 1, stdin=typed))
        elif path.parent.name == "sessions" and mode == MISSING_FILE:
            cases.append(Case(f"{label}: a missing file", ["missing/save.sav"], 1, stdin=typed))
            cases.append(Case(f"{label}: --json of it", ["--json", "missing/save.sav"], 1))
        else:
            cases.append(Case(f"{label}: the menus", [name], None, stdin=typed))
        cases.append(Case(f"{label}: --json", ["--json", name], None))
    return cases


class Runner:
    def __init__(self, options, work):
        self.linux = [options.linux]
        self.windows = [*options.emulator, options.windows]
        self.with_file = [*options.emulator, options.with_file]
        # The Windows program with wine's trace of the files it opens on standard error.
        untraced = [part for part in self.windows if not part.startswith("WINEDEBUG=")]
        self.traced_windows = ["env", "WINEDEBUG=-all,trace+file", *untraced]
        self.work = work
        # On Linux a file that cannot be read is one without read permission. Root reads every
        # file, unless the power to is dropped from the bounding set, which bounds what a program
        # it starts has.
        self.drop_privilege = []
        if os.geteuid() == 0:
            self.drop_privilege = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"]
        # Wine takes the arguments in the locale's encoding; the Linux program takes bytes.
        self.environment = dict(os.environ, LC_ALL="C.UTF-8")

    def run(self, case, side):
        folder = self.work / side
        program = self.linux if side == "linux" else self.windows
        save_path = folder / case.save if case.held else None
        locked = case.held == "locked"
        if save_path:
            write(save_path, (self.work / "demo.sav").read_bytes() if case.into_save else b"")
        command = [*program, *case.arguments]
        shell = []  # redirections made by sh around the program
        if case.stdin is None:
            shell.append("<&-")
        if case.stdout == "full":
            shell.append(">/dev/full")
        elif case.stdout == "closed":
            shell.append(">&-")
        if case.held and not locked and (side == "linux" or case.through == "shell"):
            quoted = shlex.quote(case.save)
            shell.append({"1<>": f"1<>{quoted}", ">>": f">>{quoted}", "2>>": f"2>>{quoted}",
                          "&>>": f">>{quoted} 2>>{quoted}"}[case.held])
        elif case.held and side == "windows":
            # The file opened through the Windows API, as a Windows shell or program does
            # (with_file.cpp says why).
            command = [*self.with_file, case.held, case.save, self.windows[-1], *case.arguments]
        if shell:
            command = ["sh", "-c", 'exec "$@" ' + " ".join(shell), "sh", *command]
        if locked and side == "linux":
            save_path.chmod(0)
            command = [*self.drop_privilege, *command]
        captures_output = case.stdout == "pipe" and case.held not in ("1<>", ">>", "&>>")
        captures_error = case.held not in ("2>>", "&>>")
        finished = subprocess.run(
            command, cwd=folder, env=self.environment, timeout=60,
            input=case.stdin if case.stdin is not None else b"",
            stdout=subprocess.PIPE if captures_output else subprocess.DEVNULL,
            stderr=subprocess.PIPE if captures_error else subprocess.DEVNULL)
        if locked:
            save_path.chmod(0o600)
            save_path = None
        return Run(finished.returncode, finished.stdout or b"", finished.stderr or b"",
                   save_path.read_bytes() if save_path else None)

    def opened_names(self, arguments):
        """The last part of the name of each file the Windows program opens, as wine's trace of
        NtCreateFile names it, without its extension and in lower case."""
        finished = subprocess.run(
            [*self.traced_windows, *arguments], cwd=self.work / "windows", env=self.environment,
            timeout=60, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE)
        names = []
        for line in finished.stderr.decode(errors="replace").splitlines():
            found = re.search(r':trace:file:NtCreateFile .*?name=L"((?:[^"\\]|\\.)*)"', line)
            if found:
                name = found.group(1).replace("\\\\", "\\").rstrip("\\")
                names.append(name.rpartition("\\")[2].partition(".")[0].lower())
        return names


def shown(data, limit=600):
    text = repr(data)
    return text if len(text) <= limit else text[:limit] + "..."


def differences(case, linux, windows, demo):
    found = []
    if case.status is not None and linux.status != case.status:
        found.append(f"the Linux program ended with {linux.status}, not {case.status}")
    expected_error = linux.stderr
    if case.windows_reason is not None:
        line, _, _ = linux.stderr.rstrip(b"\n").rpartition(b": ")
        expected_error = line + b": " + case.windows_reason.encode() + b"\n"
    expected_output = linux.stdout
    if case.windows_last_line is not None:
        head, _, _ = linux.stdout.rstrip(b"\n").rpartition(b"\n")
        expected_output = head + b"\n" + case.windows_last_line.encode() + b"\n"
    for what in ("status", "stdout", "stderr"):
        mine = getattr(windows, what)
        expected = {"stderr": expected_error, "stdout": expected_output}
        theirs = expected.get(what, getattr(linux, what))
        if mine != theirs:
            found.append(f"{what}: Windows {shown(mine)}\n        Linux   {shown(theirs)}")
    if case.into_save:
        for side, run in (("Windows", windows), ("Linux", linux)):
            if run.save_after is not None and run.save_after != demo:
                found.append(f"{side} wrote into the save")
    elif not linux.save_after:
        found.append("the Linux program wrote nothing into the other file")
    elif windows.save_after != linux.save_after:
        found.append(f"the other file: Windows {shown(windows.save_after)}\n"
                     f"        Linux   {shown(linux.save_after)}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=["arguments", "output", "golden", "fuzz"])
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--with-file", required=True)
    parser.add_argument("--demo-save", nargs=2, required=True, type=pathlib.Path)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("emulator", nargs="+")
    options = parser.parse_args()

    demo, windows_demo = (path.read_bytes() for path in options.demo_save)
    if demo != windows_demo:
        print("the demo tool writes other bytes on Windows than on Linux")
        return 1
    work = pathlib.Path(tempfile.mkdtemp(prefix="grimspire-windows-"))
    try:
        write(work / "demo.sav", demo)
        folders = [work / "linux", work / "windows"]
        for folder in folders:
            make_folder(folder, demo)
        for name in DEVICE_NAMES:
            (work / "linux" / name).symlink_to("/dev/null")
        os.mkfifo(work / "linux" / PIPE_NAME)
        cases = {
            "arguments": argument_cases,
            "output": output_cases,
            "golden": lambda: golden_cases(options.source),
            "fuzz": lambda: fuzz_cases(options.source, folders),
        }[options.group]()
        golden = options.source / "tests/screens/golden/every_page_of_file_1.expected"
        runner = Runner(options, work)
        if runner.drop_privilege and any(case.held == "locked" for case in cases) and \
                subprocess.run([*runner.drop_privilege, "true"]).returncode != 0:
            print("skipped: the files that cannot be read, as root cannot give up reading every "
                  "file here (setpriv, from util-linux, needs CAP_SETPCAP)")
            cases = [case for case in cases if case.held != "locked"]
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            runs = [(case, pool.submit(runner.run, case, "linux"),
                     pool.submit(runner.run, case, "windows"),
                     pool.submit(runner.opened_names, case.arguments) if case.unopened else None)
                    for case in cases]
            # The trace is seen to name the files opened, so that a device missing from it means
            # one not opened.
            seen = pool.submit(runner.opened_names, ["--json", "demo.sav"]) \
                if any(case.unopened for case in cases) else None
            failed = 0
            for case, linux, windows, opened in runs:
                linux, windows = linux.result(), windows.result()
                found = differences(case, linux, windows, demo)
                if opened and case.unopened in opened.result():
                    found.append(f"the Windows program opened {case.unopened}")
                if opened and "demo" not in seen.result():
                    found.append("wine's trace does not show the program opening demo.sav")
                if options.group == "golden" and linux.stdout != golden.read_bytes():
                    found.append("the Linux program's transcript is not the golden one")
                print(f"{'DIFFERS' if found else 'same'}  {case.name} (status {linux.status})")
                for difference in found:
                    print(f"    {difference}")
                failed += bool(found)
        loaded = sum(1 for case, linux, _, _ in runs if linux.result().status == 0)
        print(f"{len(cases) - failed} of {len(cases)} cases the same; {loaded} ended with 0")
        if options.group == "fuzz" and loaded == 0:
            print("none of the kept inputs' saves loads: the group compares nothing")
            return 1
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
