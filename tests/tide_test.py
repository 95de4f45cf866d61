#!/usr/bin/python3
"""End-to-end tests of `estuvane plot` and `estuvane tides`.

Usage: tide_test.py BINARY SOURCE_DIR

Every example is plotted over a month and rendered by a real SVG renderer
(rsvg-convert), which must give a non-blank picture without a warning; the SVG must
parse as XML and hold nothing from outside; its highs and lows must be the tide table's
and its datum lines at the values of the datums command. Bad spans and dates must give
one clear line, status 2 and no file.
"""

from __future__ import annotations

import csv
import io
import json
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zlib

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
SVG = "{http://www.w3.org/2000/svg}"
FROM = "2026-12-01"
MARKER_TITLE = re.compile(
    r"^((?:higher |lower )?)(high|low) (\d{4}-\d\d-\d\d) (\d\d:\d\d) (-?\d+\.\d{3}) (ft|m)$")
DATUM_TITLE = re.compile(r"^(empirical )?([A-Z]+) (-?\d+\.\d{3}) (ft|m)(, (above|below) the plot)?$")


def run(*arguments: str, cwd: str | None = None, stdin: bytes = b"") -> subprocess.CompletedProcess:
    return run_command(BINARY, *arguments, stdin=stdin, cwd=cwd)


def tide_rows(station: pathlib.Path, *extra: str, days: str = "30",
              warned: bool = False) -> list[dict[str, str]]:
    """The csv rows of the span; status 1 with the check's warnings when `warned`."""
    done = run("tides", str(station), "--from", FROM, "--days", days, "--format", "csv", *extra)
    check(done.returncode == (1 if warned else 0),
          f"tides {station.name}: status {done.returncode} {done.stderr!r}")
    return list(csv.DictReader(io.StringIO(done.stdout.decode("utf-8"))))


