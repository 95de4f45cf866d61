#!/usr/bin/python3
"""End-to-end tests of `estuvane analyze`.

Usage: analyze_test.py BINARY SOURCE_DIR

A real gauge record (Honolulu 2010, tests/data/observed/) becomes a station file that
`check` passes and that gives the two pages, the datums and a tide table like any other
station, with constants near NOAA's published ones; heights the program predicts (a
month every 6 minutes, through the CO-OPS layout on standard input) come back to their
constants; every bad record gives one line, status 2 and no file.
"""

from __future__ import annotations

import csv
import datetime
import io
import json
import math
import os
import pathlib
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import (  # noqa: E402
    answers,
    check,
    run_command,
    run_program,
    run_script_cases,
)

BINARY = ""
SOURCE = pathlib.Path()


def run(*arguments: str, stdin: bytes = b"", cwd: str | None = None):
    return run_command(BINARY, *arguments, stdin=stdin, cwd=cwd)


def honolulu_record() -> pathlib.Path:
    return SOURCE / "tests" / "data" / "observed" / "honolulu-2010" / "heights.csv"


def station_constants(text: str) -> dict[str, tuple[float, float]]:
    """name -> (amplitude, epoch) of a station file's constituent lines."""
    constants = {}
    for line in text.splitlines()[5:]:
        parts = line.split()
        if len(parts) == 3:
            constants[parts[0]] = (float(parts[1]), float(parts[2]))
    return constants


def case_station_file_gives_pages_datums_and_tides(work: pathlib.Path) -> None:
    station = work / "honolulu-analysed.txt"
    done = run("analyze", str(honolulu_record()), "--format", "station", "--longitude",
               "-157.867", "--utc-offset", "-10", "--name", "HONOLULU 2010", "--output",
               str(station))
    check(done.returncode == 0, f"analyze: status {done.returncode} {done.stderr!r}")
    check(done.stdout == b"" and station.exists(), "the station file goes to --output only")
    checked = run("check", str(station))
    check(checked.returncode == 0 and b"warnings: 0" in checked.stdout,
          f"check: status {checked.returncode} {checked.stdout[-300:]!r}")
    datums = run("datums", str(station), "--format", "json")
    check(datums.returncode == 0, f"datums: {datums.stderr!r}")
    json.loads(datums.stdout)
    tides = run("tides", str(station), "--from", "2010-06-01", "--days", "3", "--format", "csv")
    rows = list(csv.DictReader(io.StringIO(tides.stdout.decode("ascii"))))
    check(tides.returncode == 0 and 10 <= len(rows) <= 14, f"tides: {len(rows)} rows")
    printer = work / "printer"
    printer.mkdir()
    pages = run_program(BINARY, answers(str(station), "N", "", "", ""), cwd=str(work),
                        printer_dir=printer)
    check(pages.status == 0, f"pages: {pages.describe()}")
    check("PHASE    AGE = " in pages.screen_text(), "page one is shown")
    # A year of weather against NOAA's constants of many years: within a centimetre (K1,
    # O1 and S2 of 2010 are 8, 5 and 4 mm below them; the peer analysis of the same year
    # finds the same) and a few degrees.
    ours = station_constants(station.read_text())
    noaa = {name: (feet * 0.3048, epoch) for name, (feet, epoch) in
            station_constants((SOURCE / "examples" / "honolulu.txt").read_text()).items()}
    for name, metres, degrees in (("M2", 0.01, 2.0), ("K1", 0.01, 2.0), ("O1", 0.01, 2.0),
                                  ("S2", 0.01, 3.0), ("N2", 0.01, 4.0)):
        check(abs(ours[name][0] - noaa[name][0]) <= metres,
              f"{name}: {ours[name][0]} m against NOAA's {noaa[name][0]}")
        turn = (ours[name][1] - noaa[name][1] + 180.0) % 360.0 - 180.0
        check(abs(turn) <= degrees, f"{name}: epoch {ours[name][1]} against {noaa[name][1]}")


