#!/usr/bin/python3
"""The hostile table: files and answers chosen to break the program, run against the
built binary through a pipe (one case, SIGHUP, in a real pseudo-terminal under tmux).

Usage: hostile_test.py BINARY SOURCE_DIR

For every row: the program must go on or end as the rules say, with status 0 when
the user ends it and nothing failed (1, with a line on standard error for each failure,
when something did), within the row's time bound, and with a peak resident memory under
16 MiB (wait4's ru_maxrss of the program, or VmHWM for the tmux case). The table is the
list CASES below, one row per case.

With ESTUVANE_E2E_SANITIZED=1 (the AddressSanitizer build) the memory figure is the
sanitizer's and is only shown, and the time bounds are ten times longer.
"""

from __future__ import annotations

import os
import pathlib
import random
import re
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass, field
from typing import Callable

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import (  # noqa: E402
    PAUSE_ROW,
    PROMPT,
    Run,
    Suite,
    Workspace,
    answers,
    check,
    peak_resident_kib,
    run_program,
    split_printer_lines,
    start_script,
)

MEMORY_LIMIT_KIB = 16 * 1024
SANITIZED = os.environ.get("ESTUVANE_E2E_SANITIZED", "0") == "1"
TIME_FACTOR = 10.0 if SANITIZED else 1.0
BIG_FILE_BYTES = 200 * 1000 * 1000

BINARY = ""
SOURCE = pathlib.Path()
worst = {"kib": 0, "case": ""}


# --- station files made for the cases ------------------------------------------------------


def battery_bytes() -> bytes:
    return (SOURCE / "examples" / "thebattery.txt").read_bytes()


def with_constituent_fields(amplitude: str | None = None, epoch: str | None = None,
                            only: str | None = None) -> bytes:
    """The Battery with the amplitude field (characters 10 to 16) and/or the epoch field
    (characters 18 to 23) of its constituent lines replaced; only= limits it to one
    constituent."""
    lines = battery_bytes().split(b"\r\n")
    for i in range(5, len(lines)):
        line = lines[i]
        if not line or (only is not None and not line.startswith(only.encode() + b" ")):
            continue
        text = line.decode().ljust(23)
        if amplitude is not None:
            text = text[:9] + amplitude.rjust(7) + text[16:]
        if epoch is not None:
            text = text[:17] + epoch.rjust(6) + text[23:]
        lines[i] = text.encode()
    return b"\r\n".join(lines)


def write_file(ws: Workspace, name: str, content: bytes) -> str:
    path = ws.root / name
    path.write_bytes(content)
    return str(path)


