#!/usr/bin/python3
"""End-to-end tests of the built program through a pipe.

Usage: pipe_test.py BINARY SOURCE_DIR

Each case runs the program with a scripted input, the fake lp first on PATH, and
checks the screens it showed, its exit status and the bytes each print job received.
"""

from __future__ import annotations

import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import (  # noqa: E402
    DATA_DIR,
    FAKE_LP_DIR,
    PAUSE_ROW,
    PROMPT,
    Suite,
    Workspace,
    answers,
    base_environment,
    check,
    example_stations,
    golden_printer_copy,
    report_date,
    run_command,
    run_program,
    split_printer_lines,
    start_script,
)

BINARY = ""
SOURCE = pathlib.Path()
PRINT_PROMPT = "PRINT RESULTS (Y/N) ?"
FORM_FEED_LINE = b"\x0c"
PAGE_ONE_LINES = 24
PAGE_TWO_LINES = 17


def example(name: str) -> str:
    return str(SOURCE / "examples" / name)


def run(ws: Workspace, *items, **kwargs):
    ws.fresh_printer_dir()
    kwargs.setdefault("cwd", str(ws.root))
    return run_program(BINARY, answers(*items), printer_dir=ws.printer_dir, **kwargs)


def expect_clean_end(run_result, what: str, status: int = 0) -> None:
    """The run ended by itself with the status: 0 when everything went well, 1 when a
    station named could not be read or a step or a print failed."""
    check(not run_result.timed_out, f"{what}: still running after its time\n{run_result.describe()}")
    check(run_result.status == status,
          f"{what}: exit status {run_result.status}, expected {status}\n{run_result.describe()}")


def error_lines(run_result) -> list[str]:
    return run_result.stderr.decode("latin-1").splitlines()


def page_one_screen(run_result, start: int = 0) -> int:
    """Index of the first page-one screen at or after start."""
    for i in range(start, len(run_result.screens)):
        rows = run_result.screens[i]
        if rows[4].startswith("PHASE    AGE = ") and rows[24] == PAUSE_ROW:
            return i
    return -1


def check_job_shape(job: bytes, what: str) -> list[bytes]:
    """One station's printer job: 24 lines of page one, 17 of page two, the form-feed
    line, every line ending in CR LF, nothing that is not a finite number."""
    lines = split_printer_lines(job)
    check(
        len(lines) == PAGE_ONE_LINES + PAGE_TWO_LINES + 1,
        f"{what}: {len(lines)} printer lines, expected 42",
    )
    check(lines[-1] == FORM_FEED_LINE, f"{what}: last line is {lines[-1]!r}, not the form feed")
    check(lines[22] == b"" and lines[23] == b"", f"{what}: page one does not close with two empty lines")
    check(
        lines[24] == lines[0] and lines[26] == lines[2],
        f"{what}: page two does not repeat the heading",
    )
    text = b"\n".join(lines).decode("latin-1")
    check(not re.search(r"(?i)\b(nan|inf|infinity)\b", text), f"{what}: a non-finite value printed")
    check("%" not in text, f"{what}: a value overflowed its field")
    check("ERR0R" not in text, f"{what}: an error message reached the printer")
    return lines


def check_screen_matches_job(run_result, job_lines: list[bytes], start: int, what: str) -> None:
    """The screen pages show the printer's lines character for character (rows without
    their trailing blanks)."""
    one = page_one_screen(run_result, start)
    check(one >= 0, f"{what}: no page-one screen\n{run_result.describe()}")
    two = one + 1
    check(two < len(run_result.screens), f"{what}: no page-two screen")
    printed = [line.decode("latin-1").rstrip(" ") for line in job_lines]
    for row in range(22):
        check(
            run_result.screens[one][row] == printed[row],
            f"{what}: page one row {row + 1} shows {run_result.screens[one][row]!r}, "
            f"printed {printed[row]!r}",
        )
    for row in range(17):
        check(
            run_result.screens[two][row] == printed[24 + row],
            f"{what}: page two row {row + 1} shows {run_result.screens[two][row]!r}, "
            f"printed {printed[24 + row]!r}",
        )
    for row in range(22, 24):
        check(run_result.screens[one][row] == "", f"{what}: page one row {row + 1} not empty")
    # A print that succeeded says so, with lp's request id, below page two.
    check(re.fullmatch(r"PRINTED - REQUEST ID fake-\d+", run_result.screens[two][18]) is not None,
          f"{what}: page two row 19 shows {run_result.screens[two][18]!r}, not the print's outcome")
    for row in [17] + list(range(19, 24)):
        check(run_result.screens[two][row] == "", f"{what}: page two row {row + 1} not empty")
    check(run_result.screens[two][24] == PAUSE_ROW, f"{what}: no pause prompt after page two")