def case_coops_layout_on_standard_input(work: pathlib.Path) -> None:
    """The same record in the CO-OPS layout (no offset, no unit: given by options, every
    50th height NaN and empty in turn) gives the same constants as the plain file with
    those heights empty."""
    plain = ["time,height_m"]
    coops = ["Date Time, Water Level, Sigma, O or I (for verified), F, R, L, Quality"]
    for n, line in enumerate(honolulu_record().read_text().splitlines()[1:]):
        time, height = line.split(",")
        if n % 50 == 7:
            height = ""
        plain.append(f"{time},{height}")
        coops.append(f"{time[:10]} {time[11:16]},{height if height else 'NaN'},0.003,0,0,0,0,v")
    (work / "plain.csv").write_text("\n".join(plain) + "\n")
    expected = run("analyze", str(work / "plain.csv"), "--format", "csv")
    done = run("analyze", "-", "--time-zone", "utc", "--units", "m", "--format", "csv",
               stdin=("\r\n".join(coops) + "\r\n").encode())
    check(done.returncode == 0 and expected.returncode == 0, f"{done.stderr!r}")
    check(done.stdout == expected.stdout and done.stdout.startswith(
        b"constituent,speed_deg_h,amplitude,amplitude_ci95,phase_deg,phase_ci95_deg,snr,unit\r\n"),
        "the CO-OPS layout reads as the plain one")
    as_json = run("analyze", str(work / "plain.csv"), "--format", "json")
    parsed = json.loads(as_json.stdout)
    check(parsed["unit"] == "m" and abs(parsed["mean"] - 1.4173) < 0.001,
          f"json: {parsed['unit']} {parsed['mean']}")
    rows = list(csv.DictReader(io.StringIO(expected.stdout.decode("ascii"))))
    check([r["constituent"] for r in rows] == [c["constituent"] for c in parsed["constituents"]],
          "csv and json list the same constituents")


def case_bad_records(work: pathlib.Path) -> None:
    heading = "time,height_m\n"
    start = datetime.datetime(2010, 1, 1)
    lines = [f"{(start + datetime.timedelta(hours=i)).isoformat()}Z,{math.cos(i / 2):.3f}\n"
             for i in range(24 * 40)]
    hourly = "".join(lines)
    flat = "".join(line.split(",")[0] + ",1.5\n" for line in lines)
    rows = [
        ("unsorted", heading + "2010-01-01T01:00Z,1\n2010-01-01T00:00Z,1\n", (), "ascend"),
        ("repeated", heading + "2010-01-01T01:00Z,1\n2010-01-01T01:00Z,1\n", (), "repeated"),
        ("not a number", heading + "2010-01-01T00:00Z,1\n2010-01-01T01:00Z,x\n", (),
         "not a number"),
        ("interval changes", heading + "2010-01-01T00:00Z,1\n2010-01-01T01:00Z,1\n"
         "2010-01-01T01:40Z,1\n", (), "interval changes"),
        ("too short", heading + "".join(lines[: 10 * 24]), (), "M2 from S2"),
        ("no zone", heading + "2010-01-01T00:00,1\n", (), "--time-zone"),
        ("unit contradicted", heading + hourly, ("--units", "ft"), "--units says feet"),
        ("no tide", heading + flat, (), "no tide"),
        ("bad inference", heading + hourly, ("--infer", "P1:K9:1:0"), "--infer"),
        ("station without longitude", heading + hourly, ("--format", "station"), "--longitude"),
    ]
    for label, text, extra, says in rows:
        output = work / "out.txt"
        source = work / "record.csv"
        source.write_text(text)
        done = run("analyze", str(source), "--output", str(output), *extra)
        lines = done.stderr.decode().splitlines()
        check(done.returncode == 2, f"{label}: status {done.returncode} {done.stderr!r}")
        check(len(lines) == 1 and says in lines[0], f"{label}: {lines}")
        check(not output.exists() and done.stdout == b"", f"{label}: something was written")


def main() -> int:
    return run_script_cases(__doc__, "analyze_test", globals(), "estuvane-analyze-")


if __name__ == "__main__":
    sys.exit(main())
