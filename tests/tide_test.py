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


def tide_rows(station: pathlib.Path, *extra: str) -> list[dict[str, str]]:
    done = run("tides", str(station), "--from", FROM, "--format", "csv", *extra)
    check(done.returncode == 0, f"tides {station.name}: status {done.returncode} {done.stderr!r}")
    return list(csv.DictReader(io.StringIO(done.stdout.decode("ascii"))))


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
    done = run("plot", str(station), "--from", FROM, "-o", str(svg_path))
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
        rows = tide_rows(station)
        markers = titles(root, "path", "high", "low")
        markers.sort(key=lambda m: marker_point(m[0])[0])
        check(len(markers) == len(rows), f"{station.name}: {len(markers)} markers, {len(rows)} tides")
        offset, slope = fitted_height_axis(root)
        for (element, title), row in zip(markers, rows):
            match = MARKER_TITLE.match(title)
            check(match is not None, f"{station.name}: marker title {title!r}")
            rank, kind, date, time, height, unit = match.groups()
            check((kind, f"{date}T{time}", height, unit, rank.strip()) ==
                  (row["type"], row["time_local"], row["height"], row["unit"], row["rank"]),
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


def case_formats_agree(work: pathlib.Path) -> None:
    station = SOURCE / "examples" / "seattle.txt"
    rows = tide_rows(station)
    check(len(rows) > 100, f"{len(rows)} tides in a month at Seattle")
    done = run("tides", str(station), "--from", FROM, "--format", "json")
    check(done.returncode == 0, f"json: {done.stderr!r}")
    objects = json.loads(done.stdout)
    check(len(objects) == len(rows), "as many JSON objects as CSV rows")
    for row, item in zip(rows, objects):
        check(list(item.keys()) == list(row.keys()), f"keys {list(item.keys())}")
        check(item["time_utc"] == row["time_utc"] and item["time_utc"].endswith("Z"), f"{item}")
        check(abs(item["height"] - float(row["height"])) < 1e-9, f"{item}")
        check((item["rank"] or "") == row["rank"], f"{item}")
    done = run("tides", str(station), "--from", FROM)
    check(done.returncode == 0, f"text: {done.stderr!r}")
    text = done.stdout.decode("ascii").splitlines()
    body = [line for line in text if re.match(r"^\d{4}-\d\d-\d\d  \d\d:\d\d ", line)]
    check(len(body) == len(rows), f"{len(body)} text lines, {len(rows)} tides")
    for line, row in zip(body, rows):
        check(line.startswith(row["time_local"].replace("T", "  ")), f"{line!r} against {row}")
        check(row["height"] in line, f"{line!r} against {row}")
    for row in rows:
        local, utc = row["time_local"], row["time_utc"]
        check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d", local) is not None, local)
        check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\dZ", utc) is not None, utc)
        check(row["type"] in ("high", "low") and row["rank"] in ("", "higher", "lower"), f"{row}")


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
]


def case_bad_spans_write_nothing(work: pathlib.Path) -> None:
    station = SOURCE / "examples" / "seattle.txt"
    for arguments, says in BAD_SPANS:
        for command in ("plot", "tides"):
            if command == "plot" and "--format" in arguments:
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
