"""Runs the built program through a pipe, the way a script or CI drives it, and reads
back what it showed and what it printed.

Without a terminal the program takes each answer as one line of standard input and
each pause as one byte, and before every wait (and once at the end) writes the whole
25 x 80 screen to standard output: 25 rows with their trailing blanks removed, then a
line of 80 hyphens. The printer ("LPT1") is `lp` found on PATH; the tests put the
fake lp of tests/fake-lp first on PATH, which saves each job as job-N in a directory.

Standard library only.
"""

from __future__ import annotations

import contextlib
import datetime
import os
import pathlib
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from typing import Iterator

SCREEN_ROWS = 25
SCREEN_COLUMNS = 80
SEPARATOR = "-" * SCREEN_COLUMNS
PAUSE_ROW = " " * 19 + "PRESS ANY KEY TO CONTINUE"  # row 25 of a screen held for a key
PROMPT = "DATA FILE NAME ="  # the file prompt as a trimmed screen row shows it
GOLDEN_DATE = "@DATE@"  # the report date in the golden printer copies of tests/data

TESTS_DIR = pathlib.Path(__file__).resolve().parent
FAKE_LP_DIR = TESTS_DIR / "fake-lp"
DATA_DIR = TESTS_DIR / "data"


class CheckFailed(AssertionError):
    pass


def check(condition: bool, message: str) -> None:
    if not condition:
        raise CheckFailed(message)


def start_script(usage: str) -> tuple[str, pathlib.Path] | None:
    """The start of every end-to-end script: core dumps kept out of the work tree, and
    its two arguments BINARY SOURCE_DIR, the program as an absolute path and the source
    tree resolved. None, with the usage on standard error, when they are not two."""
    if len(sys.argv) != 3:
        print(usage, file=sys.stderr)
        return None
    no_core_dumps()
    return os.path.abspath(sys.argv[1]), pathlib.Path(sys.argv[2]).resolve()


def example_stations(source: pathlib.Path) -> list[pathlib.Path]:
    """The sample station files of examples/, in the order of their names."""
    return sorted((source / "examples").glob("*.txt"))


@contextlib.contextmanager
def scratch_directory(prefix: str = "estuvane-e2e-") -> Iterator[pathlib.Path]:
    """An empty temporary directory, removed with all it holds at the end of the
    with-block."""
    with tempfile.TemporaryDirectory(prefix=prefix) as directory:
        yield pathlib.Path(directory)


def run_command(
    binary: str,
    *arguments: str,
    stdin: bytes = b"",
    cwd: str | None = None,
    env: dict[str, str] | None = None,
    timeout: float = 60.0,
) -> subprocess.CompletedProcess:
    """The program run to its end with these arguments and the whole of stdin, its
    standard output and error captured; with env None, in this script's environment.
    Raises subprocess.TimeoutExpired when it runs past timeout seconds."""
    return subprocess.run([binary, *arguments], input=stdin, capture_output=True, cwd=cwd,
                          env=env, timeout=timeout)


@dataclass
class Run:
    status: int | None  # exit status; None when killed for running past its time
    stdout: bytes
    stderr: bytes
    seconds: float
    peak_kib: int  # peak resident memory of the program, KiB; 0 when not measured
    timed_out: bool
    printer_dir: pathlib.Path
    screens: list[list[str]] = field(default_factory=list)

    def jobs(self) -> list[bytes]:
        """The printer jobs in the order they arrived."""
        found = []
        n = 1
        while (self.printer_dir / f"job-{n}").exists():
            found.append((self.printer_dir / f"job-{n}").read_bytes())
            n += 1
        return found

    def job_args(self, n: int) -> list[str]:
        return (self.printer_dir / f"job-{n}.args").read_text().splitlines()

    def screen_text(self) -> str:
        return "\n".join("\n".join(s) for s in self.screens)

    def find_screen(self, predicate) -> int:
        """Index of the first screen for which predicate(rows) holds, or -1."""
        for i, rows in enumerate(self.screens):
            if predicate(rows):
                return i
        return -1

    def describe(self) -> str:
        tail = self.stdout.decode("latin-1")[-3000:]
        return (
            f"status={self.status} seconds={self.seconds:.2f} peak={self.peak_kib} KiB "
            f"timed_out={self.timed_out}\n--- stderr ---\n"
            f"{self.stderr.decode('latin-1')[-1000:]}\n--- last screens ---\n{tail}"
        )