# --- cases ------------------------------------------------------------------------------


def case_golden_station() -> None:
    """The Battery printed: the job is compared whole with the checked golden copy, and
    the same bytes come whether the answers end in LF or in CR LF."""
    rows = [
        ("answers with LF", lambda ws: run(ws, example("thebattery.txt"), "Y", "", "", "")),
        (
            "answers with CR LF",
            lambda ws: run(ws, b"%s\r\nY\r\n\r\n\r\n\r\n" % example("thebattery.txt").encode()),
        ),
    ]
    with Workspace() as ws:
        for label, do in rows:
            r = do(ws)
            expect_clean_end(r, label)
            jobs = r.jobs()
            check(len(jobs) == 1, f"{label}: {len(jobs)} print jobs, expected 1")
            check(r.job_args(1) == [], f"{label}: lp called with {r.job_args(1)}")
            date = report_date(r.screens[0][0])
            expected = golden_printer_copy("thebattery.printer", date)
            if jobs[0] != expected:
                got = jobs[0].split(b"\r\n")
                want = expected.split(b"\r\n")
                for n, (g, w) in enumerate(zip(got, want), start=1):
                    check(g == w, f"{label}: printer line {n} is {g!r}, expected {w!r}")
                check(False, f"{label}: {len(got)} printer lines, expected {len(want)}")
            check_screen_matches_job(r, split_printer_lines(jobs[0]), 0, label)


def case_every_example() -> None:
    """Every sample station: a whole, well-formed job whose lines are the screen's."""
    with Workspace() as ws:
        names = [p.name for p in example_stations(SOURCE)]
        check(len(names) >= 2, "no sample stations found")
        for name in names:
            r = run(ws, example(name), "y", "", "", "")
            expect_clean_end(r, name)
            jobs = r.jobs()
            check(len(jobs) == 1, f"{name}: {len(jobs)} print jobs")
            lines = check_job_shape(jobs[0], name)
            check_screen_matches_job(r, lines, 0, name)
            unit = "METERS" if "metric" in name else "FEET"
            check(
                lines[12].decode().startswith("MEAN    RANGE    = ")
                and lines[12].decode().rstrip().endswith(unit),
                f"{name}: range line {lines[12]!r} lacks {unit}",
            )


def case_line_ends_of_station_files() -> None:
    """A station file whose lines end in a lone LF (as files made on this system do) or
    a lone CR prints what its CR LF original prints."""
    original_bytes = pathlib.Path(example("thebattery.txt")).read_bytes()
    with Workspace() as ws:
        original = run(ws, example("thebattery.txt"), "Y", "", "", "")
        original_job = original.jobs()
        check(len(original_job) == 1, "the CR LF original printed nothing")
        for label, line_end in (("LF", b"\n"), ("CR", b"\r")):
            copy_path = ws.root / f"thebattery-{label}.txt"
            copy_path.write_bytes(original_bytes.replace(b"\r\n", line_end))
            copy = run(ws, str(copy_path), "Y", "", "", "")
            expect_clean_end(copy, f"{label} station file")
            check(copy.jobs() == original_job, f"{label} station file printed differently from its CR LF original")