def png_pixels(data: bytes) -> tuple[int, int, list[bytes]]:
    """The rows of an 8-bit RGB or RGBA PNG, unfiltered (the renderer writes no other)."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "the renderer wrote a PNG")
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and colour in (2, 6) and interlace == 0, f"PNG kind {depth} {colour}")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows: list[bytes] = []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                row[i] = (row[i] + predictor) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def check_rendering(svg_path: pathlib.Path, work: pathlib.Path) -> None:
    png = work / (svg_path.stem + ".png")
    # Half size: the decoding below is plain Python.
    done = subprocess.run(["rsvg-convert", "--format=png", "--zoom=0.5", "--output", str(png),
                           str(svg_path)],
                          capture_output=True, timeout=60)
    check(done.returncode == 0, f"rsvg-convert {svg_path.name}: status {done.returncode}")
    check(done.stderr == b"", f"rsvg-convert {svg_path.name} warned: {done.stderr!r}")
    width, height, rows = png_pixels(png.read_bytes())
    check(width >= 400 and height >= 200, f"{svg_path.name} renders at {width} x {height}")
    channels = len(rows[0]) // width
    dark = 0
    colours = set()
    for row in rows[::2]:
        for x in range(0, width, 2):
            pixel = row[x * channels:x * channels + 3]
            colours.add(pixel)
            if sum(pixel) < 3 * 128:
                dark += 1
    sampled = len(rows[::2]) * len(range(0, width, 2))
    check(dark > sampled // 200, f"{svg_path.name}: only {dark} dark pixels of {sampled}")
    check(len(colours) > 8, f"{svg_path.name}: {len(colours)} colours")
    check(all(row[3::4] == b"\xff" * width for row in rows) if channels == 4 else True,
          f"{svg_path.name}: the picture is not opaque")


def plot_of(station: pathlib.Path, work: pathlib.Path) -> tuple[pathlib.Path, ElementTree.Element]:
    svg_path = work / (station.stem + ".svg")
    done = run("plot", str(station), "--from", FROM, "--days", "30", "-o", str(svg_path))
    check(done.returncode == 0, f"plot {station.name}: status {done.returncode} {done.stderr!r}")
    check(done.stdout == b"", f"plot {station.name} with --output wrote {done.stdout[:80]!r}")
    size = svg_path.stat().st_size
    check(size < 400_000, f"{svg_path.name} is {size} bytes")
    return svg_path, ElementTree.parse(svg_path).getroot()


def check_self_contained(root: ElementTree.Element, name: str) -> None:
    check(root.tag == SVG + "svg", f"{name}: root is {root.tag}")
    for element in root.iter():
        tag = element.tag.removeprefix(SVG)
        check(tag not in ("script", "image", "foreignObject", "style", "a"), f"{name}: a <{tag}>")
        for attribute, value in element.attrib.items():
            check("href" not in attribute and not attribute.startswith("on"),
                  f"{name}: attribute {attribute}")
            check("url(" not in value, f"{name}: {attribute}={value}")


def titles(root: ElementTree.Element, tag: str, *classes: str) -> list[tuple[ElementTree.Element, str]]:
    found = []
    for element in root.iter(SVG + tag):
        if element.get("class", "") in classes:
            title = element.find(SVG + "title")
            check(title is not None, f"a {tag} of class {element.get('class')} has no title")
            found.append((element, title.text or ""))
    return found


def fitted_height_axis(root: ElementTree.Element) -> tuple[float, float]:
    """y = a + b * height, from the labelled ticks of the height axis."""
    ticks = [(float(t.text), float(t.get("y")) - 4.5)
             for t in root.iter(SVG + "text") if t.get("class") == "height-tick"]
    check(len(ticks) >= 4, f"{len(ticks)} height ticks")
    (h0, y0), (h1, y1) = ticks[0], ticks[-1]
    slope = (y1 - y0) / (h1 - h0)
    for height, y in ticks:
        check(abs(y0 + (height - h0) * slope - y) < 0.11, f"height tick {height} off the line")
    return y0 - h0 * slope, slope


def marker_point(path: ElementTree.Element) -> tuple[float, float]:
    """The tide's point: a mark's path begins with a move to it."""
    match = re.match(r"M(-?[\d.]+),(-?[\d.]+) ", path.get("d"))
    return float(match.group(1)), float(match.group(2))


def case_every_example_renders(work: pathlib.Path) -> str:
    sizes = []
    for station in example_stations(SOURCE):
        svg_path, root = plot_of(station, work)
        check_self_contained(root, svg_path.name)
        check_rendering(svg_path, work)
        sizes.append(svg_path.stat().st_size)
    return f"{len(sizes)} plots, largest {max(sizes) // 1024} KiB"


def case_plotted_tides_are_the_table(work: pathlib.Path) -> None:
    for station in example_stations(SOURCE):
        _, root = plot_of(station, work)
        rows = tide_rows(station, "--datum-rule")
        markers = titles(root, "path", "high", "low")
        markers.sort(key=lambda m: marker_point(m[0])[0])
        check(len(markers) == len(rows), f"{station.name}: {len(markers)} markers, {len(rows)} tides")
        offset, slope = fitted_height_axis(root)
        for (element, title), row in zip(markers, rows):
            match = MARKER_TITLE.match(title)
            check(match is not None, f"{station.name}: marker title {title!r}")
            rank, kind, date, time, height, unit = match.groups()
            check((kind, f"{date}T{time}", height, unit, rank.strip()) ==
                  (row["type"], row["time_local"][:16], row["height"], row["unit"], row["rank"]),
                  f"{station.name}: marker {title!r} against {row}")
            check(element.get("class") == kind, f"{station.name}: {title!r} drawn as {element.get('class')}")
            _, y = marker_point(element)
            check(abs(offset + slope * float(height) - y) < 0.16,
                  f"{station.name}: {title!r} at y {y}, the axis puts it at {offset + slope * float(height)}")


def csv_row(command: list[str], station: pathlib.Path) -> dict[str, str] | None:
    """The first row of a command's csv for the station; None when the build has no such
    command."""
    done = run(*command, str(station))
    if done.returncode == 2 and b"estuvane" in done.stderr and not done.stdout:
        return None
    check(done.returncode == 0, f"{' '.join(command)} {station.name}: status {done.returncode} "
                                f"{done.stderr!r}")
    return next(csv.DictReader(io.StringIO(done.stdout.decode("ascii"))))


def case_datum_lines_are_the_datums(work: pathlib.Path) -> str:
    """Each datum line at the height its title gives, on the height axis; the prediction's
    at the values `estuvane datums` prints (when the build has it), the reductions' at
    those of `estuvane reduce` moved to the predicted MLLW as the datums command moves
    them (MHW and MLW by the same shift, MLLW at Z0 below mean water level)."""
    compared = 0
    with_datums = False
    for station in example_stations(SOURCE):
        _, root = plot_of(station, work)
        offset, slope = fitted_height_axis(root)
        lines: dict[str, float] = {}
        for element, title in titles(root, "g", "datum", "datum-beyond"):
            match = DATUM_TITLE.match(title)
            check(match is not None, f"{station.name}: datum title {title!r}")
            empirical, name, value, _, beyond, _ = match.groups()
            key = ("emp_" if empirical else "pred_") + name.lower()
            check(key not in lines, f"{station.name}: two {key} lines")
            lines[key] = float(value)
            check(bool(beyond) == (element.get("class") == "datum-beyond"), f"{title!r}")
            if not beyond:
                y = float(element.find(SVG + "line").get("y1"))
                check(abs(offset + slope * float(value) - y) < 0.16,
                      f"{station.name}: {title!r} drawn at y {y}")
        for wanted in ("pred_mhhw", "pred_mhw", "pred_msl", "pred_mlw", "pred_mllw", "pred_lat",
                       "pred_hat", "emp_mhw", "emp_mlw", "emp_mllw"):
            check(wanted in lines, f"{station.name}: no {wanted} line ({sorted(lines)})")
        check(lines["pred_mllw"] == 0.0, f"{station.name}: MLLW at {lines['pred_mllw']}")
        expected: dict[str, float] = {}
        reduced = csv_row(["reduce", "--format", "csv"], station)
        check(reduced is not None, "the build has a reduce command")
        mhw, mlw, z0 = (float(reduced[k]) for k in ("mhw", "mlw", "z0"))
        # Heights of the reductions are from mean water level; the lines are above the
        # predicted MLLW, one shift for all three.
        shift = lines["emp_mhw"] - mhw
        expected["emp_mlw"] = mlw + shift
        expected["emp_mllw"] = -z0 + shift
        datums = csv_row(["datums", "--format", "csv"], station)
        if datums is not None:
            with_datums = True
            for key in ("pred_mhhw", "pred_mhw", "pred_msl", "pred_mlw", "pred_lat", "pred_hat",
                        "emp_mhw", "emp_mlw"):
                expected[key] = float(datums[key])
        for key, value in expected.items():
            # The titles give three decimals; the shift carries the rounding of one more.
            check(abs(lines[key] - value) <= 0.0011,
                  f"{station.name}: {key} line at {lines[key]}, expected {value}")
            compared += 1
    return f"{compared} datum lines" + ("" if with_datums else ", no datums command yet")


def case_plot_takes_the_frame(work: pathlib.Path) -> None:
    """--datum, --units and --time-zone move the plot's lines, marks and words as they
    move the table's heights and times."""
    station = SOURCE / "examples" / "seattle.txt"
    svg_path = work / "framed.svg"
    done = run("plot", str(station), "--from", FROM, "--days", "7", "--datum", "msl", "--units", "m",
               "--time-zone", "America/Los_Angeles", "-o", str(svg_path))
    check(done.returncode == 0, f"{done.stderr!r}")
    root = ElementTree.parse(svg_path).getroot()
    datums = {DATUM_TITLE.match(t).group(2): float(DATUM_TITLE.match(t).group(3))
              for _, t in titles(root, "g", "datum", "datum-beyond") if not t.startswith("empirical")}
    check(datums["MSL"] == 0.0, f"MSL at {datums['MSL']}")
    rows = tide_rows(station, "--datum-rule", "--datum", "MSL", "--units", "m", "--time-zone",
                     "America/Los_Angeles", days="7")
    markers = sorted((marker_point(e)[0], t) for e, t in titles(root, "path", "high", "low"))
    check(len(markers) == len(rows), f"{len(markers)} marks of {len(rows)} tides over a week")
    for (_, title), row in zip(markers, rows):
        match = MARKER_TITLE.match(title)
        check(match is not None and match.group(5) == row["height"] and match.group(6) == "m",
              f"{title!r} against {row}")
    text = svg_path.read_text(encoding="utf-8")
    check("heights in metres above MSL" in text and "local time America/Los_Angeles" in text,
          "the subtitle names the frame")