def parse_screens(stdout: bytes, complete: bool = True) -> list[list[str]]:
    """Splits the plain-text output into screens of 25 rows each (row 1 at index 0).
    With complete=False (a run that was killed) a last, unfinished screen is dropped."""
    lines = stdout.decode("latin-1").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    screens = []
    start = 0
    # Each screen is 25 rows and a separator: the loop advances by 26 lines a pass.
    while start < len(lines):
        block = lines[start : start + SCREEN_ROWS + 1]
        if not complete and len(block) < SCREEN_ROWS + 1:
            break
        check(
            len(block) == SCREEN_ROWS + 1 and block[SCREEN_ROWS] == SEPARATOR,
            f"output is not a sequence of 25-row screens near line {start + 1}: {block!r}",
        )
        rows = block[:SCREEN_ROWS]
        for r, text in enumerate(rows, start=1):
            check(len(text) <= SCREEN_COLUMNS, f"screen row {r} longer than 80: {text!r}")
            check(text == text.rstrip(" "), f"screen row {r} keeps trailing blanks: {text!r}")
        screens.append(rows)
        start += SCREEN_ROWS + 1
    return screens


def base_environment(path_dirs: list[str] | None = None) -> dict[str, str]:
    """A small, fixed environment: no terminal, the fake lp first on PATH."""
    if path_dirs is None:
        path_dirs = [str(FAKE_LP_DIR), "/usr/bin", "/bin"]
    env = {
        "PATH": os.pathsep.join(path_dirs),
        "LC_ALL": "C",
        "TERM": "dumb",
        "HOME": os.environ.get("HOME", "/tmp"),
    }
    # Sanitizer settings of the test preset are kept for the sanitized build.
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    return env


