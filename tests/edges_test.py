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
import resource
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import (  # noqa: E402
    check,
    example_stations,
    run_command,
    run_script_cases,
)

BINARY = ""
SOURCE = pathlib.Path()


def run(*arguments: str, stdin: bytes = b"", **options) -> subprocess.CompletedProcess:
    return run_command(BINARY, *arguments, stdin=stdin, **options)


TABLE = "Name,Amplitude,Phase\nM2,1.0,10\nS2,0.5,20\nK1,0.4,30\nO1,0.3,40\n"
PLACE = ("--longitude", "-70", "--utc-offset", "-5", "--units", "feet")


def writers(work: pathlib.Path) -> list[tuple[str, list[str]]]:
    """Each command that writes a file it is named, with its arguments before the output
    option: reduce, plot and import (of a small table written into work)."""
    (work / "table.csv").write_text(TABLE)
    station = str(SOURCE / "examples" / "seattle.txt")
    return [("reduce", ["reduce", station, "--output"]),
            ("plot", ["plot", station, "--from", "2026-01-01", "--days", "2", "-o"]),
            ("import", ["import", *PLACE, str(work / "table.csv"), "--output"])]


def expected_output(arguments: list[str]) -> bytes:
    """What the command writes to standard output, its output option left off."""
    done = run(*arguments[:-1])
    check(done.returncode == 0, f"{arguments[0]} to standard output: {done.stderr!r}")
    return done.stdout


def names_in(directory: pathlib.Path) -> list[str]:
    return sorted(p.name for p in directory.iterdir())


def case_output_through_links(work: pathlib.Path) -> None:
    for name, arguments in writers(work):
        expected = expected_output(arguments)
        room = work / f"links-{name}"
        room.mkdir()
        target = room / "target.out"
        target.write_bytes(b"old contents")
        (room / "link").symlink_to("target.out")
        (room / "chain").symlink_to("link")
        (room / "dangling").symlink_to("new.out")
        for link, written in (("link", "target.out"), ("chain", "target.out"),
                              ("dangling", "new.out")):
            done = run(*arguments, str(room / link))
            check(done.returncode == 0 and done.stdout == b"",
                  f"{name} --output {link}: status {done.returncode}, {done.stderr!r}")
            check((room / link).is_symlink(), f"{name}: the link {link} was replaced")
            check((room / written).read_bytes() == expected, f"{name} {link}: target not written")
        check(names_in(room) == ["chain", "dangling", "link", "new.out", "target.out"],
              f"{name}: files left: {names_in(room)}")
        (room / "loop").symlink_to("loop")
        done = run(*arguments, str(room / "loop"))
        check(done.returncode == 2 and done.stderr.endswith(b"loop: Too many levels of symbolic links\n"),
              f"{name} onto a loop: {done.returncode} {done.stderr!r}")


def case_output_devices_and_fifos(work: pathlib.Path) -> None:
    for name, arguments in writers(work):
        expected = expected_output(arguments)
        done = run(*arguments, "/dev/null")
        check(done.returncode == 0, f"{name} /dev/null: {done.returncode} {done.stderr!r}")
        done = run(*arguments, "/dev/full")
        check(done.returncode == 2
              and done.stderr.split(b"\n")[0] == f"estuvane: {name}: /dev/full: No space left on device".encode()
              and b"written" not in done.stderr,
              f"{name} /dev/full: {done.returncode} {done.stderr!r}")
        # Standard output named as the output: the bytes come through the pipe.
        done = run(*arguments, "/dev/stdout")
        check(done.returncode == 0 and done.stdout == expected,
              f"{name} /dev/stdout: {done.returncode} {done.stderr!r}")
        room = work / f"fifo-{name}"
        room.mkdir()
        fifo = room / "pipe"
        os.mkfifo(fifo)
        process = subprocess.Popen([BINARY, *arguments, str(fifo)], stderr=subprocess.PIPE)
        with open(fifo, "rb") as reader:
            got = reader.read()
        _, err = process.communicate(timeout=60)
        check(process.returncode == 0 and got == expected,
              f"{name} into a FIFO: {process.returncode} {err!r}, {len(got)} bytes")
        check(names_in(room) == ["pipe"], f"{name}: files beside the FIFO: {names_in(room)}")


def as_user(uid: int | None):
    """What subprocess runs before the program: nothing, or a switch to uid (and its
    group) so that root can try what a user may not do."""
    if uid is None:
        return None

    def switch() -> None:
        os.setgroups([])
        os.setgid(uid)
        os.setuid(uid)
    return switch