def case_markers_are_told_apart(work: pathlib.Path) -> str:
    """Over 400 days the tides are too close to mark: no two drawn markers overlap, and
    most tides are left to the curve; the axis spans the heights drawn, not a band more."""
    station = SOURCE / "examples" / "seattle.txt"
    svg_path = work / "long.svg"
    done = run("plot", str(station), "--from", "2026-01-01", "--days", "400", "-o", str(svg_path))
    check(done.returncode == 0, f"{done.stderr!r}")
    root = ElementTree.parse(svg_path).getroot()
    rows = tide_rows(station, "--datum-rule", days="30")
    drawn = 0
    for kind in ("high", "low"):
        markers = sorted(marker_point(element) for element, _ in titles(root, "path", kind))
        drawn += len(markers)
        for (x1, y1), (x2, y2) in zip(markers, markers[1:]):
            check(x2 - x1 >= 3.0, f"{kind} markers at {x1},{y1} and {x2},{y2} overlap")
    check(drawn < len(rows) * 400 / 30 / 4, f"{drawn} markers over 400 days")
    markers = [None] * drawn
    _, root = plot_of(station, work)
    offset, slope = fitted_height_axis(root)
    heights = [float(row["height"]) for row in rows]
    span = max(heights) - min(heights)
    frame = [r for r in root.iter(SVG + "rect") if r.get("fill") == "none"]
    check(len(frame) == 1, f"{len(frame)} plot frames")
    bottom = float(frame[0].get("y")) + float(frame[0].get("height"))
    lowest = (bottom - offset) / slope
    check(lowest >= min(heights) - 0.06 * span, f"the axis reaches {lowest}, the tide {min(heights)}")
    return f"{len(markers)} markers over 400 days"


