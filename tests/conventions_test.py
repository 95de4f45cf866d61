#!/usr/bin/python3
"""End-to-end tests of what every command says about its input, and of the one
convention of its outputs, through the built binary.

Usage: conventions_test.py BINARY SOURCE_DIR

Each case writes its station files (an example with one fault put in, a CSV table, CO-OPS
JSON) into a temporary directory and runs the commands as a user or a script would.
"""

from __future__ import annotations

import csv
import io
import json
import os
import pathlib
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import (  # noqa: E402
    PAUSE_ROW,
    Suite,
    Workspace,
    answers,
    check,
    run_command,
    run_program,
    start_script,
)

BINARY = ""
SOURCE = pathlib.Path()

CSV_TABLE = b"Name,Amplitude (ft),Phase (deg)\nM2,3.516,138.7\nS2,0.880,157.0\nK1,2.735,156.7\n"
COOPS_JSON = b'{"units": "feet", "HarmonicConstituents": [{"name": "M2", "amplitude": 3.516}]}\n'
CSV_WORDS = "this looks like a CSV table: use estuvane import"
JSON_WORDS = "this looks like CO-OPS JSON: use estuvane import"


def example(name: str) -> bytes:
    return (SOURCE / "examples" / name).read_bytes()


def with_tab_after_m2() -> bytes:
    """Seattle with a tab after M2 on line 6: the line stores nothing, so M2 is missing."""
    lines = example("seattle.txt").split(b"\r\n")
    check(lines[5].startswith(b"M2  "), f"line 6 of seattle.txt is {lines[5]!r}")
    lines[5] = b"M2\t" + lines[5][3:]
    return b"\r\n".join(lines)


def with_metres_word() -> bytes:
    """Seattle in metres whose units word is METRES, which the reader takes as FEET."""
    lines = example("seattle-metric.txt").split(b"\r\n")
    check(lines[3].startswith(b"METRIC"), f"line 4 of seattle-metric.txt is {lines[3]!r}")
    lines[3] = b"METRES" + lines[3][6:]
    return b"\r\n".join(lines)


def warning_lines(stderr: bytes, name: str) -> list[str]:
    prefix = f"estuvane: {name}:"
    return [line for line in stderr.decode("latin-1").splitlines() if line.startswith(prefix)]


def case_check_warnings_on_standard_error_of_datums_tides_plot() -> None:
    with Workspace() as ws:
        (ws.root / "tab.txt").write_bytes(with_tab_after_m2())
        (ws.root / "metres.txt").write_bytes(with_metres_word())
        for command in (["datums"], ["tides", "--from", "2026-01-01", "--days", "2"],
                        ["plot", "--from", "2026-01-01", "--days", "2"]):
            for name, words, place in (("tab.txt", "a tab after the name", ":6:"),
                                       ("metres.txt", '"METRES" looks metric', ":4:1:")):
                run = run_command(BINARY, *command, name, cwd=str(ws.root))
                lines = warning_lines(run.stderr, name)
                check(any(words in line and line.startswith(f"estuvane: {name}{place}")
                          for line in lines),
                      f"{command[0]} {name}: no warning line {words!r} at {place}: "
                      f"{run.stderr!r}")
                if command[0] != "datums":
                    check(run.returncode == 1, f"{command[0]} {name}: status {run.returncode}")


def case_datums_csv_and_json_carry_the_warnings() -> None:
    with Workspace() as ws:
        (ws.root / "metres.txt").write_bytes(with_metres_word())
        run = run_command(BINARY, "datums", "--format", "csv", "metres.txt", cwd=str(ws.root))
        rows = list(csv.DictReader(io.StringIO(run.stdout.decode())))
        check(len(rows) == 1 and "warnings" in rows[0], f"csv: {run.stdout[:300]!r}")
        check('"METRES" looks metric' in rows[0]["warnings"], f"csv warnings: {rows[0]!r}")
        run = run_command(BINARY, "datums", "--format", "json", "metres.txt", cwd=str(ws.root))
        line = json.loads(run.stdout.decode().splitlines()[0])
        check(any('"METRES" looks metric' in w for w in line.get("warnings", [])),
              f"json warnings: {line.get('warnings')!r}")