def case_output_modes(work: pathlib.Path) -> str | None:
    # Root may write any file: the refusal is tried as the user nobody.
    nobody = 65534 if os.geteuid() == 0 else None
    if nobody is not None:
        work.chmod(0o755)
    for name, arguments in writers(work):
        room = work / f"modes-{name}"
        room.mkdir()
        kept = room / "kept.out"
        kept.write_bytes(b"old")
        kept.chmod(0o640)
        done = run(*arguments, str(kept))
        check(done.returncode == 0 and kept.read_bytes() != b"old", f"{name}: {done.stderr!r}")
        check(kept.stat().st_mode & 0o7777 == 0o640, f"{name}: mode {kept.stat().st_mode:o}")
        # A read-only file in a directory the user may write: replacing it would need
        # only the directory, yet the user could not write the file itself.
        room.chmod(0o777)
        locked = room / "locked.out"
        locked.write_bytes(b"old")
        locked.chmod(0o444)
        done = subprocess.run([BINARY, *arguments, str(locked)], capture_output=True,
                              timeout=60, preexec_fn=as_user(nobody))
        check(done.returncode == 2 and locked.read_bytes() == b"old"
              and done.stderr == f"estuvane: {name}: {locked}: Permission denied\n".encode(),
              f"{name} onto a read-only file: {done.returncode} {done.stderr!r}")
        check(locked.stat().st_mode & 0o7777 == 0o444 and locked.stat().st_uid == os.geteuid(),
              f"{name}: the read-only file changed")
        check(names_in(room) == ["kept.out", "locked.out"], f"{name}: {names_in(room)}")
        room.chmod(0o755)
    return None


def case_output_empty_name(work: pathlib.Path) -> None:
    for name, arguments in writers(work):
        done = run(*arguments, "", cwd=str(work))
        check(done.returncode == 2 and done.stdout == b"" and done.stderr.count(b"\n") == 1
              and b"empty" in done.stderr,
              f"{name} --output '': {done.returncode} {done.stdout[:40]!r} {done.stderr!r}")


def case_output_signals(work: pathlib.Path) -> None:
    stations = [str(p) for p in example_stations(SOURCE)] * 100
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGXFSZ):
        room = work / f"signal-{number.name}"
        room.mkdir()
        target = room / "out.csv"
        target.write_bytes(b"old contents")
        process = subprocess.Popen([BINARY, "reduce", "--predict", "--jobs", "1", "--output",
                                    str(target), *stations],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while len(names_in(room)) < 2 and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.001)
        check(process.poll() is None, f"{number.name}: the run ended before its temporary file")
        process.send_signal(number)
        process.wait(timeout=60)
        check(process.returncode == -number, f"{number.name}: status {process.returncode}")
        check(names_in(room) == ["out.csv"] and target.read_bytes() == b"old contents",
              f"{number.name}: left {names_in(room)}")


def case_import_tells_what_is_written(work: pathlib.Path) -> None:
    (work / "told.csv").write_text(TABLE)
    with open("/dev/full", "wb") as full:
        done = subprocess.run([BINARY, "import", *PLACE, str(work / "told.csv")], stdout=full,
                              stderr=subprocess.PIPE, timeout=60)
    check(done.returncode == 2 and b"written" not in done.stderr
          and done.stderr.endswith(b"estuvane: import: standard output: No space left on device\n"),
          f"import > /dev/full: {done.returncode} {done.stderr!r}")
    for command in (["tides", str(SOURCE / "examples" / "seattle.txt")],
                    ["datums", str(SOURCE / "examples" / "seattle.txt")],
                    ["check", str(SOURCE / "examples" / "seattle.txt")]):
        with open("/dev/full", "wb") as full:
            done = subprocess.run([BINARY, *command], stdout=full, stderr=subprocess.PIPE,
                                  timeout=60)
        check(done.returncode == 2 and b"No space left on device\n" in done.stderr,
              f"{command[0]} > /dev/full: {done.returncode} {done.stderr!r}")


def case_read_error(work: pathlib.Path) -> None:
    # /proc/self/mem is a regular file whose first read fails with EIO: a read error
    # without a failing disk. It must be told as one, not taken as an empty file.
    for command, says in (("reduce", b"estuvane: reduce: /proc/self/mem: Input/output error\n"),
                          ("datums", b"estuvane: datums: /proc/self/mem: Input/output error\n"),
                          ("check", b"/proc/self/mem: cannot be read (Input/output error)\n"),
                          ("tides", b"/proc/self/mem: cannot be read (Input/output error)\n")):
        done = run(command, "/proc/self/mem")
        check(done.returncode in (1, 2) and says in done.stderr,
              f"{command} of a file that fails its read: {done.returncode} {done.stderr!r}")
    done = run("reduce", "/proc/self/mem")
    check(b"read:57" in done.stdout, f"reduce: the step read not failed: {done.stdout[-200:]!r}")