TEXT_ROW = re.compile(r"^(\d{4}-\d\d-\d\d [A-Z][a-z]{2}| {14})  (\d\d:\d\d[+-]\d\d:\d\d) +(-?\d+\.\d)  ([HL])  "
                      r"((?:higher |lower )?(?:high|low))( \*)?$")


def case_formats_agree(work: pathlib.Path) -> None:
    station = SOURCE / "examples" / "seattle.txt"
    rows = tide_rows(station)
    check(len(rows) > 100, f"{len(rows)} tides in a month at Seattle")
    done = run("tides", str(station), "--from", FROM, "--days", "30", "--format", "json")
    check(done.returncode == 0, f"json: {done.stderr!r}")
    objects = json.loads(done.stdout)
    check(len(objects) == len(rows), "as many JSON objects as CSV rows")
    for row, item in zip(rows, objects):
        check(list(item.keys()) == list(row.keys()), f"keys {list(item.keys())}")
        check(item["time_utc"] == row["time_utc"] and item["time_utc"].endswith("Z"), f"{item}")
        check(abs(item["height"] - float(row["height"])) < 1e-9, f"{item}")
        check((item["rank"] or "") == row["rank"], f"{item}")
        check(item["small_pair"] == (row["small_pair"] == "yes"), f"{item}")
    done = run("tides", str(station), "--from", FROM, "--days", "30")
    check(done.returncode == 0, f"text: {done.stderr!r}")
    text = done.stdout.decode("utf-8").splitlines()
    body = [TEXT_ROW.match(line) for line in text[5:]]
    check(all(body), f"text rows {[line for line, m in zip(text[5:], body) if not m][:3]}")
    check(len(body) == len(rows), f"{len(body)} text lines, {len(rows)} tides")
    date = ""
    for match, row in zip(body, rows):
        if match.group(1).strip():
            date = match.group(1)[:10]
        check(f"{date}T{match.group(2)}" == row["time_local"], f"{match.group(0)!r} against {row}")
        # The text rounds to 0.1 foot what the csv gives to 0.001.
        check(abs(float(match.group(3)) - float(row["height"])) <= 0.0505, f"{match.group(0)!r}")
        check(match.group(4) == row["type"][0].upper(), f"{match.group(0)!r}")
        check(bool(match.group(6)) == (row["small_pair"] == "yes"), f"{match.group(0)!r}")
    for row in rows:
        local, utc = row["time_local"], row["time_utc"]
        check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d-08:00", local) is not None, local)
        check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\dZ", utc) is not None, utc)
        check(row["type"] in ("high", "low") and row["rank"] in ("", "higher", "lower"), f"{row}")
        check(row["station"] == "SEATTLE, PUGET SOUND, WASHINGTON" and row["datum"] == "MLLW",
              f"{row}")


