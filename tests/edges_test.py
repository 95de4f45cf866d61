#!/usr/bin/python3
"""End-to-end tests of what a command does at its edges: the output file it is named
(links, devices, read-only files, signals, an empty name), standard input and memory,
read errors, and the threads of the batch commands.

Usage: edges_test.py BINARY SOURCE_DIR

Each case runs the built program as a user would and checks that the file named holds
the whole new output or its old content, that nothing else is created or left behind,
and that one line says what happened.
"""

from __future__ import annotations

import os
import pathlib
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import (  # noqa: E402
    Suite,
    check,
    example_stations,
    run_command,
    scratch_directory,
    start_script,
)

BINARY = ""
SOURCE = pathlib.Path()


def run(*arguments: str, stdin: bytes = b"", **options) -> subprocess.CompletedProcess:
    return run_command(BINARY, *arguments, stdin=stdin, **options)


def case_batch_jobs(work: pathlib.Path) -> str | None:
    stations = [str(p) for p in example_stations(SOURCE)]
    default = run("reduce", *stations)
    check(default.returncode == 0, f"reduce: {default.stderr!r}")
    for jobs in ("1", "3"):
        for command in ("reduce", "datums"):
            done = run(command, "--jobs", jobs, *stations)
            check(done.returncode == 0, f"{command} --jobs {jobs}: {done.stderr!r}")
            if command == "reduce":
                check(done.stdout == default.stdout, f"reduce --jobs {jobs}: other bytes")
    for jobs in ("0", "-1", "1025", "many"):
        done = run("reduce", "--jobs", jobs, *stations)
        check(done.returncode == 2 and done.stdout == b"" and b"--jobs" in done.stderr,
              f"reduce --jobs {jobs}: status {done.returncode}, {done.stderr!r}")
    # Held to one core, the batch starts one worker: the process never has more than
    # two threads (the caller and that worker).
    taskset = shutil.which("taskset")
    if taskset is None:
        return "taskset not installed: the thread count under one core not tried"
    many = stations * 60
    process = subprocess.Popen([taskset, "-c", "0", BINARY, "datums", *many],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    most = 0
    while process.poll() is None:
        try:
            most = max(most, len(os.listdir(f"/proc/{process.pid}/task")))
        except OSError:
            break
        time.sleep(0.002)
    process.wait(timeout=120)
    check(process.returncode == 0, f"taskset datums: status {process.returncode}")
    check(most <= 2, f"one core allowed, yet {most} threads")
    return None


def main() -> int:
    global BINARY, SOURCE
    arguments = start_script(__doc__)
    if arguments is None:
        return 2
    BINARY, SOURCE = arguments
    suite = Suite("edges_test")
    with scratch_directory("estuvane-edges-") as work:
        suite.run_cases(globals(), work)
    return suite.finish()


if __name__ == "__main__":
    sys.exit(main())