def big_file_without_line_end(ws: Workspace) -> str:
    """200 MB of letters with no CR, LF, comma or quote, written in 1 MB pieces. On a
    disk without room for it, a sparse file of 200 MB of NUL bytes stands in: to the
    reader it is the same, a line that never ends."""
    path = ws.root / "no-line-end.txt"
    if shutil.disk_usage(ws.root).free < 4 * BIG_FILE_BYTES:
        with path.open("wb") as out:
            out.truncate(BIG_FILE_BYTES)
        return str(path)
    piece = b"ABCDEFGHIJ" * 100_000
    with path.open("wb") as out:
        for _ in range(BIG_FILE_BYTES // len(piece)):  # 200 pieces
            out.write(piece)
    return str(path)


def many_lines(ws: Workspace) -> str:
    head = b"\r\n".join(battery_bytes().split(b"\r\n")[:5]) + b"\r\n"
    body = b"M2         1.500  120.0\r\n" * 1_000_000
    return write_file(ws, "million-lines.txt", head + body)


def fifo(ws: Workspace) -> str:
    path = ws.root / "station.fifo"
    os.mkfifo(path)
    return str(path)


# --- expectations ----------------------------------------------------------------------


def report_screens(r: Run) -> tuple[int, int]:
    """Index of page one and page two of the first station; both must be there. A screen
    shown while the program waits for lp to end the job may stand between them."""
    paused = [i for i, rows in enumerate(r.screens)
              if rows[24] == PAUSE_ROW or not any("WAITING FOR THE PRINTER" in row for row in rows)]
    for i, j in zip(paused, paused[1:]):
        if r.screens[i][24] == PAUSE_ROW and r.screens[j][24] == PAUSE_ROW:
            return i, j
    check(False, "the two report pages were not both shown")
    return -1, -1


def expect_pages(r: Run) -> None:
    one, two = report_screens(r)
    # A non-finite value must never reach the report.
    value_rows = r.screens[one][4:22] + r.screens[two][8:17]
    for row in value_rows:
        check(not re.search(r"(?i)\b(nan|inf|infinity)\b", row), f"non-finite value shown: {row!r}")
    check(
        any("MEAN    RANGE    = " in row for row in r.screens[one]),
        f"page one lacks its range line: {r.screens[one]}",
    )
    check(
        any("HIGH WATER FULL AND CHANGE    = " in row for row in r.screens[two]),
        f"page two lacks its last line: {r.screens[two]}",
    )


def expect_on_screen(pattern: str) -> Callable[[Run], None]:
    """Some screen shows the pattern (a regular expression)."""
    def expectation(r: Run) -> None:
        check(re.search(pattern, r.screen_text()) is not None, f"{pattern!r} never shown")

    return expectation


def expect_row(screen: int, row: int, text: str) -> Callable[[Run], None]:
    def expectation(r: Run) -> None:
        check(len(r.screens) > screen, f"only {len(r.screens)} screens")
        check(r.screens[screen][row - 1] == text,
              f"screen {screen + 1} row {row} is {r.screens[screen][row - 1]!r}, expected {text!r}")

    return expectation


def expect_refused_open(number: int) -> Callable[[Run], None]:
    """The open fails with the number, the prompt follows the message on row 4, and the
    empty answer there ends the program."""
    return expect_row(1, 4, f"ERR0R # {number} {PROMPT}")


def expect_jobs(count: int, whole: bool = True) -> Callable[[Run], None]:
    def expectation(r: Run) -> None:
        jobs = r.jobs()
        check(len(jobs) == count, f"{len(jobs)} print jobs, expected {count}")
        if whole:
            for job in jobs:
                check(len(split_printer_lines(job)) == 42, "a print job is not one whole station")

    return expectation


def expect_spooler_killed(r: Run) -> None:
    pid_file = r.printer_dir / "job-1.pid"
    check(pid_file.exists(), "the hanging lp never started")
    pid = int(pid_file.read_text())
    check(process_gone(pid), f"the hanging lp (pid {pid}) still runs after the program ended")


def expect_nothing_read(r: Run) -> None:
    check(all(rows[24] != PAUSE_ROW for rows in r.screens), "a report was shown")


def expect_sighup_clean(r: Run) -> None:
    pass  # the tmux runner checks the process itself


EMPTY_FILE_ERRORS = "ERR0R # 62 ERR0R # 62 ERR0R # 62 ERR0R # 62 ERR0R # 5 ERR0R # 62"
ONE_LINE_ERRORS = "ERR0R # 62 ERR0R # 62 ERR0R # 62 ERR0R # 5 ERR0R # 62"


def station_run(name: str) -> bytes:
    """Name typed, printing declined, both pauses, then the empty name that ends."""
    return answers(name, "N", "", "", "")


def printed_run(name: str) -> bytes:
    return answers(name, "Y", "", "", "")


def refused_open(name: str) -> bytes:
    return answers(name, "")


@dataclass
class Case:
    name: str
    make: Callable[[Workspace], str]  # prepares what the case needs, returns the typed name
    typed: Callable[[str], bytes]  # the whole input, given the name (or run_program's stages)
    expect: list[Callable[[Run], None]] = field(default_factory=list)
    seconds: float = 3.0
    env: dict[str, str] = field(default_factory=dict)
    in_terminal: bool = False


CASES: list[Case] = [
    Case("name that does not exist", lambda ws: "no-such-station.txt", refused_open,
         [expect_row(1, 5, "FILE NOT FOUND - RETYPE"), expect_row(1, 3, PROMPT)]),
    Case("directory", lambda ws: str(ws.root), refused_open, [expect_refused_open(75)]),
    Case("FIFO (must not block)", fifo, refused_open, [expect_refused_open(75)]),
    Case("/dev/zero", lambda ws: "/dev/zero", refused_open, [expect_refused_open(75)]),
    Case("/dev/urandom", lambda ws: "/dev/urandom", refused_open, [expect_refused_open(75)]),
    Case("name holding a NUL byte", lambda ws: "exam\0ple.txt", refused_open,
         [expect_refused_open(64)]),
    Case("200 MB without a line end", big_file_without_line_end, station_run,
         [expect_row(1, 4, "ERR0R # 15 " + ONE_LINE_ERRORS), expect_pages], seconds=10.0),
    Case("a header item of 100,000 characters",
         lambda ws: write_file(ws, "long-header.txt", b"X" * 100_000 + b"\r\n" + battery_bytes()),
         station_run, [expect_on_screen(r"ERR0R # 15\b"), expect_pages]),
    Case("a million constituent lines", many_lines, station_run, [expect_pages], seconds=10.0),
    Case("random binary bytes",
         lambda ws: write_file(ws, "random.bin", random.Random(5).randbytes(256 * 1024)),
         station_run, [expect_pages]),
    Case("only control-Z", lambda ws: write_file(ws, "ctrl-z.txt", b"\x1a" * 4096), station_run,
         [expect_row(1, 4, EMPTY_FILE_ERRORS), expect_pages]),
    Case("epochs of 1E+300", lambda ws: write_file(ws, "epochs.txt", with_constituent_fields(epoch="1E+300")),
         printed_run, [expect_pages, expect_jobs(1)]),
    Case("amplitudes of 1E+300",
         lambda ws: write_file(ws, "amplitudes.txt", with_constituent_fields(amplitude="1E+300")),
         printed_run, [expect_pages, expect_jobs(1)]),
    Case("numbers beyond 64-bit range",
         lambda ws: write_file(ws, "overflow.txt", with_constituent_fields(amplitude="1E+999", epoch="9D+999")),
         station_run, [expect_on_screen(r"ERR0R # 6\b"), expect_pages]),
    Case("H(M2) = 0", lambda ws: write_file(ws, "m2-zero.txt", with_constituent_fields(amplitude="0.000", only="M2")),
         printed_run, [expect_on_screen(r"ERR0R # 11\b"), expect_pages, expect_jobs(1)]),
    Case("empty file", lambda ws: write_file(ws, "empty.txt", b""), station_run,
         [expect_row(1, 4, EMPTY_FILE_ERRORS), expect_pages]),
    Case("file of one line",
         lambda ws: write_file(ws, "one-line.txt", battery_bytes().split(b"\r\n")[0] + b"\r\n"),
         station_run, [expect_row(1, 4, ONE_LINE_ERRORS), expect_pages]),
    Case("10,000-character file name", lambda ws: "A" * 10_000, lambda name: answers(name, ""),
         [expect_row(1, 5, "Redo from start"), expect_row(1, 6, PROMPT), expect_nothing_read]),
    Case("10,000-character print answer (never cut to Y)", lambda ws: str(SOURCE / "examples" / "thebattery.txt"),
         lambda name: answers(name, "Y" * 10_000, "N", "", "", ""),
         [expect_on_screen("Redo from start"), expect_pages, expect_jobs(0)]),
    Case("comma answer", lambda ws: "A,B", lambda name: answers(name, ""),
         [expect_row(1, 5, "Redo from start"), expect_nothing_read]),
    Case("end of input in the middle of the dialogue",
         lambda ws: str(SOURCE / "examples" / "thebattery.txt"), lambda name: answers(name, "Y"),
         [expect_pages, expect_jobs(1)]),
    Case("lp that dies in the middle of a job", lambda ws: str(SOURCE / "examples" / "thebattery.txt"),
         lambda name: [
             (None, answers(name, "Y")),
             # Page two is written only after lp has gone: those writes meet a closed pipe.
             (lambda: any(pathlib.Path(d).joinpath("job-1.ended").exists() for d in current_dirs),
              answers("", "", str(SOURCE / "examples" / "honolulu.txt"), "N", "", "", "")),
         ],
         [expect_on_screen(r"ERR0R # 25\b"), expect_pages, expect_jobs(1, whole=False)],
         env={"ESTUVANE_TEST_LP_MODE": "die", "ESTUVANE_TEST_LP_DIE_AFTER": "100"}),
    # The program waits 10 s for lp to exit, then kills it and reports the failed job:
    # the bound is that wait and as much again, for a busy machine.
    Case("lp that hangs and never exits", lambda ws: str(SOURCE / "examples" / "thebattery.txt"),
         printed_run, [expect_on_screen(r"NOT PRINTED - ERR0R # 25\b"),
                       expect_on_screen(r"WAITING FOR THE PRINTER - LP HAS NOT ENDED THE JOB YET"),
                       expect_pages, expect_spooler_killed],
         seconds=20.0, env={"ESTUVANE_TEST_LP_MODE": "hang"}),
    Case("terminal closed under the program (SIGHUP)", lambda ws: "", lambda name: b"",
         [expect_sighup_clean], in_terminal=True),
]


# --- running a row -----------------------------------------------------------------------


def note_memory(kib: int, case: str) -> None:
    if kib > worst["kib"]:
        worst["kib"] = kib
        worst["case"] = case


def check_memory(kib: int, case: str) -> str:
    note_memory(kib, case)
    if not SANITIZED:
        check(0 < kib < MEMORY_LIMIT_KIB, f"peak memory {kib} KiB, limit {MEMORY_LIMIT_KIB} KiB")
    return f"{kib} KiB"


# The line of a station that `estuvane check` warns about, which is no failure.
WARNINGS_NOTICE = re.compile(r": THIS FILE HAS [0-9]+ WARNINGS? - SEE estuvane check ")

current_dirs: list[str] = []  # the printer directory of the running case


def run_piped(case: Case):
    with Workspace() as ws:
        current_dirs[:] = [str(ws.printer_dir)]
        name = case.make(ws)
        bound = case.seconds * TIME_FACTOR
        r = run_program(BINARY, case.typed(name), cwd=str(ws.root), printer_dir=ws.printer_dir,
                        extra_env=case.env, timeout=bound)
        check(not r.timed_out, f"still running after {bound:.0f} s\n{r.describe()}")
        # 1 exactly when something failed, and then every failure has its line on
        # standard error; 0 with nothing said but the notice of the check's warnings.
        said = r.stderr.decode("latin-1").splitlines()
        failures = [line for line in said if not WARNINGS_NOTICE.search(line)]
        check(r.status == (1 if failures else 0), f"exit status {r.status}\n{r.describe()}")
        check(all(line.startswith("estuvane: ") for line in said), f"standard error: {said[:5]}")
        check(r.seconds < bound, f"took {r.seconds:.2f} s")
        memory = check_memory(r.peak_kib, case.name)
        check(r.screens and r.screens[0][2] == PROMPT, "the first screen is not the file prompt")
        for expectation in case.expect:
            try:
                expectation(r)
            except AssertionError as fault:
                raise type(fault)(f"{fault}\n{r.describe()}") from None
        return f"{r.seconds:.2f} s, {memory}"


def tmux(socket: str, *args: str, check_status: bool = True) -> str:
    """One command to the private tmux server whose socket is the path socket."""
    done = subprocess.run(["tmux", "-S", socket, "-f", "/dev/null", *args],
                          capture_output=True, text=True, timeout=10)
    if check_status and done.returncode != 0:
        raise AssertionError(f"tmux {' '.join(args)} failed: {done.stderr.strip()}")
    return done.stdout


def wait_until(predicate: Callable[[], bool], seconds: float) -> bool:
    deadline = time.monotonic() + seconds
    # Polls every 20 ms until the deadline: at most seconds / 0.02 passes.
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.02)
    return predicate()