def system_local_times(zone: str, utc_times: list[str]) -> list[str]:
    """The times in the zone by the system's own date(1), to the minute with the offset."""
    done = subprocess.run(["date", "-f", "-", "+%Y-%m-%dT%H:%M%:z"], input="\n".join(utc_times) + "\n",
                          capture_output=True, text=True, env={**os.environ, "TZ": zone}, check=False)
    check(done.returncode == 0, f"date: {done.stderr!r}")
    return done.stdout.splitlines()


# Spans across a change of daylight time in each direction, in both hemispheres.
ZONE_SPANS = [
    ("America/Los_Angeles", "2026-03-06", "2026-03-10"),  # PST to PDT, 8 March
    ("America/Los_Angeles", "2026-10-30", "2026-11-03"),  # PDT to PST, 1 November
    ("Europe/London", "2026-03-27", "2026-03-31"),
    ("Australia/Sydney", "2026-04-03", "2026-04-07"),  # AEDT to AEST, 5 April
    ("Australia/Sydney", "2026-10-02", "2026-10-06"),  # AEST to AEDT, 4 October
]


def case_zone_offsets_are_the_systems(work: pathlib.Path) -> str:
    """Each local time and offset is what the system's date(1) gives for the same UTC
    instant; the heights and steps are the standard zone's, whatever the zone shown."""
    station = SOURCE / "examples" / "seattle.txt"
    compared = 0
    for zone, first, last in ZONE_SPANS:
        for extra in ([], ["--step", "30"]):
            done = run("tides", str(station), "--from", first, "--to", last, "--time-zone", zone,
                       "--format", "csv", *extra)
            check(done.returncode == 0, f"{zone}: {done.stderr!r}")
            rows = list(csv.DictReader(io.StringIO(done.stdout.decode())))
            expected = system_local_times(zone, [row["time_utc"] for row in rows])
            offsets = {row["time_local"][-6:] for row in rows}
            check(len(offsets) == 2, f"{zone} {first}: offsets {offsets}")
            for row, wanted in zip(rows, expected):
                check(row["time_local"] == wanted, f"{zone}: {row['time_local']} is {wanted} by date(1)")
                compared += 1
            # The span is the zone's days: the first and last rows fall on them.
            check(rows[0]["time_local"][:10] == first and rows[-1]["time_local"][:10] == last,
                  f"{zone}: {rows[0]['time_local']} .. {rows[-1]['time_local']}")
    # zdump's transitions: the instant of each change, as the database has it.
    done = subprocess.run(["zdump", "-v", "-c", "2026,2027", "America/Los_Angeles"],
                          capture_output=True, text=True, check=False)
    changes = [line for line in done.stdout.splitlines() if "isdst=1" in line or "isdst=0" in line]
    check(len(changes) >= 4, f"zdump: {done.stdout[:200]!r}")
    return f"{compared} times against date(1)"