def case_two_stations_do_not_inherit() -> None:
    """A station without M4 and M6 after one with both reports as it does when run alone: no
    constant, header item or result is carried over."""
    second = str(DATA_DIR / "sanfrancisco-no-m4-m6.txt")
    with Workspace() as ws:
        alone = run(ws, second, "Y", "", "", "")
        expect_clean_end(alone, "second station alone")
        alone_jobs = alone.jobs()
        check(len(alone_jobs) == 1, "second station alone: no print job")
        check_job_shape(alone_jobs[0], "second station alone")

        both = run(ws, example("thebattery.txt"), "Y", "", "", second, "Y", "", "", "")
        expect_clean_end(both, "two stations")
        jobs = both.jobs()
        check(len(jobs) == 2, f"two stations: {len(jobs)} print jobs, expected 2")
        check(jobs[0] != jobs[1], "two stations printed the same report")
        check(
            jobs[1] == alone_jobs[0],
            "the second station printed differently after the first:\n"
            + "\n".join(
                f"  line {n}: {a!r} alone, {b!r} after"
                for n, (a, b) in enumerate(zip(alone_jobs[0].split(b"\r\n"), jobs[1].split(b"\r\n")), 1)
                if a != b
            ),
        )
        # The same title date on both stations; the second station's pages on screen.
        check(jobs[0].split(b"\r\n")[0] == jobs[1].split(b"\r\n")[0], "title lines differ")
        first_page = page_one_screen(both)
        second_page = page_one_screen(both, first_page + 2)
        check(second_page > first_page, "no page one for the second station")
        alone_page = page_one_screen(alone)
        # The print's request id is the spooler's count of jobs, the one thing that differs.
        def without_request_id(rows: list[str]) -> list[str]:
            return [re.sub(r"REQUEST ID fake-\d+", "REQUEST ID fake-N", row) for row in rows]
        check(
            both.screens[second_page] == alone.screens[alone_page]
            and without_request_id(both.screens[second_page + 1])
            == without_request_id(alone.screens[alone_page + 1]),
            "the second station's screens differ from its screens alone",
        )


def case_missing_then_good() -> None:
    """A name that does not exist: the message on row 5, the prompt again on row 3;
    after a good name the two rows below the prompt are blanked."""
    with Workspace() as ws:
        r = run(ws, "no-such-station.txt", example("thebattery.txt"), "N", "", "", "")
        expect_clean_end(r, "missing then good", status=1)
        check(error_lines(r) == ["estuvane: no-such-station.txt: error 53: the station file does not exist"],
              f"standard error holds {error_lines(r)}")
        check(len(r.screens) >= 3, f"only {len(r.screens)} screens")
        first, retry, printing = r.screens[0], r.screens[1], r.screens[2]
        check(first[2] == PROMPT and first[1] == "", f"first prompt screen: {first[:5]}")
        check(retry[2] == PROMPT, f"retry: row 3 is {retry[2]!r}")
        check(retry[3] == "", f"retry: row 4 is {retry[3]!r}")
        check(retry[4] == "FILE NOT FOUND - RETYPE", f"retry: row 5 is {retry[4]!r}")
        check(
            printing[2] == f"DATA FILE NAME = {example('thebattery.txt')}",
            f"after the good name: row 3 is {printing[2]!r}",
        )
        check(printing[3] == "" and printing[4] == "", f"rows 4, 5 not blanked: {printing[3:5]}")
        check(printing[5] == PRINT_PROMPT, f"print prompt row 6 is {printing[5]!r}")
        check(page_one_screen(r) >= 0, "no page one after the good name")
        check(r.jobs() == [], "declined printing, yet a print job arrived")


def case_retry_leaves_nothing_behind() -> None:
    """After "FILE NOT FOUND - RETYPE" every row the prompt and a long name took is
    erased, and a message of an earlier attempt never stands under a later one."""
    wraps = "w" * 70  # the prompt and the name take row 3 and part of row 4
    table = [
        # (typed names, screen index, rows 3 to 7)
        ([wraps, ""], 1, [PROMPT, "", "", "FILE NOT FOUND - RETYPE", ""]),
        (["w" * 63, ""], 1, [PROMPT, "", "FILE NOT FOUND - RETYPE", "", ""]),
        (["missing.txt", "a,b", ""], 2, [f"{PROMPT} a,b", "", "Redo from start", PROMPT, ""]),
        ([wraps, "missing.txt", ""], 2, [PROMPT, "", "FILE NOT FOUND - RETYPE", "", ""]),
    ]
    with Workspace() as ws:
        for names, index, rows in table:
            label = f"names {[n[:12] for n in names]}"
            r = run(ws, *names)
            expect_clean_end(r, label, status=1)
            check(len(r.screens) > index, f"{label}: {len(r.screens)} screens")
            check(r.screens[index][2:7] == rows,
                  f"{label}: rows 3 to 7 are {r.screens[index][2:7]}, expected {rows}")


