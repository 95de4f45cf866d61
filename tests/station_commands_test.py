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

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from e2e import (  # noqa: E402
    example_stations,
    run_command,
    scratch_directory,
    start_script,
)

BINARY = ""
SOURCE = pathlib.Path()
FAILURES: list[str] = []
# Speed (degrees per hour) and species of each constituent, for the phase conversions
# computed here independently of the program.
SPEEDS = {
    "M2": (28.9841042341, 2),
    "S2": (30.0000000000, 2),
    "N2": (28.4397295489, 2),
    "K1": (15.0410686390, 1),
    "M4": (57.9682084683, 4),
    "O1": (13.9430355952, 1),
    "M6": (86.9523127024, 6),
    "MK3": (44.0251728731, 3),
    "S4": (60.0000000000, 4),
    "MN4": (57.4238337831, 4),
    "NU2": (28.5125831535, 2),
    "S6": (90.0000000000, 6),
    "MU2": (27.9682084683, 2),
    "2N2": (27.8953548637, 2),
    "OO1": (16.1391016828, 1),
    "LDA2": (29.4556253148, 2),
    "S1": (15.0000000000, 1),
    "M1": (14.4966939538, 1),
    "J1": (15.5854433242, 1),
    "MM": (0.5443746852, 0),
    "SSA": (0.0821372779, 0),
    "SA": (0.0410686390, 0),
    "MSF": (1.0158957659, 0),
    "MF": (1.0980330438, 0),
    "RHO1": (13.4715145145, 1),
    "Q1": (13.3986609099, 1),
    "T2": (29.9589333222, 2),
    "R2": (30.0410666778, 2),
    "2Q1": (12.8542862247, 1),
    "P1": (14.9589313610, 1),
    "2SM2": (31.0158957659, 2),
    "M3": (43.4761563512, 3),
    "L2": (29.5284789194, 2),
    "2MK3": (42.9271398293, 3),
    "K2": (30.0821372779, 2),
    "M8": (115.9364169366, 8),
    "MS4": (58.9841042341, 4),
}

WARNING_LINE = re.compile(r"^    (.+?):(\d+)(?::(\d+))?: (.+)$")


def run(*arguments: str, stdin: bytes = b"", cwd: str | None = None) -> subprocess.CompletedProcess:
    return run_command(BINARY, *arguments, stdin=stdin, cwd=cwd, timeout=30)


def check(condition: bool, message: str) -> None:
    """Notes a failure and goes on, so that one run lists every fault of the commands."""
    if not condition:
        FAILURES.append(message)


def warnings_of(output: str) -> list[tuple[str, int, int, str]]:
    found = []
    for line in output.splitlines():
        match = WARNING_LINE.match(line)
        if match:
            found.append((match[1], int(match[2]), int(match[3] or 0), match[4]))
    return found