def process_gone(pid: int) -> bool:
    try:
        state = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return True
    return state in ("Z", "X")


def run_in_terminal(case: Case):
    if shutil.which("tmux") is None:
        return "skip"
    with Workspace() as ws:
        socket = str(ws.root / "tmux.sock")
        pid_file = ws.root / "pid"
        command = f"echo $$ > '{pid_file}'; exec '{BINARY}'"
        try:
            tmux(socket, "new-session", "-d", "-x", "80", "-y", "25", "-s", "hup",
                 "-c", str(ws.root), "-e", f"ESTUVANE_TEST_PRINTER_DIR={ws.printer_dir}",
                 "sh", "-c", command)
            tmux(socket, "set-option", "-g", "status", "off")
            bound = 5.0 * TIME_FACTOR
            check(wait_until(lambda: pid_file.exists() and pid_file.read_text().strip() != "", bound),
                  "the program never started")
            pid = int(pid_file.read_text())
            check(wait_until(lambda: PROMPT in tmux(socket, "capture-pane", "-p", "-t", "hup",
                                                    check_status=False), bound),
                  "no file-name prompt in the terminal")
            kib = peak_resident_kib(pid)
            tmux(socket, "kill-session", "-t", "hup", check_status=False)
            started = time.monotonic()
            gone = wait_until(lambda: process_gone(pid), 3.0 * TIME_FACTOR)
            seconds = time.monotonic() - started
            check(gone, f"the program (pid {pid}) still runs {seconds:.1f} s after its terminal closed")
            memory = check_memory(kib, case.name)
            return f"gone {seconds:.2f} s after SIGHUP, {memory}"
        finally:
            tmux(socket, "kill-server", check_status=False)


def main() -> int:
    global BINARY, SOURCE
    arguments = start_script(__doc__)
    if arguments is None:
        return 2
    BINARY, SOURCE = arguments
    suite = Suite("hostile")
    for case in CASES:
        suite.run(case.name, run_in_terminal if case.in_terminal else run_piped, case)
    print(f"worst peak memory: {worst['kib']} KiB ({worst['case']})"
          + (" [sanitized build: not bounded]" if SANITIZED else ""), flush=True)
    return suite.finish()


if __name__ == "__main__":
    sys.exit(main())