def case_missing_path_component() -> None:
    """A name whose directory does not exist gives 76 and the prompt behind the message."""
    with Workspace() as ws:
        r = run(ws, "no-such-dir/station.txt", "")
        expect_clean_end(r, "missing directory", status=1)
        check(error_lines(r) == ["estuvane: no-such-dir/station.txt: error 76: "
                                 "a directory on the path of the file does not exist"],
              f"standard error holds {error_lines(r)}")
        check(len(r.screens) >= 2, "no second prompt")
        check(
            r.screens[1][3] == "ERR0R # 76 DATA FILE NAME =",
            f"row 4 after a missing directory is {r.screens[1][3]!r}",
        )


def case_ending_answers() -> None:
    """The answers that end the program at the first prompt, and the ones that do not."""
    table = [
        # (typed input, ends at once)
        (answers("QQ"), True),
        (answers("qq"), True),
        (answers("qQ"), True),
        (answers("qqx"), True),
        (answers(""), True),
        (answers("    "), True),
        (answers('""'), True),
        (b"", True),  # no input at all
        (b"\r\n", True),
        (answers("Q", ""), False),  # one Q is a file name
        (answers("AQQ", ""), False),
    ]
    with Workspace() as ws:
        for typed, ends_at_once in table:
            label = f"input {typed!r}"
            ws.fresh_printer_dir()
            r = run_program(BINARY, typed, cwd=str(ws.root), printer_dir=ws.printer_dir)
            # A name that is opened and not found makes the status 1.
            expect_clean_end(r, label, status=0 if ends_at_once else 1)
            # One screen at the prompt and one at the end, or, for a file name, the
            # retry prompt before the end.
            check(r.screens[0][2] == PROMPT, f"{label}: first screen row 3 {r.screens[0][2]!r}")
            retried = any(rows[4] == "FILE NOT FOUND - RETYPE" for rows in r.screens)
            check(retried != ends_at_once, f"{label}: retried={retried}, expected {not ends_at_once}")
            check(len(r.screens) == (2 if ends_at_once else 3), f"{label}: {len(r.screens)} screens")
            check(r.jobs() == [], f"{label}: a print job arrived")


def case_printing_answers() -> None:
    """Only an answer whose first character is y or Y prints."""
    table = [
        ("Y", True),
        ("y", True),
        ("yes", True),
        (" y", True),
        ('"Y"', True),
        ("Yn", True),
        ("", False),
        ("N", False),
        ("n", False),
        ("X", False),
        ('" Y"', False),
    ]
    with Workspace() as ws:
        for typed, prints in table:
            r = run(ws, example("honolulu.txt"), typed, "", "", "")
            expect_clean_end(r, f"answer {typed!r}")
            check(len(r.jobs()) == (1 if prints else 0), f"answer {typed!r}: {len(r.jobs())} jobs")
            check(page_one_screen(r) >= 0, f"answer {typed!r}: no page one")


