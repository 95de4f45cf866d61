#!/usr/bin/python3
"""End-to-end tests of `estuvane reduce`, the batch command, through the built binary.

Usage: reduce_test.py BINARY SOURCE_DIR

The CSV and JSON outputs are read back with Python's csv and json modules only, and
their values are compared with the values printed on the report pages of the same
stations (the text format, which is the printer's copy).
"""

from __future__ import annotations

import csv
import io
import json
import os
import pathlib
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import (  # noqa: E402
    TITLE_RE,
    base_environment,
    check,
    example_stations,
    golden_printer_copy,
    report_date,
    run_command,
    run_script_cases,
    scratch_directory,
    split_printer_lines,
)

BINARY = ""
SOURCE = pathlib.Path()

# The columns every station has, in their order (the manual page lists the same).
COLUMNS = (
    "file station header_line_1 longitude_east_deg utc_offset_h unit phase_age_h "
    "parallax_age_h diurnal_age_h "
    "type_ratio tide_type greenwich_hwi_h greenwich_lwi_h mean_range spring_range "
    "neap_range perigee_range apogee_range mhw mlw mtl_minus_mwl mhhw_minus_mhw "
    "mlw_minus_mllw z0 header_item_3 lti_modification_h demodified_hwi_h demodified_lwi_h "
    "mean_local_interval_h hw_full_and_change_h failed_steps warnings"
).split()

NUMBER = r"([-+] *\d+\.\d\d)"
CLOCK = r"([-+]\d\d:\d\d)"
HEIGHT = NUMBER + r" (?:FEET|METERS) *"

# Each value of the pages: the column, the pattern of its line and how it is printed
# ("number": two decimals; "clock": hours and minutes).
PAGE_VALUES = [
    ("phase_age_h", r"PHASE    AGE = +" + NUMBER + " HOURS", "number"),
    ("parallax_age_h", r"PARALLAX AGE = +" + NUMBER + " HOURS", "number"),
    ("diurnal_age_h", r"DIURNAL  AGE = +" + NUMBER + " HOURS", "number"),
    ("type_ratio", r"\(K1\+O1\)/M2 = *(\d+\.\d\d)   --   TIDES", "number"),
    ("greenwich_hwi_h", r"MODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH " + CLOCK, "clock"),
    ("greenwich_lwi_h", r"MODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH .*, LOW " + CLOCK, "clock"),
    ("mean_range", r"MEAN    RANGE    = +" + HEIGHT, "number"),
    ("spring_range", r"SPRING  RANGE    = +" + HEIGHT, "number"),
    ("neap_range", r"NEAP    RANGE    = +" + HEIGHT, "number"),
    ("perigee_range", r"PERIGEE RANGE    = +" + HEIGHT, "number"),
    ("apogee_range", r"APOGEE  RANGE    = +" + HEIGHT, "number"),
    ("mhw", r"MEAN HIGH WATER  = +" + HEIGHT, "number"),
    ("mlw", r"MEAN LOW  WATER  = +" + HEIGHT, "number"),
    ("mtl_minus_mwl", r"MEAN TIDE LEVEL - MEAN WATER LEVEL = +" + HEIGHT, "number"),
    ("mhhw_minus_mhw", r"MEAN HIGHER HIGH WATER - MEAN HIGH WATER = +" + HEIGHT, "number"),
    ("mlw_minus_mllw", r"MEAN LOW WATER  -  MEAN LOWER LOW  WATER = +" + HEIGHT, "number"),
    ("z0", r"MEAN WATER LEVEL - MEAN LOWER LOW  WATER = +" + HEIGHT + "= Z0", "number"),
    ("lti_modification_h", r"MODIFICATION TO LTI = +" + NUMBER + " HOURS", "number"),
    ("demodified_hwi_h", r"DEMODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH " + CLOCK, "clock"),
    ("demodified_lwi_h", r"DEMODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH .*, LOW " + CLOCK, "clock"),
    ("mean_local_interval_h", r"MEAN LOCAL LUNITIDAL INTERVAL = " + CLOCK, "clock"),
    ("hw_full_and_change_h", r"HIGH WATER FULL AND CHANGE    = " + CLOCK, "clock"),
]