def case_datums_are_those_of_the_datums_command(work: pathlib.Path) -> str:
    compared = 0
    for name in ("seattle.txt", "seattle-metric.txt", "honolulu.txt"):
        station = SOURCE / "examples" / name
        datums = csv_row(["datums", "--format", "csv"], station)
        check(datums is not None, "the build has a datums command")
        base = tide_rows(station, days="7")
        for datum in ("MLW", "MSL", "MTL", "MHW", "MHHW", "LAT", "HAT", "mllw"):
            rows = tide_rows(station, "--datum", datum, days="7")
            check(len(rows) == len(base), f"{name} {datum}: {len(rows)} rows")
            key = "pred_" + datum.lower()
            level = float(datums[key]) if key in datums else 0.0
            for row, above_mllw in zip(rows, base):
                check(row["datum"] == datum.upper(), f"{row}")
                difference = float(above_mllw["height"]) - float(row["height"])
                check(abs(difference - level) <= 0.0011, f"{name} {datum}: {difference} against {level}")
                compared += 1
        # STATION: the constants' zero, MLLW's depth below it the same at every tide.
        rows = tide_rows(station, "--datum", "STATION", days="7")
        shifts = {round(float(a["height"]) - float(b["height"]), 2) for a, b in zip(base, rows)}
        check(len(shifts) <= 2 and min(shifts) > 0, f"{name} STATION: shifts {shifts}")
    return f"{compared} heights"


def case_units_convert_exactly(work: pathlib.Path) -> None:
    station = SOURCE / "examples" / "seattle.txt"
    feet = tide_rows(station, days="7")
    for word in ("m", "metres", "Meter", "METERS"):
        metres = tide_rows(station, "--units", word, days="7")
        for a, b in zip(feet, metres):
            check(b["unit"] == "m" and abs(float(a["height"]) * 0.3048 - float(b["height"])) <= 0.0006,
                  f"{word}: {a['height']} ft is {b['height']} m")
    back = tide_rows(SOURCE / "examples" / "seattle-metric.txt", "--units", "Feet", days="7")
    check(all(row["unit"] == "ft" for row in back), "metres to feet")
    done = run("tides", str(station), "--units", "fathoms")
    check(done.returncode == 2 and b"--units" in done.stderr, f"{done.stderr!r}")


def case_several_stations_in_one_run(work: pathlib.Path) -> None:
    files = [SOURCE / "examples" / n for n in ("seattle.txt", "honolulu.txt")]
    done = run("tides", *map(str, files), "--from", FROM, "--format", "csv")
    check(done.returncode == 0, f"{done.stderr!r}")
    rows = list(csv.DictReader(io.StringIO(done.stdout.decode())))
    names = [row["station"] for row in rows]
    check(names[0].startswith("SEATTLE") and names[-1].startswith("HONOLULU"), f"{set(names)}")
    check(names == sorted(names, key=lambda n: not n.startswith("SEATTLE")), "a block a station")
    check(len(rows) == len(tide_rows(files[0], days="7")) + len(tide_rows(files[1], days="7")), "rows")
    done = run("tides", *map(str, files), "--from", FROM)
    text = done.stdout.decode()
    check(text.count("High and low waters at ") == 2, text[:200])
    # A name in UTF-8 stays UTF-8 in csv, json and the plot's text.
    utf8 = work / "tromso.txt"
    lines = (SOURCE / "examples" / "seattle.txt").read_bytes().split(b"\n")
    lines[0] = b'"' + "TROMS\u00d8, NORWAY".encode().ljust(51) + b'122 20.4 W"\r'
    utf8.write_bytes(b"\n".join(lines))
    # The check warns that the name's bytes shift the longitude's columns (here by design).
    rows = tide_rows(utf8, days="1", warned=True)
    check(rows[0]["station"] == "TROMS\u00d8, NORWAY", f"{rows[0]['station']!r}")
    svg = run("plot", str(utf8), "--from", FROM).stdout.decode("utf-8")
    check("TROMS\u00d8, NORWAY" in svg, "the plot's title in UTF-8")