def case_comma_answers() -> None:
    """A comma outside quotes, or text after a closing quote, is refused with "Redo from
    start" and the same question again; nothing of the refused line is used."""
    with Workspace() as ws:
        # At the file-name prompt, typed on row 3.
        r = run(ws, "a,b", "")
        expect_clean_end(r, "comma file name")
        check(len(r.screens) >= 2, "no prompt after the refused name")
        rows = r.screens[1]
        check(rows[2] == "DATA FILE NAME = a,b", f"row 3: {rows[2]!r}")
        check(rows[3] == "", f"row 4: {rows[3]!r}")
        check(rows[4] == "Redo from start", f"row 5: {rows[4]!r}")
        check(rows[5] == PROMPT, f"row 6: {rows[5]!r}")
        check(not any("FILE NOT FOUND" in row for row in rows), "the refused name was opened")

        # At the print question: Y,N would have printed had it been cut to "Y".
        for typed, prints in (("Y,N", False), ('"Y" N', False)):
            r = run(ws, example("thebattery.txt"), typed, "N", "", "", "")
            expect_clean_end(r, typed)
            screen = r.screens[2]
            check("Redo from start" in screen, f"{typed}: no Redo from start: {screen}")
            check(screen[screen.index("Redo from start") + 1] == PRINT_PROMPT, f"{typed}: {screen}")
            check(len(r.jobs()) == (1 if prints else 0), f"{typed}: {len(r.jobs())} jobs")
        r = run(ws, example("thebattery.txt"), "Y,N", "Y", "", "", "")
        expect_clean_end(r, "Y,N then Y")
        check(len(r.jobs()) == 1, "Y after a refused Y,N did not print")


def case_end_of_input_mid_dialogue() -> None:
    """The input ends at every point of a station's dialogue: the program finishes the
    station it has and ends at the next file-name prompt with status 0."""
    full = [example("thebattery.txt"), "Y", "", "", ""]
    with Workspace() as ws:
        for cut in range(1, len(full)):
            label = f"input cut after {cut} answers"
            r = run(ws, *full[:cut])
            expect_clean_end(r, label)
            check(page_one_screen(r) >= 0, f"{label}: no page one")
            jobs = r.jobs()
            check(len(jobs) == (1 if cut >= 2 else 0), f"{label}: {len(jobs)} jobs")
            if jobs:
                check_job_shape(jobs[0], label)
        # A last answer without its line end still counts as typed.
        r = run(ws, example("thebattery.txt").encode())
        expect_clean_end(r, "name without line end")
        check(page_one_screen(r) >= 0, "a name without its line end was not taken")


def case_printer_failures() -> None:
    """A print that fails (no lp on PATH: 68; lp refusing the job: 25; lp ending in the
    middle of the job) leaves both pages as they are with N; the failure is told once,
    below page two, in words and number with what lp said, and as one line on standard
    error naming the file; the next station runs clean, and the exit status is 1."""
    battery = example("thebattery.txt")
    honolulu = example("honolulu.txt")
    table = [
        # (label, environment, extra environment, screen rows 19 on, standard error line)
        ("no lp on PATH", "empty", {}, ["NOT PRINTED - ERR0R # 68",
                                        "the printer is unavailable: lp could not be started"],
         f"estuvane: {battery}: not printed: error 68: the printer is unavailable: lp could not be started"),
        # lp took every line and then refused the job: nothing is printed.
        ("lp refuses the job", None, {"ESTUVANE_TEST_LP_MODE": "fail"},
         ["NOT PRINTED - ERR0R # 25",
          "the printer failed: a write to the spooler failed or lp refused the job",
          "LP SAYS: job refused (test)"],
         f"estuvane: {battery}: not printed: error 25: the printer failed: a write to the "
         "spooler failed or lp refused the job (lp: job refused (test))"),
        # lp without a print server refuses at once, before reading a line.
        ("lp without a destination", None, {"ESTUVANE_TEST_LP_MODE": "nodest"},
         ["NOT PRINTED - ERR0R # 25",
          "the printer failed: a write to the spooler failed or lp refused the job",
          "LP SAYS: Error - No default destination."],
         f"estuvane: {battery}: not printed: error 25: the printer failed: a write to the "
         "spooler failed or lp refused the job (lp: Error - No default destination.)"),
    ]
    with Workspace() as ws:
        declined = run(ws, battery, "N", "", "", honolulu, "N", "", "", "")
        expect_clean_end(declined, "printing declined")
        check(error_lines(declined) == [], f"declined: standard error holds {error_lines(declined)}")
        pauses_declined = [i for i, rows in enumerate(declined.screens) if rows[24] == PAUSE_ROW]
        empty_path = ws.root / "empty-bin"
        empty_path.mkdir()
        for label, environment, extra, report_rows, stderr_line in table:
            env = base_environment([str(empty_path)]) if environment == "empty" else None
            r = run(ws, battery, "Y", "", "", honolulu, "N", "", "", "", env=env, extra_env=extra)
            expect_clean_end(r, label, status=1)
            pauses = [i for i, rows in enumerate(r.screens) if rows[24] == PAUSE_ROW]
            check(len(pauses) == 4, f"{label}: {len(pauses)} pauses for two stations, expected 4")
            one, two = r.screens[pauses[0]], r.screens[pauses[1]]
            check(one == declined.screens[pauses_declined[0]],
                  f"{label}: page one differs from page one with N:\n" + "\n".join(one))
            want_two = declined.screens[pauses_declined[1]]
            check(two[:18] == want_two[:18], f"{label}: page two differs:\n" + "\n".join(two))
            shown = two[18 : 18 + len(report_rows)]
            check(shown == report_rows, f"{label}: the failure reads {shown}, expected {report_rows}")
            check(all(row == "" for row in two[18 + len(report_rows) : 24]), f"{label}: {two[18:24]}")
            check(error_lines(r) == [stderr_line], f"{label}: standard error holds {error_lines(r)}")
            for i in pauses[2:]:
                check(r.screens[i] == declined.screens[pauses_declined[pauses.index(i)]],
                      f"{label}: the next station's screens differ")