def test_check(work: pathlib.Path) -> None:
    result = run("check", *map(str, example_stations(SOURCE)))
    check(result.returncode == 0, f"check of the examples: status {result.returncode}\n{result.stdout.decode()}")
    check(result.stdout.decode().count("  warnings: 0\n") == len(example_stations(SOURCE)),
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
    result = run("check", str(work / "missing.txt"), str(bad), str(example_stations(SOURCE)[0]))
    check(result.returncode == 2, f"check with a missing file: status {result.returncode}")
    check(b"missing.txt: cannot be read (error 53: " in result.stderr,
          f"check with a missing file: {result.stderr!r}")
    check(result.stdout.decode().count("  warnings:") == 2, "check goes on after a missing file")

    # Standard input, and a directory.
    result = run("check", "-", stdin=(SOURCE / "examples" / "thebattery.txt").read_bytes())
    check(result.returncode == 0 and result.stdout.startswith(b"-\n"), "check of standard input")
    result = run("check", str(work))
    check(result.returncode == 2 and b": a directory, not a station file (error 75)" in result.stderr,
          f"check of a directory: {result.stderr!r}")
    result = run("check")
    check(result.returncode == 2 and result.stdout == b"", "check without a file is a usage error")


def read_station(path: pathlib.Path) -> dict:
    """The station file's fields, read by their columns as the manual page gives them."""
    lines = path.read_bytes().decode("ascii").split("\r\n")
    item = lines[0].strip().strip('"')
    longitude = float(item[51:54]) + float(item[55:59]) / 60
    if item[60:61] == "E":
        longitude = -longitude
    units_line = lines[3]
    constituents = []
    for line in lines[5:]:
        if not line.strip():
            continue
        constituents.append((line.split(" ")[0], float(line[9:16]), float(line[17:23])))
    return {
        "name": item[:51].rstrip(),
        "longitude_west": longitude,
        "zone_west": float(units_line[19:25]),
        "metric": units_line.split(" ")[0] == "METRIC",
        "constituents": constituents,
    }


def phases(station: dict, name: str, zone_phase: float) -> dict:
    speed, species = SPEEDS[name]
    greenwich = (zone_phase + speed * station["zone_west"]) % 360
    local = (greenwich - species * station["longitude_west"]) % 360
    return {"greenwich": greenwich, "local": local, "zone": zone_phase}


def pages(station_file: pathlib.Path) -> bytes:
    """Both report pages of the interactive program, as plain text through a pipe, for the
    file under one name (the screens show the name typed)."""
    with scratch_directory() as directory:
        (directory / "station.txt").write_bytes(station_file.read_bytes())
        result = run(stdin=b"station.txt\nN\n\n\n", cwd=str(directory))
    return result.stdout


def import_arguments(station: dict) -> list[str]:
    return ["--longitude", repr(-station["longitude_west"]), "--utc-offset",
            repr(-station["zone_west"]), "--name", station["name"]]


def test_round_trips(work: pathlib.Path) -> None:
    """Every example written as CO-OPS JSON and as tables in each phase convention imports
    back to a file whose report is the example's, byte for byte."""
    import json
    for example in example_stations(SOURCE):
        station = read_station(example)
        expected = pages(example)
        coops_names = {"RHO1": "RHO", "LDA2": "LAM2"}
        entries = []
        for number, (name, amplitude, epoch) in enumerate(station["constituents"], 1):
            converted = phases(station, name, epoch)
            entries.append({"number": number, "name": coops_names.get(name, name),
                            "description": "", "amplitude": amplitude,
                            "phase_GMT": converted["greenwich"], "phase_local": epoch,
                            "speed": SPEEDS[name][0]})
        units = "meters" if station["metric"] else "feet"
        document = {"HarmonicConstituents": entries, "units": units}
        (work / "coops.json").write_text(json.dumps(document, indent=1))
        inputs = [("coops.json", "greenwich", []), ("coops.json", "zone", [])]
        tables = [("greenwich", ",", "Name,Amplitude (%s),Phase" % ("m" if station["metric"] else "ft")),
                  ("local", "\t", "constituent\tamp\tkappa\tspeed"),
                  ("zone", ";", "NAME;H;EPOCH")]
        for convention, delimiter, header in tables:
            rows = [header]
            for name, amplitude, epoch in station["constituents"]:
                fields = [name, repr(amplitude), repr(phases(station, name, epoch)[convention])]
                if convention == "local":
                    fields.append(repr(SPEEDS[name][0]))
                rows.append(delimiter.join(fields))
            table = work / f"table-{convention}.csv"
            table.write_text("\n".join(rows) + "\n")
            units_option = [] if convention == "greenwich" else ["--units", "metres" if station["metric"] else "feet"]
            inputs.append((table.name, convention, units_option))
        for input_name, convention, extra in inputs:
            what = f"{example.name} as {input_name} ({convention})"
            output = work / "imported.txt"
            result = run("import", "--phase", convention, *import_arguments(station), *extra,
                         "--output", str(output), str(work / input_name))
            check(result.returncode == 0, f"{what}: status {result.returncode}: {result.stderr!r}")
            if result.returncode != 0:
                continue
            checked = run("check", str(output))
            check(checked.returncode == 0, f"{what}: the imported file is not clean\n{checked.stdout.decode()}")
            check(pages(output) == expected, f"{what}: the report differs from the example's")
            output.unlink()


def test_refused_imports(work: pathlib.Path) -> None:
    """Every bad input: one clear message, status 2, nothing written, nothing left behind."""
    good_table = "Name,Amplitude,Phase\nM2,1.0,10\nS2,0.5,20\nK1,0.4,30\nO1,0.3,40\n"
    place = ["--longitude", "-70", "--utc-offset", "-5"]
    cases = [
        ("not JSON", "in.json", "{ \"units\": ", place, "not JSON"),
        ("JSON without the list", "in.json", "{\"units\": \"feet\"}", place,
         "no list \"HarmonicConstituents\""),
        ("JSON of other units", "in.json", "{\"units\": \"furlongs\", \"HarmonicConstituents\": []}",
         place, "neither feet nor meters"),
        ("JSON entry without its phase", "in.json",
         "{\"units\": \"feet\", \"HarmonicConstituents\": [{\"name\": \"M2\", \"amplitude\": 1}]}",
         place, "\"M2\" has no \"phase_GMT\""),
        ("JSON amplitude not a number", "in.json",
         "{\"units\": \"feet\", \"HarmonicConstituents\": [{\"name\": \"M2\", \"amplitude\": \"x\", \"phase_GMT\": 1}]}",
         place, "in.json entry 1: the amplitude of M2, \"x\", is not a number"),
        ("local epochs from JSON", "in.json", "{}", ["--phase", "local", *place], "no local epochs"),
        ("no phase column", "in.csv", "Name,Amplitude\nM2,1\n", [*place, "--units", "feet"],
         "no phase column"),
        ("no columns at all", "in.csv", "M2 1.0 10\n", [*place, "--units", "feet"],
         "holds no tab, comma or semicolon"),
        ("two phase columns", "in.csv", "Name,Amplitude,G,kappa\nM2,1,2,3\n", [*place, "--units", "feet"],
         "two phase columns"),
        ("amplitude not a number", "in.csv", good_table.replace("0.5", "abc"), [*place, "--units", "feet"],
         "in.csv line 3: the amplitude of S2, \"abc\", is not a number"),
        ("a row without its fields", "in.csv", good_table + "N2,0.1\n", [*place, "--units", "feet"],
         "in.csv line 6: 2 fields"),
        ("unknown names only", "in.csv", "Name,Amplitude,Phase\nXX,1,2\nYY,1,2\n",
         [*place, "--units", "feet"], "the input has no M2"),
        ("an amplitude too wide", "in.csv", good_table.replace("1.0", "12345"), [*place, "--units", "feet"],
         "the amplitude of M2, 12345, does not fit characters 10 to 16"),
        ("a negative amplitude", "in.csv", good_table.replace("0.5", "-0.5"), [*place, "--units", "feet"],
         "is negative"),
        ("a constituent twice", "in.csv", good_table + "m2,1,1\n", [*place, "--units", "feet"],
         "M2 is given twice (first at line 2)"),
        ("no unit", "in.csv", good_table, place, "give --units feet or --units metres"),
        ("units that disagree", "in.csv", good_table.replace("Amplitude", "Amplitude (m)"),
         [*place, "--units", "feet"], "the input gives its amplitudes in metres, but --units says feet"),
        ("no longitude", "in.csv", good_table, ["--utc-offset", "-5", "--units", "feet"],
         "--longitude and --utc-offset are required"),
        ("a longitude beyond 180", "in.csv", good_table, ["--longitude", "200", "--utc-offset", "-5", "--units", "feet"],
         "not between -180 and 180"),
        ("a UTC offset beyond 14", "in.csv", good_table, ["--longitude", "10", "--utc-offset", "25", "--units", "feet"],
         "not a number of hours between -14 and 14"),
        ("a name too long", "in.csv", good_table, [*place, "--units", "feet", "--name", "N" * 51],
         "at most 50 fit"),
        ("a name with a quote", "in.csv", good_table, [*place, "--units", "feet", "--name", "A \"B\""],
         "no double quote"),
        ("a missing input", "nothing-here.csv", None, [*place, "--units", "feet"], "cannot be read"),
    ]
    for what, name, content, arguments, fragment in cases:
        case_dir = work / "refused"
        case_dir.mkdir()
        if content is not None:
            (case_dir / name).write_text(content)
        output = case_dir / "station.txt"
        result = run("import", *arguments, "--output", str(output), str(case_dir / name))
        err = result.stderr.decode()
        check(result.returncode == 2, f"refused import, {what}: status {result.returncode}: {err}")
        check(fragment in err, f"refused import, {what}: no {fragment!r} in {err!r}")
        check(err.count("\n") == 1, f"refused import, {what}: one line expected: {err!r}")
        check(result.stdout == b"", f"refused import, {what}: standard output {result.stdout!r}")
        left = sorted(p.name for p in case_dir.iterdir() if p.name != name)
        check(left == [], f"refused import, {what}: left behind {left}")
        for path in case_dir.iterdir():
            path.unlink()
        case_dir.rmdir()

    # A refused import keeps an existing output file as it was.
    (work / "keep.txt").write_text("old contents")
    (work / "bad.csv").write_text("Name,Amplitude\n")
    result = run("import", *place, "--units", "feet", "--output", str(work / "keep.txt"), str(work / "bad.csv"))
    check(result.returncode == 2 and (work / "keep.txt").read_text() == "old contents",
          "a refused import keeps the existing output file")
    # An output that cannot be written: status 2, nothing left behind.
    (work / "good.csv").write_text(good_table)
    result = run("import", *place, "--units", "feet", "--output", str(work / "no-such-dir" / "x.txt"),
                 str(work / "good.csv"))
    check(result.returncode == 2 and b"x.txt: No such file or directory\n" in result.stderr
          and b"written" not in result.stderr, "an output in a missing directory")
    # An unknown name is left out with a message; the rest is written, status 1.
    (work / "extra.csv").write_text(good_table + "SIG1,0.1,10\n")
    result = run("import", *place, "--units", "feet", str(work / "extra.csv"))
    check(result.returncode == 1 and b"line 6: unknown constituent \"SIG1\": left out" in result.stderr
          and result.stdout.count(b"\r\n") == 9, f"an unknown name: {result.returncode} {result.stderr!r}")
    # The name by default: the input's file name, made to fit header item 1.
    long_name = work / ("caf\u00e9_" + "x" * 60 + ".csv")
    long_name.write_text(good_table)
    result = run("import", *place, "--units", "feet", str(long_name))
    first_line = result.stdout.split(b"\r\n")[0]
    check(result.returncode == 0 and first_line.startswith(b'"CAF?? XXX') and first_line[51:63] == b'  70  0.0 W"',
          f"the default name: {result.returncode} {first_line!r} {result.stderr!r}")
    # A zone far from the longitude is written, with the check's warning and status 1.
    result = run("import", "--longitude", "-70", "--utc-offset", "3", "--units", "feet",
                 str(work / "good.csv"))
    check(result.returncode == 1 and b"warning: <standard output>:4:20: the time zone -3 h" in result.stderr,
          f"a far zone: {result.returncode} {result.stderr!r}")


def test_what_people_write(work: pathlib.Path) -> None:
    """Headings as agencies and spreadsheets write them, a heading that names its phase's
    reference, the JSON's station name, the latitude, and a longitude of the wrong sign."""
    rows = "M2,1.2,208\nS2,0.3,230\nK1,0.25,120\nO1,0.15,100\n"
    sitka = ["--longitude", "-135.34", "--utc-offset", "-9"]
    reference = None
    for header in ["Name,Amplitude (ft),Phase", "Const,Amp. (ft),Greenwich phase (deg)",
                   'Constituent,"Amplitude, ft",Phase lag (deg)', "Name,Amplitude ft,Phase (\u00b0)",
                   "Name,Amplitude [ft],Phase (deg GMT)", "name,amplitude (feet),phase_GMT"]:
        (work / "headed.csv").write_text(header + "\n" + rows, encoding="utf-8")
        result = run("import", *sitka, "--name", "SITKA", str(work / "headed.csv"))
        check(result.returncode == 0, f"headings {header!r}: status {result.returncode}: {result.stderr!r}")
        reference = reference or result.stdout
        check(result.stdout == reference, f"headings {header!r}: another station file")
    # The heading's reference decides; a --phase that contradicts it is refused.
    (work / "gmt.csv").write_text("Name,Amplitude (ft),Phase (deg GMT)\n" + rows)
    result = run("import", *sitka, "--phase", "local", "--output", str(work / "gmt.txt"), str(work / "gmt.csv"))
    check(result.returncode == 2 and b'the phase column "Phase (deg GMT)" gives Greenwich phases' in result.stderr
          and not (work / "gmt.txt").exists(), f"a contradicting --phase: {result.returncode} {result.stderr!r}")
    (work / "lst.csv").write_text("Name,Amplitude (ft),Phase (local)\n" + rows)
    by_heading = run("import", *sitka, "--name", "SITKA", str(work / "lst.csv"))
    (work / "plain.csv").write_text("Name,Amplitude,Phase\n" + rows)
    by_option = run("import", *sitka, "--name", "SITKA", "--phase", "zone", "--units", "feet", str(work / "plain.csv"))
    def without_item_two(station: bytes) -> list[bytes]:
        return station.split(b"\r\n")[:1] + station.split(b"\r\n")[2:]
    check(by_heading.returncode == 0 and without_item_two(by_heading.stdout) == without_item_two(by_option.stdout),
          f"a heading naming local time is the zone's phase: {by_heading.stderr!r}")
    # The JSON's station name, and the latitude in header item 2.
    import json
    document = {"name": "Sitka", "units": "feet", "HarmonicConstituents": [
        {"name": n, "amplitude": float(a), "phase_GMT": float(p)}
        for n, a, p in (line.split(",") for line in rows.split())]}
    (work / "sitka_harcon.json").write_text(json.dumps(document))
    result = run("import", *sitka, "--latitude", "57.0517", str(work / "sitka_harcon.json"))
    lines = result.stdout.split(b"\r\n")
    check(result.returncode == 0 and lines[0].startswith(b'"SITKA ') and lines[1] == b'"LAT 57.0517 N"',
          f"the JSON's name and the latitude: {lines[:2]!r} {result.stderr!r}")
    result = run("import", *sitka, "--latitude", "-33.8", str(work / "sitka_harcon.json"))
    check(result.stdout.split(b"\r\n")[1] == b'"LAT 33.8000 S"', "a southern latitude")
    result = run("import", *sitka, "--latitude", "91", str(work / "sitka_harcon.json"))
    check(result.returncode == 2 and b"--latitude 91 is not between -90 and 90" in result.stderr,
          f"a latitude beyond the pole: {result.stderr!r}")
    # A longitude of the wrong sign: which hemisphere was read, and the sign that fits the zone.
    result = run("import", "--longitude", "135.34", "--utc-offset", "-9", str(work / "sitka_harcon.json"))
    err = result.stderr.decode()
    check(result.returncode == 1 and "--longitude 135.34 is read as 135.34 degrees east of Greenwich" in err
          and "for 135.34 degrees west give --longitude -135.34" in err, f"a sign slip: {err!r}")
    result = run("import", *sitka, str(work / "sitka_harcon.json"))
    check(result.returncode == 0 and b"degrees" not in result.stderr, f"no note for Sitka: {result.stderr!r}")


def test_date_line(work: pathlib.Path) -> None:
    """Stations across the date line from their zone's meridian: imported correctly they
    are clean, and their local intervals are those of their local epochs (M2's local
    epoch over twice the moon's hour-angle speed), not a lunar day away."""
    table = "Name,Amplitude,Phase\nM2,1.2,208\nS2,0.3,230\nK1,0.25,120\nO1,0.15,100\n"
    (work / "across.csv").write_text(table)
    m2_local_hours = 208 / 28.9841042
    for what, longitude, offset in [("Nuku'alofa", "-175.167", "13"), ("Kiritimati", "-157.4", "14"),
                                    ("Suva", "178.42", "12"), ("Apia", "-171.77", "13"),
                                    ("Baker Island", "-176.48", "-12")]:
        output = work / "across.txt"
        result = run("import", "--phase", "local", "--units", "feet", "--longitude", longitude,
                     "--utc-offset", offset, "--output", str(output), str(work / "across.csv"))
        check(result.returncode == 0, f"{what}: import status {result.returncode}: {result.stderr!r}")
        checked = run("check", str(output))
        check(checked.returncode == 0, f"{what}: check warns\n{checked.stdout.decode()}")
        screens = pages(output).decode("latin-1")
        modification = re.search(r"MODIFICATION TO LTI = +([-+][0-9.]+) HOURS", screens)
        interval = re.search(r"MEAN LOCAL LUNITIDAL INTERVAL = ([-+])(\d\d):(\d\d)", screens)
        check(modification is not None and abs(float(modification[1])) <= 1.0,
              f"{what}: the modification {modification and modification[1]} is more than an hour")
        if interval:
            hours = (-1 if interval[1] == "-" else 1) * (int(interval[2]) + int(interval[3]) / 60)
            check(abs(hours - m2_local_hours) < 2 / 60,
                  f"{what}: mean local interval {interval[0]}, expected about {m2_local_hours:.2f} h")
        else:
            check(False, f"{what}: no mean local interval on page two")
        output.unlink()


def main() -> int:
    global BINARY, SOURCE
    arguments = start_script(__doc__)
    if arguments is None:
        return 2
    BINARY, SOURCE = arguments
    with scratch_directory() as work:
        test_check(work)
        test_round_trips(work)
        test_refused_imports(work)
        test_date_line(work)
        test_what_people_write(work)
    for failure in FAILURES:
        print("FAIL:", failure)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
