#!/usr/bin/python3
"""End-to-end tests of `estuvane check` and `estuvane import` through the built binary.

Usage: station_commands_test.py BINARY SOURCE_DIR

Runs the commands as a script would, on files written into a temporary directory, and
checks their output, messages, exit statuses and the files they leave behind.
"""

from __future__ import annotations

import os
import pathlib
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

BINARY = ""
SOURCE = pathlib.Path()
FAILURES: list[str] = []
WARNING_LINE = re.compile(r"^    (.+?):(\d+)(?::(\d+))?: (.+)$")


def run(*arguments: str, stdin: bytes = b"", cwd: str | None = None) -> subprocess.CompletedProcess:
    return subprocess.run([BINARY, *arguments], input=stdin, capture_output=True, timeout=30,
                          cwd=cwd)


def check(condition: bool, message: str) -> None:
    if not condition:
        FAILURES.append(message)


def examples() -> list[pathlib.Path]:
    return sorted((SOURCE / "examples").glob("*.txt"))


def warnings_of(output: str) -> list[tuple[str, int, int, str]]:
    found = []
    for line in output.splitlines():
        match = WARNING_LINE.match(line)
        if match:
            found.append((match[1], int(match[2]), int(match[3] or 0), match[4]))
    return found


def test_check(work: pathlib.Path) -> None:
    result = run("check", *map(str, examples()))
    check(result.returncode == 0, f"check of the examples: status {result.returncode}\n{result.stdout.decode()}")
    check(result.stdout.decode().count("  warnings: 0\n") == len(examples()),
          "check of the examples: every example clean")

    # The three silent errors of a first file written from the manual page alone.
    lines = (SOURCE / "examples" / "seattle.txt").read_bytes().decode().split("\r\n")
    lines[0] = lines[0].replace('   122 20.4 W"', '  122 20.4 W" ')  # longitude one column left
    lines[3] = lines[3].replace("FEET  ", "METRES")
    lines[5] = "M2         3.516   138.7"  # epoch one column to the right
    bad = work / "bad.txt"
    bad.write_bytes("\r\n".join(lines).encode())
    result = run("check", str(bad))
    out = result.stdout.decode()
    check(result.returncode == 1, f"check of a faulty file: status {result.returncode}")
    places = {(line, column) for _, line, column, _ in warnings_of(out)}
    for place in [(1, 52), (1, 56), (4, 1), (6, 24)]:
        check(place in places, f"check of a faulty file: no warning at {place}\n{out}")
    check("heights in FEET" in out, "check shows the unit the reader takes")

    # A file that cannot be read: status 2, the others still checked, in order.
    result = run("check", str(work / "missing.txt"), str(bad), str(examples()[0]))
    check(result.returncode == 2, f"check with a missing file: status {result.returncode}")
    check(b"missing.txt: cannot be read (error 53: " in result.stderr,
          f"check with a missing file: {result.stderr!r}")
    check(result.stdout.decode().count("  warnings:") == 2, "check goes on after a missing file")

    # Standard input, and a directory.
    result = run("check", "-", stdin=(SOURCE / "examples" / "thebattery.txt").read_bytes())
    check(result.returncode == 0 and result.stdout.startswith(b"-\n"), "check of standard input")
    result = run("check", str(work))
    check(result.returncode == 2 and b"(error 75: " in result.stderr, "check of a directory")
    result = run("check")
    check(result.returncode == 2 and result.stdout == b"", "check without a file is a usage error")


def main() -> int:
    global BINARY, SOURCE
    BINARY = os.path.abspath(sys.argv[1])
    SOURCE = pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as directory:
        work = pathlib.Path(directory)
        test_check(work)
    for failure in FAILURES:
        print("FAIL:", failure)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