def reduce(*args, stdin: bytes = b"", cwd: str | None = None) -> subprocess.CompletedProcess:
    return run_command(BINARY, "reduce", *args, stdin=stdin, cwd=cwd, env=base_environment())


def csv_rows(output: bytes) -> list[dict[str, str]]:
    text = output.decode("utf-8", errors="surrogateescape")
    reader = csv.reader(io.StringIO(text, newline=""))
    header = next(reader)
    check(header == COLUMNS, f"CSV header is {header}")
    rows = []
    for fields in reader:
        check(len(fields) == len(COLUMNS), f"a row of {len(fields)} fields: {fields}")
        rows.append(dict(zip(COLUMNS, fields)))
    return rows


def json_rows(output: bytes) -> list[dict]:
    lines = output.decode("utf-8").split("\n")
    check(lines[-1] == "", "the JSON output does not end with a line end")
    rows = [json.loads(line) for line in lines[:-1]]
    for row in rows:
        check(list(row)[: len(COLUMNS)] == COLUMNS, f"JSON keys are {list(row)}")
    return rows


def page_stations(output: bytes) -> list[list[str]]:
    """The printed copy split into stations: each its 42 lines, the form feed last."""
    lines = [line.decode("latin-1") for line in split_printer_lines(output)]
    stations = []
    while lines:
        check(len(lines) >= 42 and lines[41] == "\f", "a station's copy is not 42 lines")
        stations.append(lines[:42])
        lines = lines[42:]
    return stations


def page_values(lines: list[str]) -> dict[str, tuple[str, str]]:
    text = "\n".join(lines)
    found = {}
    for column, pattern, kind in PAGE_VALUES:
        match = re.search(pattern, text)
        check(match is not None, f"no line for {column} on the pages")
        found[column] = (match.group(1).replace(" ", ""), kind)
    return found


def check_against_page(column: str, value: float, printed: str, kind: str, what: str) -> None:
    if kind == "number":
        # The page rounds the value to two decimals, halves away from zero.
        check(
            abs(value - float(printed)) <= 0.005 + 1e-9,
            f"{what}: {column} is {value!r}, the page shows {printed}",
        )
        return
    sign = -1 if printed[0] == "-" else 1
    hours, minutes = printed[1:].split(":")
    # Hours and minutes to the nearest minute; the page keeps two digits of the hours.
    page_minutes = int(hours) * 60 + int(minutes)
    minutes_of_value = abs(value) * 60 % 6000
    check(
        abs(minutes_of_value - page_minutes) <= 0.5 + 1e-9 and (sign < 0) == (value < 0),
        f"{what}: {column} is {value!r} hours, the page shows {printed}",
    )


def longitude_of(header_line: str) -> float:
    degrees = float(header_line[51:54])
    minutes = float(header_line[55:59])
    value = degrees + minutes / 60
    return -value if header_line[60:61] == "E" else value


# --- station files written by the tests ---------------------------------------------


def station_file(
    name: str,
    amplitudes: dict[str, tuple[float, float]],
    unit: str = "FEET",
    longitude: str = "70  30.0 W",
    zone_west_hours: float = 5.0,
) -> bytes:
    """A station file: the longitude as characters 52 to 61 of the first item hold it,
    the zone in hours west of Greenwich, each constituent's amplitude and zone epoch."""
    header = f"{name:<51}{longitude:<10}"
    units_line = f"{unit:<19}{zone_west_hours:6.2f}"
    lines = [header, "LAT 40 N", "A NOTE ON THE CONSTANTS", units_line, "NAME   H   K"]
    for constituent, (amplitude, epoch) in amplitudes.items():
        lines.append(f"{constituent:<9}{amplitude:7.3f} {epoch:6.1f}")
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


SOUND = {"M2": (2.0, 100.0), "S2": (0.4, 130.0), "N2": (0.5, 80.0), "K1": (0.3, 200.0), "O1": (0.2, 190.0)}


# --- cases -------------------------------------------------------------------------------