def case_every_extremum_listed(work: pathlib.Path) -> str:
    """By default every turn of the tide is listed, the rule's small pairs marked; with
    --datum-rule only the tides the datums count, which are the unmarked rows."""
    marked = 0
    for station in example_stations(SOURCE):
        every = tide_rows(station, days="60")
        counted = tide_rows(station, "--datum-rule", days="60")
        unmarked = [row for row in every if row["small_pair"] == "no"]
        check([r["time_utc"] for r in unmarked] == [r["time_utc"] for r in counted],
              f"{station.name}: the unmarked rows are the datums' tides")
        check([r["rank"] for r in unmarked] == [r["rank"] for r in counted], f"{station.name}: ranks")
        kinds = [row["type"] for row in every]
        check(all(a != b for a, b in zip(kinds, kinds[1:])), f"{station.name}: highs and lows alternate")
        small = [row for row in every if row["small_pair"] == "yes"]
        check(all(row["rank"] == "" for row in small), f"{station.name}: small pairs unranked")
        marked += len(small)
    check(marked > 0, "some example has a small pair in two months")
    return f"{marked} small-pair tides marked"


def case_published_datums(work: pathlib.Path) -> None:
    """Heights above the agency's MLLW: the agency's MSL is the constants' zero, so its
    MLLW lies (MSL - MLLW) below it, however far the predicted MLLW is."""
    published = {}
    with open(SOURCE / "examples" / "published-datums.csv", encoding="ascii") as table:
        for row in csv.DictReader(table):
            if row["file"] == "seattle.txt":
                published = row
    msl_m = float(published["MSL_m"])
    station = SOURCE / "examples" / "seattle.txt"
    table = work / "seattle-datums.csv"
    table.write_text(f"name,value\nunit,m\nMSL,{msl_m}\nMLLW,0\nMHW,{published['MHW_m']}\n")
    coops = work / "seattle-datums.json"
    coops.write_text(json.dumps({"units": "meters", "datums": [
        {"name": "MSL", "value": msl_m + 10}, {"name": "MLLW", "value": 10.0},
        {"name": "MHW", "value": float(published["MHW_m"]) + 10}]}))
    base = tide_rows(station, days="3")
    zero = tide_rows(station, "--datum", "STATION", days="3")
    z0 = float(base[0]["height"]) - float(zero[0]["height"])  # the zero above the predicted MLLW
    for source in (table, coops):
        rows = tide_rows(station, "--published-datums", str(source), days="3")
        for row, predicted in zip(rows, base):
            check(row["datum"] == "published MLLW", f"{row}")
            expected = float(predicted["height"]) - (z0 - msl_m / 0.3048)
            check(abs(float(row["height"]) - expected) <= 0.0021, f"{row['height']} against {expected}")
        done = run("tides", str(station), "--from", FROM, "--published-datums", str(source))
        heading = done.stdout.decode().splitlines()[1]
        check("above published MLLW (" in heading and "the predicted MLLW)" in heading, heading)
    done = run("tides", str(station), "--from", FROM, "--published-datums", str(table), "--datum", "LAT")
    check(done.returncode == 1 and b"no LAT" in done.stderr, f"{done.stderr!r}")


BAD_SPANS = [
    (["--from", "2026-13-01"], "not a date"),
    (["--from", "12/01/2026"], "not a date"),
    (["--from", "2026-02-30"], "not a date"),
    (["--from", ""], "not a date"),
    (["--from", "1899-12-31"], "1900-01-01 to 2100-12-31"),
    (["--from", "2101-01-01"], "1900-01-01 to 2100-12-31"),
    (["--from", "2100-12-15", "--days", "30"], "after 2100-12-31"),
    (["--from", FROM, "--days", "0"], "1 to 400"),
    (["--from", FROM, "--days", "401"], "1 to 400"),
    (["--from", FROM, "--days", "-5"], "1 to 400"),
    (["--from", FROM, "--days", "many"], "days"),
    (["--from", FROM, "--format", "xml"], "format"),
    (["--from", FROM, "--to", "2026-11-30"], "before the first day"),
    (["--from", FROM, "--to", "2026-12-05", "--days", "3"], "give one"),
    (["--from", FROM, "--to", "2028-02-01"], "more than 400 days"),
    (["--time-zone", "Mars/Olympus"], "zone of the system's database"),
    (["--datum", "NAVD88"], "is not one of MLLW"),
    (["--step", "0"], "step"),
    (["--step", "61"], "step"),
]