def case_tables_for_import_are_refused_by_every_command() -> None:
    with Workspace() as ws:
        (ws.root / "t.csv").write_bytes(CSV_TABLE)
        (ws.root / "t.json").write_bytes(COOPS_JSON)
        commands = {
            "check": (["check"], 2),
            "reduce": (["reduce"], 1),
            "datums": (["datums"], 1),
            "tides": (["tides", "--from", "2026-01-01", "--days", "1"], 1),
            "plot": (["plot", "--from", "2026-01-01", "--days", "1"], 1),
        }
        for name, words in (("t.csv", CSV_WORDS), ("t.json", JSON_WORDS)):
            for label, (command, status) in commands.items():
                run = run_command(BINARY, *command, name, cwd=str(ws.root))
                err = run.stderr.decode("latin-1")
                check(words in err, f"{label} {name}: {err!r}")
                check(run.returncode == status, f"{label} {name}: status {run.returncode}")
                check(len(err.splitlines()) <= 3, f"{label} {name}: {len(err.splitlines())} "
                      f"lines on standard error")
                if label == "check":
                    check(run.stdout == b"", f"check {name} wrote {run.stdout[:200]!r}")
            # Standard input is judged alike.
            run = run_command(BINARY, "check", "-", stdin=(ws.root / name).read_bytes())
            check(words in run.stderr.decode() and run.returncode == 2,
                  f"check - < {name}: {run.returncode} {run.stderr!r}")


def case_dialogue_refuses_a_table_and_asks_again() -> None:
    with Workspace() as ws:
        (ws.root / "t.csv").write_bytes(CSV_TABLE)
        run = run_program(BINARY, answers("t.csv", ""), cwd=str(ws.root),
                          printer_dir=ws.printer_dir)
        text = run.screen_text()
        check("THIS LOOKS LIKE A CSV TABLE: USE estuvane import" in text, run.describe())
        check("ERR0R # 6" not in text and "PRESS ANY KEY" not in text, run.describe())
        check(CSV_WORDS in run.stderr.decode(), run.describe())
        check(run.status == 1, run.describe())


def dialogue_pages(ws: Workspace, name: str, predict: bool) -> list[list[str]]:
    arguments = ("--predict",) if predict else ()
    keys = b"\n" * (3 if predict else 2)
    run = run_program(BINARY, answers(name, "N") + keys, cwd=str(ws.root),
                      printer_dir=ws.printer_dir, arguments=arguments)
    check(run.status in (0, 1), run.describe())
    return [rows for rows in run.screens if rows[-1] == PAUSE_ROW], run


def case_dialogue_notice_below_page_two() -> None:
    with Workspace() as ws:
        clean = example("seattle.txt")
        (ws.root / "clean.txt").write_bytes(clean)
        (ws.root / "tab.txt").write_bytes(with_tab_after_m2())
        for predict in (False, True):
            clean_pages, _ = dialogue_pages(ws, "clean.txt", predict)
            pages, run = dialogue_pages(ws, "tab.txt", predict)
            check(len(pages) == len(clean_pages) == (3 if predict else 2),
                  f"predict={predict}: {len(pages)} pages")
            page_two = pages[1]
            notice = "THIS FILE HAS 2 WARNINGS - SEE estuvane check tab.txt"
            check(notice in page_two, f"predict={predict}: page two {page_two!r}")
            check(notice in run.stderr.decode(), run.describe())
            check(sum(notice in "\n".join(p) for p in pages) == 1, "the notice shown twice")
            # Only the notice differs from the clean station's screen below the values.
            row = page_two.index(notice)
            check(page_two[row - 1] == "" and row < 23, f"notice at row {row + 1}")
            if predict:
                check(pages[2][0] == clean_pages[2][0] and "ESTUVANE" in pages[2][0],
                      f"page three's title {pages[2][0]!r}")
        # Every clean example's pages are as they were: no notice at all.
        for path in sorted((SOURCE / "examples").glob("*.txt")):
            (ws.root / path.name).write_bytes(path.read_bytes())
            pages, run = dialogue_pages(ws, path.name, False)
            check(not any("WARNING" in row for p in pages for row in p), f"{path.name}")