def case_every_example_equals_its_pages() -> None:
    """Each example's CSV and JSON values are those its printed pages show, and the JSON
    numbers are the CSV's to the bit."""
    files = [str(p) for p in example_stations(SOURCE)]
    check(len(files) >= 8, "the examples are missing")
    text = reduce("--format", "text", *files)
    check(text.returncode == 0, f"text: status {text.returncode}: {text.stderr!r}")
    pages = page_stations(text.stdout)
    check(len(pages) == len(files), f"{len(pages)} printed stations for {len(files)} files")
    as_csv = reduce("--format", "csv", *files)
    as_json = reduce("--format", "json", *files)
    for run in (as_csv, as_json):
        check(run.returncode == 0, f"status {run.returncode}: {run.stderr!r}")
        check(run.stderr == f"{len(files)} stations, 0 failed\n".encode(), f"summary {run.stderr!r}")
    rows = csv_rows(as_csv.stdout)
    objects = json_rows(as_json.stdout)
    check(len(rows) == len(objects) == len(files), "one row per station")
    for file, lines, row, obj in zip(files, pages, rows, objects):
        what = pathlib.Path(file).name
        check(row["file"] == file and obj["file"] == file, f"{what}: file column {row['file']}")
        check(TITLE_RE.match(lines[0]) is not None, f"{what}: title line {lines[0]!r}")
        check(row["header_line_1"] == lines[2] == obj["header_line_1"],
              f"{what}: header line 1 {row['header_line_1']!r}")
        check(row["station"] == lines[2][:51].strip() == obj["station"],
              f"{what}: station {row['station']!r}")
        check(row["header_item_3"] == lines[30], f"{what}: header item 3 {row['header_item_3']!r}")
        unit = "m" if "METERS" in lines[12] else "ft"
        check(row["unit"] == unit == obj["unit"], f"{what}: unit {row['unit']}")
        tide = re.search(r"TIDES (SEMIDIURNAL|MIXED|DIURNAL)", lines[8]).group(1).lower()
        check(row["tide_type"] == tide == obj["tide_type"], f"{what}: tide type {row['tide_type']}")
        # East positive, as ISO 8601 and import have it; the pages keep west positive.
        check(abs(float(row["longitude_east_deg"]) + longitude_of(lines[2])) < 1e-12,
              f"{what}: longitude")
        zone = re.search(r"TIME ZONE \(HOURS AND DECIMALS, WEST \+\) = +" + NUMBER, "\n".join(lines))
        check(abs(float(row["utc_offset_h"]) + float(zone.group(1).replace(" ", ""))) < 0.005,
              f"{what}: utc offset {row['utc_offset_h']}")
        check(row["failed_steps"] == "" and obj["failed_steps"] == [], f"{what}: failed steps")
        check(obj["errors"] == {} and obj["warnings"] == [], f"{what}: errors {obj['errors']}")
        for column, (printed, kind) in page_values(lines).items():
            value = float(row[column])
            check(obj[column] == value, f"{what}: {column}: JSON {obj[column]!r}, CSV {row[column]}")
            check_against_page(column, value, printed, kind, what)


M2_DEGREES_PER_HOUR = 28.9841042


def on_half_tidal_day(hours: float) -> float:
    """Hours on the circle of one M2 period, in [0, 12.42)."""
    return hours % (360.0 / M2_DEGREES_PER_HOUR)