def run_program(
    binary: str,
    stdin_bytes: bytes | list,
    *,
    cwd: str,
    printer_dir: pathlib.Path,
    env: dict[str, str] | None = None,
    extra_env: dict[str, str] | None = None,
    timeout: float = 10.0,
    arguments: tuple[str, ...] = (),
) -> Run:
    """Runs the program once with stdin_bytes as its whole input.

    stdin_bytes may also be a list of (condition, bytes) stages: each stage's bytes are
    written once its condition (a function, or None) holds, so that a test can hold
    input back until something has happened outside the program (each wait is bounded
    by timeout).

    The program is reaped with wait4 so that its peak memory is known. When it runs past
    timeout seconds it is killed and the run is marked timed_out.
    """
    environment = dict(env if env is not None else base_environment())
    environment["ESTUVANE_TEST_PRINTER_DIR"] = str(printer_dir)
    if extra_env:
        environment.update(extra_env)

    # The peak memory of the program itself. A process made by fork starts with the
    # high-water mark of its parent, and Linux keeps that mark across exec, so the
    # program is started by GNU time (a small parent) rather than by this interpreter;
    # without GNU time, VmHWM of the program is sampled while it runs.
    measure_file = None
    command = [binary, *arguments]
    if os.access(GNU_TIME, os.X_OK):
        handle, measure_file = tempfile.mkstemp(prefix="estuvane-peak-")
        os.close(handle)
        command = [GNU_TIME, "-f", "%M", "-o", measure_file, binary, *arguments]

    started = time.monotonic()
    process = subprocess.Popen(
        command,
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        cwd=cwd,
        env=environment,
        start_new_session=True,
    )
    outputs: dict[str, bytes] = {}

    stages = stdin_bytes if isinstance(stdin_bytes, list) else [(None, stdin_bytes)]

    def feed() -> None:
        try:
            for condition, data in stages:
                if condition is not None:
                    # Polls every 10 ms until the condition holds or the run's time is up.
                    limit = time.monotonic() + timeout
                    while not condition() and time.monotonic() < limit:
                        time.sleep(0.01)
                process.stdin.write(data)
                process.stdin.flush()
        except (BrokenPipeError, OSError):
            pass  # the program ended before taking all of its input
        finally:
            try:
                process.stdin.close()
            except OSError:
                pass

    def drain(name: str, stream) -> None:
        outputs[name] = stream.read()

    threads = [
        threading.Thread(target=feed, daemon=True),
        threading.Thread(target=drain, args=("stdout", process.stdout), daemon=True),
        threading.Thread(target=drain, args=("stderr", process.stderr), daemon=True),
    ]
    for t in threads:
        t.start()

    timed_out = False
    status = None
    sampled_kib = 0
    deadline = started + timeout
    # Polls until the program ends or its time is up; at most timeout / 0.005 passes.
    while True:
        pid, wait_status, _ = os.wait4(process.pid, os.WNOHANG)
        if pid == process.pid:
            break
        if measure_file is None:
            sampled_kib = max(sampled_kib, sampled_peak_kib(process.pid, binary))
        if time.monotonic() > deadline:
            timed_out = True
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            pid, wait_status, _ = os.wait4(process.pid, 0)
            break
        time.sleep(0.005)
    seconds = time.monotonic() - started
    process.returncode = os.waitstatus_to_exitcode(wait_status)
    if not timed_out:
        status = process.returncode
    for t in threads:
        t.join(timeout=5)
    stdout = outputs.get("stdout", b"")
    peak_kib = sampled_kib
    if measure_file is not None:
        peak_kib = measured_peak_kib(measure_file)
        os.unlink(measure_file)
    run = Run(
        status=status,
        stdout=stdout,
        stderr=outputs.get("stderr", b""),
        seconds=seconds,
        peak_kib=peak_kib,
        timed_out=timed_out,
        printer_dir=printer_dir,
    )
    run.screens = parse_screens(stdout, complete=not timed_out)
    return run


GNU_TIME = "/usr/bin/time"


def measured_peak_kib(measure_file: str) -> int:
    """The %M figure GNU time wrote (its last line; a line before it may say that the
    program was ended by a signal)."""
    try:
        lines = pathlib.Path(measure_file).read_text().split()
        return int(lines[-1]) if lines and lines[-1].isdigit() else 0
    except OSError:
        return 0


def peak_resident_kib(pid: int) -> int:
    """VmHWM of the process, the peak of its resident memory in KiB; 0 when it is gone."""
    try:
        for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def sampled_peak_kib(pid: int, binary: str) -> int:
    """VmHWM of the process once it runs the program (before its exec the figure is
    this interpreter's)."""
    try:
        if os.readlink(f"/proc/{pid}/exe") != os.path.realpath(binary):
            return 0
    except OSError:
        return 0
    return peak_resident_kib(pid)


def answers(*items: str | bytes) -> bytes:
    """The input of a run: each str is one typed line (LF added), bytes go as they are."""
    out = b""
    for item in items:
        out += item if isinstance(item, bytes) else item.encode("latin-1") + b"\n"
    return out


class Workspace:
    """A temporary directory for one test case: a printer job directory and room for
    station files. Removed at the end of the with-block."""

    def __init__(self) -> None:
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="estuvane-e2e-"))
        self.printer_dir = self.root / "printer"
        self.printer_dir.mkdir()

    def __enter__(self) -> "Workspace":
        return self

    def __exit__(self, *exc) -> None:
        shutil.rmtree(self.root, ignore_errors=True)

    def fresh_printer_dir(self) -> pathlib.Path:
        shutil.rmtree(self.printer_dir, ignore_errors=True)
        self.printer_dir.mkdir()
        return self.printer_dir