def case_answers_with_cr_lf_run_every_station() -> None:
    """Answers saved with CR LF (a pause takes the CR and its LF as one key): every
    station runs, as with LF alone."""
    stations = [example("thebattery.txt"), example("honolulu.txt"), example("seattle.txt")]
    lf = "".join(f"{name}\nY\n\n\n" for name in stations) + "\n"
    with Workspace() as ws:
        for label, text in (("LF", lf), ("CR LF", lf.replace("\n", "\r\n"))):
            ws.fresh_printer_dir()
            r = run_program(BINARY, text.encode(), cwd=str(ws.root), printer_dir=ws.printer_dir)
            expect_clean_end(r, label)
            check(len(r.jobs()) == len(stations), f"{label}: {len(r.jobs())} stations printed")
            check(sum(1 for rows in r.screens if rows[24] == PAUSE_ROW) == 2 * len(stations),
                  f"{label}: not two pauses per station")


def case_screens_lost_on_a_full_disk() -> None:
    """Standard output on a full disk: the run goes on, standard error says that the
    screens were lost, and the exit status is 1."""
    with Workspace() as ws:
        env = base_environment()
        env["ESTUVANE_TEST_PRINTER_DIR"] = str(ws.printer_dir)
        with open("/dev/full", "wb") as full:
            done = subprocess.run([BINARY], input=answers(example("thebattery.txt"), "Y", "", "", ""),
                                  stdout=full, stderr=subprocess.PIPE, cwd=str(ws.root), env=env,
                                  timeout=10)
        check(done.returncode == 1, f"exit status {done.returncode} with the screens lost")
        said = done.stderr.decode("latin-1").splitlines()
        check(said == ["estuvane: the screens could not all be written to standard output "
                       "(No space left on device)"], f"standard error holds {said}")
        check((ws.printer_dir / "job-1").exists(), "the station was not printed")


def case_ending_signal_cancels_the_print_job() -> None:
    """SIGTERM, SIGINT or SIGHUP at the pause after page one, while printing: the half
    of the report already sent is never printed, the spooler is not left behind, and the
    program ends by the signal."""
    for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        label = signal.Signals(signal_number).name
        with Workspace() as ws:
            env = base_environment()
            env["ESTUVANE_TEST_PRINTER_DIR"] = str(ws.printer_dir)
            process = subprocess.Popen(
                [BINARY], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, cwd=str(ws.root), env=env,
            )
            try:
                process.stdin.write(answers(example("thebattery.txt"), "Y"))
                process.stdin.flush()
                part = ws.printer_dir / "job-1.part"
                # Polls every 10 ms, at most 5 s, until page one has reached lp.
                limit = time.monotonic() + 5
                while time.monotonic() < limit and part.exists() is False:
                    time.sleep(0.01)
                limit = time.monotonic() + 5
                while time.monotonic() < limit and part.read_bytes().count(b"\r\n") < PAGE_ONE_LINES:
                    time.sleep(0.01)
                check(part.read_bytes().count(b"\r\n") == PAGE_ONE_LINES,
                      f"{label}: page one did not reach lp before the pause")
                process.send_signal(signal_number)
                status = process.wait(timeout=5)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
            check(status == -signal_number, f"{label}: the program ended with {status}")
            # A spooler that saw the end of its input would queue the job at once.
            time.sleep(0.5)
            check(not (ws.printer_dir / "job-1").exists(),
                  f"{label}: half a report was submitted to the spooler")