def case_long_names_fit_the_notice_to_the_screen() -> None:
    with Workspace() as ws:
        name = "a-station-file-with-a-name-far-longer-than-a-screen-row-of-eighty-" \
               "characters-holds.txt"
        (ws.root / name).write_bytes(with_tab_after_m2())
        pages, _ = dialogue_pages(ws, name, False)
        notices = [row for row in pages[1] if row.startswith("THIS FILE HAS 2 WARNINGS")]
        check(len(notices) == 1 and len(notices[0]) == 80 and notices[0].endswith("..."),
              f"{notices!r}")


def case_a_file_named_as_a_command_and_a_directory_to_reduce() -> None:
    with Workspace() as ws:
        (ws.root / "seattle.txt").write_bytes(example("seattle.txt"))
        run = run_command(BINARY, "seattle.txt", cwd=str(ws.root))
        err = run.stderr.decode()
        check(run.returncode == 2 and "estuvane check seattle.txt" in err
              and "not expected" not in err, f"{run.returncode} {err!r}")
        (ws.root / "stations").mkdir()
        run = run_command(BINARY, "reduce", "stations", cwd=str(ws.root))
        err = run.stderr.decode()
        check("stations: a directory, not a station file" in err and run.returncode == 1,
              f"{run.returncode} {err!r}")


# --- one convention in every output -----------------------------------------------------

FOUR_CONSTANTS = b"Name,Amplitude,Phase\nM2,1.2,100\nS2,0.3,120\nK1,0.4,200\nO1,0.3,180\n"


def east_station() -> bytes:
    """Seattle's constants moved to 135 20.4 E in zone -9 (west positive), as Tokyo."""
    lines = example("seattle.txt").split(b"\r\n")
    lines[0] = lines[0].replace(b"122 20.4 W", b"135 20.4 E")
    lines[3] = b"FEET                 -9.00"
    return b"\r\n".join(lines)


def case_batch_outputs_name_the_station_east_positive_in_ft_or_m() -> None:
    with Workspace() as ws:
        (ws.root / "east.txt").write_bytes(east_station())
        (ws.root / "west.txt").write_bytes(example("seattle-metric.txt"))
        expected = {"east.txt": (135.34, 9.0, "ft"), "west.txt": (-122.34, -8.0, "m")}
        for command in (["reduce"], ["datums"]):
            for fmt in ("csv", "json"):
                run = run_command(BINARY, *command, "--format", fmt, "east.txt", "west.txt",
                                  cwd=str(ws.root))
                text = run.stdout.decode()
                if fmt == "csv":
                    rows = list(csv.DictReader(io.StringIO(text, newline="")))
                else:
                    rows = [json.loads(line) for line in text.splitlines()]
                check(len(rows) == 2, f"{command[0]} {fmt}: {len(rows)} rows")
                for row in rows:
                    what = f"{command[0]} {fmt} {row['file']}"
                    east, offset, unit = expected[row["file"]]
                    check(abs(float(row["longitude_east_deg"]) - east) < 1e-9,
                          f"{what}: longitude {row['longitude_east_deg']}")
                    check(float(row["utc_offset_h"]) == offset, f"{what}: {row['utc_offset_h']}")
                    check(row["unit"] == unit, f"{what}: unit {row['unit']!r}")
                    check(row["station"] == "SEATTLE, PUGET SOUND, WASHINGTON",
                          f"{what}: station {row['station']!r}")
                    check(row["header_line_1"].startswith("SEATTLE, PUGET SOUND, WASHINGTON   ")
                          and row["header_line_1"][51:].startswith(("135 20.4 E", "122 20.4 W")),
                          f"{what}: header line {row['header_line_1']!r}")
                    for old in ("longitude", "time_zone"):
                        check(old not in row, f"{what}: the old column {old}")
        # check keeps the file's own convention, and says so.
        run = run_command(BINARY, "check", "east.txt", cwd=str(ws.root))
        out = run.stdout.decode()
        check("-135.34 degrees, west positive" in out and "-9 hours, west positive" in out, out)