def case_local_intervals_east_of_greenwich() -> None:
    """A station east of Greenwich, its zone ahead of Greenwich: the local intervals are
    those of M2 referred to the station's own meridian, computed here from the zone
    epoch by kappa = kappa' + a * zone - 2 * longitude (both west positive), since the
    mean local interval follows M2 alone when the file lists no overtide."""
    east_degrees = 135.5
    zone_east_hours = 9.0
    m2_zone_epoch = 200.0
    harbour = {
        "M2": (1.5, m2_zone_epoch),
        "S2": (0.6, 230.0),
        "N2": (0.3, 180.0),
        "K1": (0.8, 190.0),
        "O1": (0.6, 170.0),
    }
    local_epoch = m2_zone_epoch + M2_DEGREES_PER_HOUR * -zone_east_hours + 2.0 * east_degrees
    high = on_half_tidal_day(local_epoch / M2_DEGREES_PER_HOUR)
    low = on_half_tidal_day(high + 180.0 / M2_DEGREES_PER_HOUR)
    modification = -east_degrees / (M2_DEGREES_PER_HOUR / 2.0) + zone_east_hours
    with scratch_directory() as work:
        path = work / "east.txt"
        path.write_bytes(station_file("EAST HARBOUR", harbour, longitude="135 30.0 E",
                                      zone_west_hours=-zone_east_hours))
        run = reduce("--format", "csv", str(path))
        check(run.returncode == 0, f"status {run.returncode}: {run.stderr!r}")
        (row,) = csv_rows(run.stdout)
    check(row["failed_steps"] == "" and row["warnings"] == "", f"failures: {row}")
    check(float(row["longitude_east_deg"]) == east_degrees,
          f"longitude {row['longitude_east_deg']}")
    check(float(row["utc_offset_h"]) == zone_east_hours, f"utc offset {row['utc_offset_h']}")
    expected = [
        # The page's Greenwich interval takes 0.0345 hours per degree of M2 phase, a
        # little under 1 / 28.984: up to 0.0006 hours over a turn.
        ("lti_modification_h", modification, 1e-9),
        ("mean_local_interval_h", high, 0.003),
        ("demodified_hwi_h", high, 0.003),
        ("demodified_lwi_h", low, 0.003),
    ]
    for column, hours, tolerance in expected:
        value = float(row[column])
        apart = abs(on_half_tidal_day(value - hours + 6.21) - 6.21)
        check(apart <= tolerance, f"{column} is {value} hours, M2 alone gives {hours}")


def case_text_is_the_printer_copy() -> None:
    """The text format is byte for byte the interactive program's printed copy."""
    run = reduce("--format", "text", str(SOURCE / "examples" / "thebattery.txt"))
    check(run.returncode == 0, f"status {run.returncode}")
    date = report_date(run.stdout.split(b"\r\n")[0].decode())
    golden = golden_printer_copy("thebattery.printer", date)
    check(run.stdout == golden, "the text output differs from the golden printer copy")


def case_failures_in_one_run() -> None:
    """A station with H(M2) = 0, a missing file, a directory and a hostile file among
    sound ones: each gets the right error columns, the others are as when run alone."""
    with scratch_directory() as root:
        sound = root / "sound.txt"
        sound.write_bytes(station_file("SOUND HARBOUR", SOUND))
        no_m2 = root / "no-m2.txt"
        no_m2.write_bytes(station_file("NO M2", {**SOUND, "M2": (0.0, 100.0)}))
        hostile = root / "hostile.txt"
        hostile.write_bytes(b"\x00\x1b[2J\xff" * 20000 + b"\r\nM2 \x00\r\n" + b"\x1a tail")
        (root / "a-directory").mkdir()
        files = [str(sound), str(no_m2), str(root / "missing.txt"), str(root / "a-directory"),
                 str(hostile), str(sound)]
        run = reduce(*files)
        check(run.returncode == 1, f"status {run.returncode}")
        # The summary names each station that failed with its first failure's number.
        named = ", ".join(f"{root / name} ({code})" for name, code in (
            ("no-m2.txt", 6), ("missing.txt", 53), ("a-directory", 75), ("hostile.txt", 15)))
        check(run.stderr == f"estuvane: reduce: {root / 'a-directory'}: a directory, not a station "
              f"file (error 75)\n6 stations, 4 failed: {named}\n".encode(), f"summary {run.stderr!r}")
        rows = csv_rows(run.stdout)
        objects = json_rows(reduce("--format", "json", *files).stdout)
        alone = csv_rows(reduce(str(sound)).stdout)[0]
        check(rows[0] == alone and rows[5] == alone, "a sound station changed by the others")
        check(rows[0]["failed_steps"] == "" and rows[0]["warnings"] == "", "the sound station failed")

        failed = rows[1]["failed_steps"].split(";")
        for step in ("ratio_s2:11", "type_ratio:11"):
            check(step in failed, f"H(M2) = 0: {step} not in {failed}")
        check(rows[1]["type_ratio"] == "" and rows[1]["tide_type"] == "", "a kept type ratio shown")
        check(rows[1]["mean_range"] == "", "a range computed from a failed ratio shown")
        check(rows[1]["phase_age_h"] != "", "the phase age, which needs no ratio, is missing")
        check(objects[1]["type_ratio"] is None and objects[1]["errors"]["type_ratio"] == 11,
              f"JSON of H(M2) = 0: {objects[1]['errors']}")

        for index, expected in ((2, "open:53"), (3, "open:75")):
            row = rows[index]
            check(row["file"] == files[index], f"row {index} names {row['file']}")
            check(row["failed_steps"] == expected, f"{files[index]}: {row['failed_steps']}")
            empty = [c for c in COLUMNS if c not in ("file", "failed_steps") and row[c] != ""]
            check(empty == [], f"{files[index]}: values {empty}")
            obj = objects[index]
            check(obj["failed_steps"] == [{"step": "open", "error": int(expected[5:])}],
                  f"JSON {obj['failed_steps']}")
            check(obj["station"] is None and obj["errors"]["mean_range"] == int(expected[5:]),
                  "JSON of a file that did not open")

        # Header item 1 runs past 32,767 bytes; the file then ends before its units line.
        failed = rows[4]["failed_steps"].split(";")
        for step in ("header_item_1:15", "units_line:62", "type_ratio:6"):
            check(step in failed, f"hostile: {step} not in {failed}")
        for column in ("station", "utc_offset_h", "lti_modification_h", "type_ratio"):
            check(rows[4][column] == "", f"hostile: {column} is {rows[4][column]!r}")
        check(objects[4]["errors"]["utc_offset_h"] == 62 and objects[4]["errors"]["station"] == 15,
              f"hostile: {objects[4]['errors']}")

        # The CSV and JSON say the same of every station.
        for row, obj in zip(rows, objects):
            for column in COLUMNS[:-2]:
                if row[column] == "":
                    check(obj[column] is None or obj[column] == "", f"{column}: {obj[column]!r}")
                elif isinstance(obj[column], float):
                    check(float(row[column]) == obj[column], f"{column}: {row[column]}")