def case_predict_adds_page_three() -> None:
    """--predict: page three after page two, with its pause, printed after the form feed
    that ends page two's sheet; the job of a run without it is the start of the job."""
    with Workspace() as ws:
        plain = run(ws, example("sanfrancisco.txt"), "Y", "", "", "")
        expect_clean_end(plain, "without --predict")
        before = plain.jobs()[0]  # read now: the next run's printer uses the same place
        ws.fresh_printer_dir()
        predicted = run_program(BINARY, answers(example("sanfrancisco.txt"), "Y", "", "", "", ""),
                                printer_dir=ws.printer_dir, cwd=str(ws.root),
                                arguments=("--predict",))
        expect_clean_end(predicted, "with --predict")
        after = predicted.jobs()[0]
        check(after.startswith(before), "pages one and two print as without --predict")
        page_three = after[len(before):].decode("ascii")
        check("DATUMS BY PREDICTION OVER 1983-2001, FEET ABOVE PREDICTED MLLW" in page_three,
              page_three)
        check(page_three.endswith("\x0c\r\n"), "page three ends with the form feed")
        shown = [rows for rows in predicted.screens if rows[4].startswith("DATUMS BY PREDICTION")]
        check(len(shown) == 1 and shown[0][24] == PAUSE_ROW, "page three with its pause")
        first = page_one_screen(plain)
        check(predicted.screens[first:first + 2] == plain.screens[first:first + 2],
              "pages one and two on the screen as without --predict")


def case_epoch_chooses_page_three() -> None:
    """--predict --epoch 2002: page three is `estuvane datums --epoch 2002` of the station,
    after pages one and two as with the default epoch; --epoch without --predict is a usage
    error that runs nothing."""
    station = example("sanfrancisco.txt")
    script = (station, "Y", "", "", "", "")
    with Workspace() as ws:
        standard = run(ws, *script, arguments=("--predict",))
        expect_clean_end(standard, "with --predict")
        before = standard.jobs()[0]
        chosen = run(ws, *script, arguments=("--predict", "--epoch", "2002"))
        expect_clean_end(chosen, "with --predict --epoch 2002")
        after = chosen.jobs()[0]
    datums = run_command(BINARY, "datums", "--epoch", "2002", station, env=base_environment())
    check(datums.returncode == 0, datums.stderr.decode("latin-1"))
    report = [line[2:] for line in datums.stdout.decode("ascii").splitlines()[1:]]
    start = before.index(b"DATUMS BY PREDICTION OVER 1983-2001")
    check(after[:start] == before[:start], "pages one and two and page three's heading as before")
    check(after[start:].decode("ascii").split("\r\n") == [*report, "\x0c", ""],
          f"page three is not the datums command's report:\n{after[start:]!r}")
    with Workspace() as ws:
        refused = run(ws, station, "N", "", "", arguments=("--epoch", "2002"))
    expect_clean_end(refused, "--epoch without --predict", status=2)
    check(refused.stdout == b"" and len(error_lines(refused)) == 1,
          f"--epoch without --predict:\n{refused.describe()}")


