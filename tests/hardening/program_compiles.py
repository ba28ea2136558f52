#!/usr/bin/env python3
"""Prints the compiles of the program's own code in a configured build folder, one a line as the
source file, a tab and the command: those of every source that goes into the target
grimspire-inspect, as ninja's graph of the build says, whatever the folders are called.

    program_compiles.py BUILD_DIR [NINJA]
"""
import json
import shlex
import subprocess
import sys
from pathlib import Path

build = Path(sys.argv[1])
ninja = sys.argv[2] if len(sys.argv) > 2 else "ninja"
inputs = subprocess.run([ninja, "-C", str(build), "-t", "inputs", "grimspire-inspect"],
                        check=True, capture_output=True, text=True).stdout.splitlines()
# ninja quotes a path as a shell would where it holds a space.
paths = (shlex.split(line)[0] for line in inputs if line.strip())
sources = {path for path in paths if path.endswith(".cpp")}
for entry in json.loads((build / "compile_commands.json").read_text()):
    if entry["file"] in sources:
        print(f"{entry['file']}\t{entry['command']}")