def case_import_json_by_content(work: pathlib.Path) -> None:
    document = ('{"units": "feet", "HarmonicConstituents": ['
                + ", ".join(f'{{"name": "{name}", "amplitude": {amplitude}, "phase_GMT": {phase}}}'
                            for name, amplitude, phase in (("M2", 1.0, 10), ("S2", 0.5, 20),
                                                           ("K1", 0.4, 30), ("O1", 0.3, 40)))
                + "]}\n").encode()
    place = ("--longitude", "-70", "--utc-offset", "-5")
    expected = None
    for mark in (b"", b"\xef\xbb\xbf"):
        for name in ("station.json", "station.txt", "station"):
            (work / name).write_bytes(mark + document)
            for source, stdin in ((str(work / name), b""), ("-", mark + document)):
                done = run("import", *place, "--name", "JSON", source, stdin=stdin)
                check(done.returncode == 0,
                      f"import {source} (mark {mark!r}): {done.returncode} {done.stderr!r}")
                body = done.stdout.split(b"\n", 2)[2]  # past the name and source lines
                expected = expected or body
                check(body == expected, f"import {source} (mark {mark!r}): another station")


def limited_memory(bytes_: int):
    """What subprocess runs before the program: its address space held to bytes_."""
    def limit() -> None:
        resource.setrlimit(resource.RLIMIT_AS, (bytes_, bytes_))
    return limit


def long_station(path: pathlib.Path, megabytes: int, line: bytes) -> None:
    """A real station followed by lines of 80 bytes up to about megabytes MB."""
    with open(path, "wb") as out:
        out.write((SOURCE / "examples" / "seattle.txt").read_bytes())
        block = line.ljust(78) + b"\r\n"
        chunk = block * 12500  # 1 MB
        for _ in range(megabytes):
            out.write(chunk)


def case_memory_bounded(work: pathlib.Path) -> str | None:
    if "ASAN_OPTIONS" in os.environ:
        return "skip"  # the sanitizers reserve more address space than the limit allows
    # Standard input read with the bounds of a named file: 80 MB of lines within 100 MB
    # of address space (standard input held whole would need more than that).
    station = work / "long.txt"
    long_station(station, 80, b"ZZ       1.0     10.0")
    for command in (["reduce", "-"], ["datums", "-"], ["check", "-"],
                    ["tides", "-", "--from", "2026-01-01", "--days", "2"]):
        with open(station, "rb") as stdin:
            done = subprocess.run([BINARY, *command], stdin=stdin, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, timeout=120,
                                  preexec_fn=limited_memory(100_000_000))
        check(done.returncode == 0, f"{command[0]} - in 100 MB: {done.returncode} {done.stderr[-200:]!r}")
    # A station whose every line fails keeps a failure for each; past the memory allowed
    # the command ends with one line, not an abort.
    failing = work / "failing.txt"
    long_station(failing, 30, b"X" * 78)
    station.unlink()
    done = subprocess.run([BINARY, "reduce", str(failing)], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=120,
                          preexec_fn=limited_memory(40_960_000))
    check(done.returncode == 2 and done.stderr == b"estuvane: out of memory\n",
          f"reduce out of memory: {done.returncode} {done.stderr[-200:]!r}")
    # The same on two workers: the thread that runs out ends the batch, and the others
    # with it, instead of an abort or a wait for ever. (One malloc arena: an arena of a
    # thread's own is refused under the limit and tried again at every allocation.)
    done = subprocess.run([BINARY, "reduce", "--jobs", "2", *[str(failing)] * 4],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120,
                          env={**os.environ, "MALLOC_ARENA_MAX": "1"},
                          preexec_fn=limited_memory(81_920_000))
    failing.unlink()
    check(done.returncode == 2 and done.stderr == b"estuvane: out of memory\n",
          f"reduce --jobs 2 out of memory: {done.returncode} {done.stderr[-200:]!r}")
    return None


def case_import_notes_bounded(work: pathlib.Path) -> None:
    # A table of the four constituents the reductions need and 200,000 names no table
    # holds: the first thousand are noted, the rest counted in one line.
    unknown = "".join(f"NOPE{n},0.1,5\n" for n in range(200_000))
    (work / "many.csv").write_text(TABLE + unknown)
    done = run("import", *PLACE, str(work / "many.csv"))
    check(done.returncode == 1 and done.stdout.count(b"\n") > 5,
          f"import of many unknown names: {done.returncode} {done.stderr[-300:]!r}")
    lines = done.stderr.decode().splitlines()
    check(len(lines) == 1002, f"{len(lines)} lines on standard error")
    check(lines[-2].endswith(": and 199000 more left out") and lines[-1].startswith(
        "estuvane import: 4 constituents written, 200000 left out"), f"{lines[-2:]}")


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
    # Held to one core, the batch runs on the calling thread alone.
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
    check(most <= 1, f"one core allowed, yet {most} threads")
    return None


def main() -> int:
    return run_script_cases(__doc__, "edges_test", globals(), "estuvane-edges-")


if __name__ == "__main__":
    sys.exit(main())