def today_dates() -> set[str]:
    """The report date a run started now may carry (the day may turn during a run)."""
    now = datetime.datetime.now()
    return {
        (now - datetime.timedelta(minutes=m)).strftime("%Y/%m/%d") for m in (0, 5)
    } | {(now + datetime.timedelta(minutes=5)).strftime("%Y/%m/%d")}


TITLE_RE = re.compile(r"^ {19}ESTUVANE {15}(\d{4}/\d{2}/\d{2})$")


def report_date(title: str) -> str:
    """The date of a report's title line (row 1 of the screens, line 1 of the printed
    copy); fails unless it is the line and the date is today's."""
    match = TITLE_RE.match(title)
    check(match is not None, f"title row is {title!r}")
    check(match.group(1) in today_dates(), f"report date {match.group(1)} is not today")
    return match.group(1)


def golden_printer_copy(name: str, date: str) -> bytes:
    """A golden printer copy of tests/data with the report date put in its place."""
    return (DATA_DIR / name).read_bytes().replace(GOLDEN_DATE.encode(), date.encode())


def split_printer_lines(job: bytes) -> list[bytes]:
    """The lines of a job without their CR LF; fails when a line ends otherwise."""
    check(job.endswith(b"\r\n"), f"printer job does not end with CR LF: {job[-20:]!r}")
    body = job[:-2].split(b"\r\n")
    for i, line in enumerate(body, start=1):
        check(b"\r" not in line and b"\n" not in line, f"printer line {i} has a stray CR or LF: {line!r}")
    return body


def tail_report(passed: int, failed: int, skipped: int, suite: str) -> str:
    line = f"{suite}: {passed} passed, {failed} failed"
    if skipped:
        line += f", {skipped} skipped"
    return line


class Suite:
    """A tiny runner: named cases, each a function that raises CheckFailed on a fault.
    A failure names its case and, for tables, the row."""

    def __init__(self, name: str) -> None:
        self.name = name
        self.passed = 0
        self.failed = 0
        self.skipped = 0

    def run(self, case_name: str, function, *args) -> None:
        started = time.monotonic()
        try:
            result = function(*args)
        except CheckFailed as fault:
            self.failed += 1
            print(f"FAIL {case_name}: {fault}", flush=True)
            return
        except Exception as fault:  # a harness fault is a failure too, with its cause
            self.failed += 1
            print(f"FAIL {case_name}: {type(fault).__name__}: {fault}", flush=True)
            return
        if result == "skip":
            self.skipped += 1
            print(f"SKIP {case_name}", flush=True)
            return
        self.passed += 1
        note = f" ({result})" if isinstance(result, str) and result else ""
        print(f"ok   {case_name} [{time.monotonic() - started:.2f}s]{note}", flush=True)

    def run_cases(self, namespace: dict, *args) -> None:
        """Runs each function of namespace (a script's globals()) whose name begins with
        case_, in the order of their names, under its name without the prefix."""
        for name in sorted(n for n in namespace if n.startswith("case_")):
            self.run(name[len("case_") :], namespace[name], *args)

    def finish(self) -> int:
        print(tail_report(self.passed, self.failed, self.skipped, self.name), flush=True)
        return 1 if self.failed else 0


def run_script_cases(usage: str, suite_name: str, namespace: dict,
                     scratch_prefix: str | None = None) -> int:
    """The main of an end-to-end script of case_ functions: its arguments as start_script
    takes them, set as the script's BINARY and SOURCE (namespace is its globals()), then
    each case run, given one scratch directory of that prefix when a prefix is named.
    2 for arguments that are not two, else 1 when any case failed, else 0."""
    arguments = start_script(usage)
    if arguments is None:
        return 2
    namespace["BINARY"], namespace["SOURCE"] = arguments
    suite = Suite(suite_name)
    if scratch_prefix is None:
        suite.run_cases(namespace)
    else:
        with scratch_directory(scratch_prefix) as work:
            suite.run_cases(namespace, work)
    return suite.finish()


def no_core_dumps() -> None:
    """Keeps core dumps of a crashing program out of the work tree."""
    try:
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    except (ValueError, OSError):
        pass