def case_warnings_of_the_check() -> None:
    """The warnings column holds what `estuvane check` says of the same file, one a line;
    warnings alone do not fail a station."""
    with scratch_directory() as root:
        metres = root / "metres.txt"
        metres.write_bytes(station_file("METRES HARBOUR", SOUND, unit="METRES"))
        sound = root / "sound.txt"
        sound.write_bytes(station_file("SOUND HARBOUR", SOUND))
        run = reduce(str(metres), str(sound))
        check(run.returncode == 0, f"status {run.returncode}: {run.stderr!r}")
        rows = csv_rows(run.stdout)
        check(rows[1]["warnings"] == "", f"a sound station warned: {rows[1]['warnings']!r}")
        check(rows[0]["unit"] == "ft", "METRES is not METRIC: the unit is ft")
        checked = run_command(BINARY, "check", str(metres), env=base_environment())
        for warning in rows[0]["warnings"].split("\n"):
            check(warning != "" and warning.encode() in checked.stdout,
                  f"warning {warning!r} is not what check says:\n{checked.stdout.decode()}")
        check("METRES" in rows[0]["warnings"], f"no warning of the units word: {rows[0]['warnings']!r}")
        objects = json_rows(reduce("--format", "json", str(metres)).stdout)
        check(objects[0]["warnings"] == rows[0]["warnings"].split("\n"), "JSON warnings differ")


def case_names_with_commas_quotes_and_odd_bytes() -> None:
    """Station names with commas, quotes and bytes beyond ASCII read back exactly with
    the csv module; every JSON line parses (an odd byte becomes U+FFFD there)."""
    with scratch_directory() as root:
        names = ['"PORT, WITH, COMMAS"', 'THE "OLD" PIER', "CAF\xe9 QUAY"]
        shown = ["PORT, WITH, COMMAS", 'THE "OLD" PIER', "CAF\xe9 QUAY"]
        files = []
        for index, name in enumerate(names):
            path = root / f"station {index}, \"quoted\".txt"
            path.write_bytes(station_file(name, SOUND))
            files.append(str(path))
        run = reduce(*files)
        check(run.returncode == 0, f"status {run.returncode}: {run.stderr!r}")
        rows = csv_rows(run.stdout)
        for row, file, name in zip(rows, files, shown):
            check(row["file"] == file, f"file {row['file']!r}")
            station = row["station"].encode("utf-8", errors="surrogateescape").decode("latin-1")
            check(station.rstrip().startswith(name), f"station {station!r}, expected {name!r}")
        objects = json_rows(reduce("--format", "json", *files).stdout)
        check(objects[2]["station"].startswith("CAF\ufffd QUAY"), f"JSON {objects[2]['station']!r}")