def case_every_csv_ends_its_rows_with_cr_lf() -> None:
    with Workspace() as ws:
        (ws.root / "s.txt").write_bytes(example("seattle.txt"))
        for command in (["reduce", "s.txt"], ["datums", "--format", "csv", "s.txt"],
                        ["tides", "--format", "csv", "--from", "2026-01-01", "--days", "2",
                         "s.txt"]):
            run = run_command(BINARY, *command, cwd=str(ws.root))
            out = run.stdout
            check(out.endswith(b"\r\n") and out.count(b"\n") == out.count(b"\r\n"),
                  f"{command[0]}: {out[:120]!r} ... {out[-40:]!r}")


def case_every_unit_option_takes_every_spelling() -> None:
    with Workspace() as ws:
        (ws.root / "t.csv").write_bytes(FOUR_CONSTANTS)
        words = {"ft": "FEET", "FT": "FEET", "feet": "FEET", "Foot": "FEET", "m": "METRIC",
                 "M": "METRIC", "metre": "METRIC", "Metres": "METRIC", "meter": "METRIC",
                 "METERS": "METRIC"}
        for word, units in words.items():
            run = run_command(BINARY, "import", "--longitude", "-122.34", "--utc-offset", "-8",
                              "--units", word, "t.csv", cwd=str(ws.root))
            lines = run.stdout.split(b"\r\n")
            check(run.returncode in (0, 1) and len(lines) > 4
                  and lines[3].startswith(units.encode()),
                  f"import --units {word}: {run.returncode} {run.stderr!r} {lines[:4]!r}")
            # analyze takes the same words: the record, not the unit, is what it refuses.
            run = run_command(BINARY, "analyze", "--units", word, "--utc-offset", "0", "-",
                              stdin=b"time,height\n", cwd=str(ws.root))
            check("--units" not in run.stderr.decode(), f"analyze --units {word}: {run.stderr!r}")
        for command in (["import", "--longitude", "-122.34", "--utc-offset", "-8", "t.csv"],
                        ["analyze", "--utc-offset", "0", "-"]):
            run = run_command(BINARY, command[0], "--units", "yards", *command[1:],
                              cwd=str(ws.root))
            err = run.stderr.decode()
            check(run.returncode == 2 and "ft, feet, foot, m, metre(s), meter(s)" in err,
                  f"{command[0]} --units yards: {run.returncode} {err!r}")


def case_batch_summary_names_what_failed_within_a_bound() -> None:
    with Workspace() as ws:
        (ws.root / "s.txt").write_bytes(example("seattle.txt"))
        (ws.root / "t.csv").write_bytes(CSV_TABLE)
        missing = [f"gone-{n}.txt" for n in range(7)]
        for command in ("reduce", "datums"):
            run = run_command(BINARY, command, "s.txt", "t.csv", *missing, cwd=str(ws.root))
            last = run.stderr.decode().splitlines()[-1]
            check(last == "9 stations, 8 failed: t.csv (81), gone-0.txt (53), gone-1.txt (53), "
                  "gone-2.txt (53), gone-3.txt (53), and 3 more", f"{command}: {last!r}")
            run = run_command(BINARY, command, "s.txt", cwd=str(ws.root))
            check(run.stderr.decode().splitlines()[-1] == "1 station, 0 failed", f"{run.stderr!r}")


def main() -> int:
    global BINARY, SOURCE
    started = start_script("usage: conventions_test.py BINARY SOURCE_DIR")
    if started is None:
        return 2
    BINARY, SOURCE = started
    suite = Suite("conventions")
    suite.run_cases(globals())
    return suite.finish()


if __name__ == "__main__":
    sys.exit(main())
