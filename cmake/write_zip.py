#!/usr/bin/env python3
"""Zips a folder so that the archive's bytes follow from the files' names and contents alone:
the entries in sorted order, every one dated SOURCE_DATE_EPOCH (in UTC: a zip stores local
times, and the builder's zone must not count), modes 755 for what may be run and 644 for the
rest, and no owner, access time or other extra field.

    write_zip.py ARCHIVE ROOT FOLDER

zips the files under ROOT/FOLDER as FOLDER/..., so that the archive unpacks into one folder.
"""

import os
import sys
import time
import zipfile

# A zip's dates begin in 1980.
EARLIEST = (1980, 1, 1, 0, 0, 0)


def main():
    if len(sys.argv) != 4 or "SOURCE_DATE_EPOCH" not in os.environ:
        sys.exit("usage: SOURCE_DATE_EPOCH=SECONDS write_zip.py ARCHIVE ROOT FOLDER")
    archive, root, folder = sys.argv[1:]
    when = max(time.gmtime(int(os.environ["SOURCE_DATE_EPOCH"]))[:6], EARLIEST)
    names = []
    for directory, _, files in os.walk(os.path.join(root, folder)):
        names += [os.path.relpath(os.path.join(directory, name), root) for name in files]
    if not names:
        sys.exit(f"write_zip.py: {os.path.join(root, folder)} holds no file")
    partial = archive + ".partial"
    with zipfile.ZipFile(partial, "w") as output:
        for name in sorted(name.replace(os.sep, "/") for name in names):
            path = os.path.join(root, name)
            entry = zipfile.ZipInfo(name, date_time=when)
            entry.create_system = 3  # Unix, so that the modes below are read
            runnable = os.stat(path).st_mode & 0o100
            entry.external_attr = (0o100755 if runnable else 0o100644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as content:
                output.writestr(entry, content.read(), compresslevel=9)
    os.replace(partial, archive)


if __name__ == "__main__":
    main()