def case_bad_spans_write_nothing(work: pathlib.Path) -> None:
    station = SOURCE / "examples" / "seattle.txt"
    for arguments, says in BAD_SPANS:
        for command in ("plot", "tides"):
            if command == "plot" and ("--format" in arguments or "--step" in arguments):
                continue
            out = work / f"bad-{command}.svg"
            extra = ["-o", str(out)] if command == "plot" else []
            done = run(command, str(station), *arguments, *extra, cwd=str(work))
            what = f"{command} {' '.join(arguments)}"
            check(done.returncode == 2, f"{what}: status {done.returncode}")
            check(done.stdout == b"", f"{what}: wrote {done.stdout[:80]!r}")
            message = done.stderr.decode("ascii")
            check(message.count("\n") == 1 and message.startswith("estuvane"), f"{what}: {message!r}")
            check(says in message, f"{what}: {message!r} does not say {says!r}")
            check(not out.exists(), f"{what}: left {out.name}")
    check(sorted(p.name for p in work.iterdir() if p.name.startswith("bad")) == [],
          "nothing left behind")


def case_station_failures(work: pathlib.Path) -> None:
    missing = work / "missing.txt"
    out = work / "missing.svg"
    done = run("plot", str(missing), "--from", FROM, "-o", str(out))
    check(done.returncode == 1, f"missing file: status {done.returncode}")
    check(b"missing.txt" in done.stderr and done.stderr.count(b"\n") == 1, f"{done.stderr!r}")
    check(not out.exists(), "no picture of a missing station")
    unwritable = work / "no-such-directory" / "plot.svg"
    done = run("plot", str(SOURCE / "examples" / "seattle.txt"), "--from", FROM, "-o", str(unwritable))
    check(done.returncode == 2 and done.stderr == f"estuvane: plot: {unwritable}: No such file or directory\n".encode(),
          f"unwritable output: status {done.returncode} {done.stderr!r}")
    check(not unwritable.parent.exists(), "no directory made")
    # A zone a day or more from UTC, and a station with nothing to predict: status 1.
    seattle = (SOURCE / "examples" / "seattle.txt").read_text()
    far = work / "far-zone.txt"
    far.write_text(seattle.replace("FEET                 8.00", "FEET                 99.0"))
    flat = work / "flat.txt"
    flat.write_text("\n".join(seattle.splitlines()[:5]) + "\n")
    for station, says in ((far, "time zone 99 hours"), (flat, "error 91")):
        for command in ("plot", "tides"):
            done = run(command, str(station), "--from", FROM)
            check(done.returncode == 1 and done.stdout == b"",
                  f"{command} {station.name}: status {done.returncode}")
            # One line for the failure; the check's warnings on the station, if any, are
            # lines of their own that name the file's line and column.
            said = done.stderr.decode().splitlines()
            failures = [line for line in said if not line.startswith(f"estuvane: {station}:")]
            check(says in done.stderr.decode() and len(failures) == 1,
                  f"{command} {station.name}: {done.stderr!r}")
    # Standard input as the station file, and the picture on standard output.
    text = (SOURCE / "examples" / "honolulu.txt").read_bytes()
    done = run("plot", "-", "--from", FROM, stdin=text)
    check(done.returncode == 0 and done.stdout.startswith(b"<?xml"), f"plot -: {done.stderr!r}")
    ElementTree.fromstring(done.stdout)


def main() -> int:
    global BINARY, SOURCE
    arguments = start_script(__doc__)
    if arguments is None:
        return 2
    BINARY, SOURCE = arguments
    if shutil.which("rsvg-convert") is None:
        print("rsvg-convert is not installed (Debian package librsvg2-bin)")
        return 1
    suite = Suite("tide_test")
    with scratch_directory("estuvane-tides-") as work:
        suite.run_cases(globals(), work)
    return suite.finish()


if __name__ == "__main__":
    sys.exit(main())