def case_print_outcome_with_page_three() -> None:
    """--predict with lp refusing the job (as it does without a print server): the
    outcome stands below page two, NOT PRINTED, and page three is whole; a good print
    says PRINTED with lp's request id; a slow lp is waited for with a word on the screen."""
    station = example("seattle.txt")
    script = (station, "Y", "", "", "", "")
    with Workspace() as ws:
        declined = run(ws, station, "N", "", "", "", "", arguments=("--predict",))
        refused = run(ws, *script, arguments=("--predict",), extra_env={"ESTUVANE_TEST_LP_MODE": "nodest"})
        expect_clean_end(refused, "refused with --predict", status=1)
        pauses = [rows for rows in refused.screens if rows[24] == PAUSE_ROW]
        declined_pauses = [rows for rows in declined.screens if rows[24] == PAUSE_ROW]
        check(len(pauses) == 3, f"refused with --predict: {len(pauses)} pauses")
        if len(pauses) == 3:
            check(pauses[1][18:21] == ["NOT PRINTED - ERR0R # 25",
                                       "the printer failed: a write to the spooler failed or lp refused the job",
                                       "LP SAYS: Error - No default destination."],
                  f"refused with --predict: page two ends {pauses[1][17:22]}")
            check(pauses[2] == declined_pauses[2], "page three differs from page three without printing")
            check(pauses[2][23] == "", "page three holds more than 23 rows")
        check(error_lines(refused) == [f"estuvane: {station}: not printed: error 25: the printer failed: a "
                                       "write to the spooler failed or lp refused the job (lp: Error - No "
                                       "default destination.)"], f"standard error: {error_lines(refused)}")
        slow = run(ws, station, "Y", "", "", "", extra_env={"ESTUVANE_TEST_LP_MODE": "slow"})
        expect_clean_end(slow, "a slow lp")
        waiting = [i for i, rows in enumerate(slow.screens)
                   if "WAITING FOR THE PRINTER - LP HAS NOT ENDED THE JOB YET" in rows]
        check(len(waiting) == 1, f"a slow lp: {len(waiting)} screens say the program waits for it")
        two = [rows for rows in slow.screens if rows[24] == PAUSE_ROW][1]
        check(two[18] == "PRINTED - REQUEST ID fake-1" and "WAITING" not in "".join(two),
              f"a slow lp: page two ends {two[17:21]}")
        check(error_lines(slow) == [], f"a slow lp: standard error {error_lines(slow)}")


def case_real_lp_without_a_print_server() -> None:
    """The system's own lp, with no print server to reach: the job is not printed, in
    words, with what lp said once, and page three keeps its rows."""
    real_lp = shutil.which("lp", path="/usr/bin:/bin")
    if real_lp is None:
        print("  (no lp in /usr/bin: the real spooler's case is left out)")
        return
    station = example("thebattery.txt")
    with Workspace() as ws:
        env = base_environment(["/usr/bin", "/bin"])
        env["HOME"] = str(ws.root)  # no lpoptions of the user's with a default printer
        env["CUPS_SERVER"] = str(ws.root / "no-print-server")  # never a real printer
        for arguments in [(), ("--predict",)]:
            what = "the real lp" + (" with --predict" if arguments else "")
            r = run(ws, station, "Y", "", "", "", "", env=env, arguments=arguments)
            expect_clean_end(r, what, status=1)
            two = [rows for rows in r.screens if rows[24] == PAUSE_ROW][1]
            check(two[18] == "NOT PRINTED - ERR0R # 25", f"{what}: page two row 19 is {two[18]!r}")
            check(two[20].startswith("LP SAYS: Error") and "lp:" not in two[20],
                  f"{what}: page two row 21 is {two[20]!r}")
            lines = error_lines(r)
            check(len(lines) == 1 and ": not printed: error 25: " in lines[0]
                  and "(lp: Error" in lines[0] and "lp: lp:" not in lines[0], f"{what}: standard error {lines}")
            if arguments:
                three = [rows for rows in r.screens if rows[4].startswith("DATUMS BY PREDICTION")]
                check(len(three) == 1 and three[0][0].startswith(" " * 19 + "ESTUVANE"),
                      f"{what}: page three not whole")


def main() -> int:
    global BINARY, SOURCE
    arguments = start_script(__doc__)
    if arguments is None:
        return 2
    BINARY, SOURCE = arguments
    check(FAKE_LP_DIR.joinpath("lp").exists(), "the fake lp is missing")
    suite = Suite("pipe")
    suite.run_cases(globals())
    return suite.finish()


if __name__ == "__main__":
    sys.exit(main())