def case_order_and_standard_input() -> None:
    """Rows come in the order of the arguments whatever the parallelism; "-" is
    standard input."""
    with scratch_directory() as root:
        files = []
        for index in range(300):
            path = root / f"s{index:03d}.txt"
            # Every seventh one is large, so that it finishes after the ones behind it.
            extra = {"M4": (0.01 * (index % 5), 10.0)}
            body = station_file(f"STATION {index}", {**SOUND, **extra})
            if index % 7 == 0:
                body += b"ZZ  unknown constituent line\r\n" * 20000
            path.write_bytes(body)
            files.append(str(path))
        order = list(reversed(files))
        run = reduce(*order[:150], "-", *order[150:], stdin=(root / "s042.txt").read_bytes())
        check(run.returncode == 0, f"status {run.returncode}: {run.stderr[-300:]!r}")
        check(run.stderr == b"301 stations, 0 failed\n", f"summary {run.stderr!r}")
        rows = csv_rows(run.stdout)
        expected = order[:150] + ["-"] + order[150:]
        check([row["file"] for row in rows] == expected, "rows out of argument order")
        for row, file in zip(rows, expected):
            index = 42 if file == "-" else int(pathlib.Path(file).stem[1:])
            check(row["station"] == f"STATION {index}", f"{file}: {row['station']!r}")


def case_output_file_whole_or_nothing() -> None:
    """--output writes the whole result in place of standard output, leaves no
    temporary file, and writes nothing where the file cannot be."""
    with scratch_directory() as root:
        station = str(SOURCE / "examples" / "seattle.txt")
        target = root / "out.json"
        run = reduce("--format", "json", "--output", str(target), station, "missing.txt", cwd=str(root))
        check(run.returncode == 1 and run.stdout == b"", f"status {run.returncode}")
        check(target.read_bytes() == reduce("--format", "json", station, "missing.txt",
                                            cwd=str(root)).stdout, "the file differs from the output")
        check(sorted(p.name for p in root.iterdir()) == ["out.json"], "a temporary file was left")
        bad = reduce("--output", str(root / "none" / "out.csv"), station)
        check(bad.returncode == 2 and bad.stdout == b"", f"unwritable: status {bad.returncode}")
        check(bad.stderr == f"estuvane: reduce: {root / 'none' / 'out.csv'}: No such file or directory\n".encode(),
              f"{bad.stderr!r}")
        check(sorted(p.name for p in root.iterdir()) == ["out.json"], "something was written")
        full = subprocess.run([BINARY, "reduce", station], stdout=open("/dev/full", "wb"),
                              stderr=subprocess.PIPE, env=base_environment(), timeout=60)
        check(full.returncode == 2 and b"estuvane: reduce: standard output: No space left on device\n" in full.stderr,
              f"a full disk: status {full.returncode}, {full.stderr!r}")


def case_usage_errors() -> None:
    """Usage errors are one line on standard error and status 2, with no output."""
    station = str(SOURCE / "examples" / "seattle.txt")
    for args in ([], ["--format", "xml", station], ["--bogus", station], ["--output"]):
        run = reduce(*args)
        check(run.returncode == 2, f"{args}: status {run.returncode}")
        check(run.stdout == b"" and run.stderr.count(b"\n") == 1, f"{args}: {run.stderr!r}")
    helped = reduce("--help")
    check(helped.returncode == 0 and b"--format" in helped.stdout, "reduce --help")
    listed = run_command(BINARY, "--help", env=base_environment()).stdout.decode().splitlines()
    rows = [i for i, line in enumerate(listed) if line.startswith("  reduce ")]
    # A line that runs on continues indented under the summaries' column.
    check(len(rows) == 1 and not listed[rows[0] + 1].startswith(" " * 24),
          f"estuvane --help does not list reduce on one line: {listed}")


def main() -> int:
    return run_script_cases(__doc__, "reduce", globals())


if __name__ == "__main__":
    sys.exit(main())
