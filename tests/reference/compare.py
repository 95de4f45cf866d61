#!/usr/bin/python3
"""Compares the program's printed report, byte for byte, with the reference model.

Stations: every sample file of examples/, a set of extreme stations written by hand
(no M2, huge epochs and amplitudes, odd line ends, over-long lines, rounding ties in
the time zone, ...) and COUNT random but plausible stations from a seeded generator,
with a quarter as many magnified ones and a quarter as many near the date line.

The built program is run a few times only, each run reducing a whole batch of
stations one after the other (so that each station also shows it inherits nothing
from the one before): its answers are "file name, Y, key, key" per station and a
final empty name; a stand-in `lp` first on PATH keeps each print job in its own
file. Job i of a run must equal the model's bytes for station i of that batch, and the
error numbers of station i must equal the model's failed steps: all of them as the
lines the program writes on standard error, and those on its screens too where no
page scrolled.

Usage: compare.py --binary PATH [--count N] [--seed S] [--batches B]
Exit status 0 when every station agrees, 1 otherwise; the last line printed is
"reference: N passed, M failed".
"""

import argparse
import concurrent.futures
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, HERE)
import model  # noqa: E402

SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
FAKE_LP_DIR = os.path.join(SOURCE_DIR, "tests", "fake-lp")  # the one lp of the tests
NAMES = [n.decode() for n in model.CONSTITUENT_NAMES]


# ---------------------------------------------------------------------------
# Station files.

def header1(name, deg, minutes, hemisphere, quoted=True):
    """First header item: station name, then the longitude in columns 52-61."""
    text = "%s%3s %4s %s" % (name[:51].ljust(51), deg, minutes, hemisphere)
    return '"%s"' % text if quoted else text


def station_file(h1, constituents, units="FEET", tz="5.00", h3=None, line_end="\r\n",
                 lat="LAT 40.7000 N", line5="NAME     AMPLITUDE  EPOCH", tail="",
                 units_line=None):
    """A station file; constituents are (name, amplitude text, epoch text)."""
    if h3 is None:
        h3 = "AMPLITUDES IN %s - EPOCHS FOR STANDARD TIME MERIDIAN" % units
    if units_line is None:
        units_line = units.ljust(19) + tz.rjust(6)
    lines = [h1, lat, h3, units_line, line5]
    lines += ["%-9s%7s %6s" % c for c in constituents]
    return (line_end.join(lines) + line_end + tail).encode("latin-1")


def plausible_station(rng, index, magnify=0, date_line=False):
    """A random station; magnify > 0 scales every amplitude by 10**magnify, so that
    the heights are printed with up to eight significant digits. date_line: a station
    within 40 degrees of the 180th meridian, in any zone from UTC-12 to UTC+14, so that
    its longitude is often more than half a turn from its zone's meridian."""
    realistic = rng.random() < 0.5
    name = "RANDOM STATION %05d, %s" % (index, rng.choice(["HARBOR", "BAY", "INLET", "PIER"]))
    quoted = rng.random() < 0.8
    if not quoted:
        name = name.replace(",", "")
    deg = rng.randint(140, 180) if date_line else rng.randint(0, 180)
    minutes = "%4.1f" % (rng.randint(0, 599) / 10)
    hemisphere = rng.choice("WWWWEEe ")
    units = rng.choice(["FEET", "FEET", "METRIC"])
    if date_line:
        tz = rng.choice([-14, -13, -13, -12, -12, -11, -10, 10, 11, 12, 12, 0, 5, -9]) + \
            rng.choice([0, 0, 0, 0.75, 0.25, -0.5])
    else:
        tz = rng.randint(-12, 12) + rng.choice([0, 0, 0, 0.5, 0.25, -0.5])
    chosen = [n for n in NAMES if rng.random() < 0.75]
    if "M2" not in chosen and rng.random() < 0.9:
        chosen.insert(0, "M2")
    if rng.random() < 0.2:
        rng.shuffle(chosen)
    m2 = rng.uniform(0.05, 10)
    constituents = []
    for n in chosen:
        if realistic and n != "M2":
            scale = {"S2": 0.4, "N2": 0.25, "K1": 1.5, "O1": 1.2, "M4": 0.08, "M6": 0.04,
                     "MU2": 0.05, "M8": 0.02, "S4": 0.02, "S6": 0.01, "MS4": 0.04,
                     "2SM2": 0.03}.get(n, 0.1)
            h = min(9.999, rng.uniform(0, scale * m2 * 2))
        elif n == "M2":
            h = m2 if realistic else rng.uniform(0, 10)
        else:
            h = rng.uniform(0, 10)
        h *= 10 ** magnify
        text = "%.*f" % (max(1, 3 - max(0, magnify - 2)), h)
        constituents.append((n, text, "%.1f" % rng.uniform(0, 360)))
    line_end = rng.choice(["\r\n"] * 8 + ["\n", "\r"])
    return station_file(header1(name, deg, minutes, hemisphere, quoted), constituents,
                        units=units, tz="%.2f" % tz, line_end=line_end)


def extreme_stations():
    """(label, bytes) of the stations that probe the edges of every reduction."""
    out = []
    def add(label, constituents, **kw):
        h1 = kw.pop("h1", header1("EXTREME " + label.upper(), 75, "30.0", "W"))
        out.append((label, station_file(h1, constituents, **kw)))

    base = [("M2", "1.000", "100.0"), ("S2", "0.300", "130.0")]
    full = [("M2", "3.215", "210.4"), ("S2", "0.712", "245.0"), ("N2", "0.655", "190.2"),
            ("K1", "0.512", "100.8"), ("M4", "0.180", "35.0"), ("O1", "0.330", "97.3"),
            ("M6", "0.060", "211.0"), ("S4", "0.020", "60.0"), ("S6", "0.010", "30.0"),
            ("MU2", "0.110", "180.0"), ("2SM2", "0.040", "20.0"), ("M8", "0.010", "100.0"),
            ("MS4", "0.050", "300.0")]

    def with_(changes, rows=full):
        rows = list(rows)
        for name, h, k in changes:
            rows = [r for r in rows if r[0] != name] + ([(name, h, k)] if h is not None else [])
        return rows

    add("worked example", base)
    add("worked example east", base, h1=header1("WORKED EAST", 75, "30.0", "E"), tz="-5.00")
    add("longitude zero", base, h1=header1("GREENWICH", 0, "0.0", "W"), tz="0.00")
    add("across the date line", full, h1=header1("NUKU'ALOFA", 175, "10.0", "W"), tz="-13.00")
    add("across the date line east", full, h1=header1("SUVA EAST", 179, "50.0", "E"), tz="12.00")
    add("no m2", with_([("M2", None, None)]))
    add("m2 zero", with_([("M2", "0.000", "100.0")]))
    add("m2 zero lunar zero", [("M2", "0.000", "0.0"), ("S2", "0.500", "10.0"),
                               ("K1", "0.300", "20.0")])
    add("all zero", [(n, "0.000", "0.0") for n in NAMES])
    add("no constituents", [])
    add("only k1", [("K1", "0.500", "10.0")])
    add("k1 zero o1 present", with_([("K1", "0.000", "10.0"), ("O1", "0.500", "30.0")]))
    add("o1 equal k1", with_([("K1", "0.400", "10.0"), ("O1", "0.400", "30.0")]))
    add("type ratio two", [("M2", "1.000", "100.0"), ("K1", "1.500", "10.0"),
                           ("O1", "0.500", "20.0")])
    add("type ratio four", [("M2", "1.000", "100.0"), ("K1", "2.500", "10.0"),
                            ("O1", "1.500", "20.0")])
    add("type ratio huge", [("M2", "0.001", "100.0"), ("K1", "9.999", "10.0"),
                            ("O1", "9.999", "20.0")])
    add("overtide as large as m2", [("M2", "1.000", "100.0"), ("M4", "1.000", "245.0"),
                                    ("M6", "1.000", "45.0")])
    add("overtides larger than m2", [("M2", "0.100", "10.0"), ("M4", "9.000", "245.0"),
                                     ("M6", "7.000", "45.0"), ("M8", "5.0", "1.0")])
    add("negative amplitudes", with_([("M2", "-1.500", "50.0"), ("O1", "-0.300", "1.0"),
                                      ("S2", "-0.2", "7.0")]))
    add("negative o1 huge", with_([("O1", "-1E+300", "1.0"), ("K1", "1.0", "2.0")]))
    # epochs far outside one turn, and the fields' largest magnitudes
    for e in ["1E+300", "-1E+300", "1E+20", "-1E+20", "9E+307", "1E+16", "-99999", "999999",
              "720", "-720", "1440.5", "-0.001", "1E-300", "-1E+17", "1E15", "-1E15",
              "5E15", "9E15", "-3E16", "1.1E16"]:
        add("m2 epoch " + e, with_([("M2", "3.215", e)]))
        add("m4 epoch " + e, with_([("M4", "0.180", e)]))
    add("s2 m2 epochs huge", with_([("M2", "3.215", "1E+300"), ("S2", "0.712", "-1E300")]))
    add("all epochs huge", [(n, "1.000", "1E+300") for n in NAMES])
    add("diurnal angle 720", with_([("M2", "3.215", "720.0"), ("K1", "0.5", "0.0"),
                                    ("O1", "0.3", "0.0")]))
    add("diurnal angle -720", with_([("M2", "3.215", "0.0"), ("K1", "0.5", "360.0"),
                                     ("O1", "0.3", "360.0")]))
    add("diurnal angle overflow", with_([("M2", "3.215", "9E+307"), ("K1", "0.5", "-9E307"),
                                         ("O1", "0.3", "-9E307")]))
    # amplitudes at the ends of the 64-bit range
    for a in ["1E+300", "1.7E308", "9E+307", "1E+150", "1E-300", "1E-310", "4.9E-324",
              "1E+100", "600.000", "99.999", "60.0", "1E+10"]:
        add("m2 amplitude " + a, with_([("M2", a, "210.4")]))
    for name in ["S2", "N2", "K1", "O1", "M4", "M6", "MU2", "M8", "S4", "S6", "2SM2", "MS4"]:
        add(name.lower() + " amplitude 1E+300", with_([(name, "1E+300", "33.0")]))
        add(name.lower() + " amplitude 1.7E308", with_([(name, "1.7E308", "33.0")]))
    add("m2 s2 amplitudes max", with_([("M2", "1.7E308", "10.0"), ("S2", "1.7E308", "80.0")]))
    add("m2 tiny s2 normal", with_([("M2", "1E-300", "10.0")]))
    add("all amplitudes huge", [(n, "1E+300", "%d.0" % (i * 17 % 360))
                                for i, n in enumerate(NAMES)])
    add("all amplitudes max", [(n, "1.7E308", "%d.0" % (i * 29 % 360))
                               for i, n in enumerate(NAMES)])
    # the time zone: ties of the two roundings, and values that do not fit
    for tz in ["2.675", "1.005", "0.125", "-0.005", "-0.004", "0.005", "99.995", "99.994",
               "-99.995", "999.99", "-999.9", "12.345", "1E+300", "-1E300", "1E+10", "-0",
               "+5", "5.", ".5", "1 2.5", "- 5", "INF", "NAN", "0X10", "1D2", "1E", "-1E-400"]:
        add("time zone " + tz, full, tz=tz)
    add("time zone overflow", full, tz="1E+999")
    add("time zone too short", full, units_line="FEET     5.00")
    # longitude fields
    for deg, mins, hem in [(999, "9999", "E"), (999, "9999", "W"), (0, "0.0", "E"),
                           (180, "59.9", "e"), ("1E9", "1E99", "W"), ("-75", "-30", "E"),
                           ("ABC", "XYZ", "E"), (" 75", " 3 0", "E")]:
        add("longitude %s %s %s" % (deg, mins, hem), full, h1=header1(
            "LONGITUDE TEST", deg, mins, hem))
    add("short header", full, h1='"SHORT HEADER"')
    add("header just reaches hemisphere", full, h1='"%sE"' % ("X" * 51 + " 10 20.0 "))
    add("unquoted header with comma", full, h1="SHIFTED, ONE LINE" + " " * 34 + " 75 30.0 W")
    add("quoted header with comma", full, h1='"NOT SHIFTED, QUOTED"')
    add("empty header", full, h1="")
    add("header trailing blanks", full, h1="TRAILING BLANKS      ")
    add("header tabs first", full, h1="\t\t  TABS FIRST")
    add("header latin-1", full, h1='"B\xc6RUM \xd8RESUND \xe9t\xe9"')
    add("header after quote text", full, h1='"QUOTED" REST OF LINE')
    add("header three empty", full, h3="")
    add("header with nul and control bytes", full, h1='"NUL\x00 BEL\x07 FF\x0c DEL\x7f"')
    add("quoted header over two lines", full, h1='"FIRST LINE\r\nSECOND LINE"')
    add("quoted header with lone lf", full, h1='"FIRST LINE\nSECOND LINE"')
    add("header three quoted comma", full, h3='"AMPLITUDES, EPOCHS"')
    # units line
    for units in ["METRIC", "METRICAL", "metric", "FEET", " METRIC", "KNOTS", "METRIC\t"]:
        add("units " + units, full, units=units)
    add("units no blank", full, units_line="METRIC")
    add("units long word", full, units_line="METRICMETRICMETRICMETRIC 5.0")
    add("units empty", full, units_line="")
    # constituent lines
    add("lower case name", with_([("m2", "9.000", "10.0")]))
    add("duplicate m2 later wins", full + [("M2", "2.000", "45.0")])
    add("name with tab", full, tail="M4\t       9.000  10.0\r\n")
    add("leading blank", full, tail=" M2       9.000  10.0\r\n")
    add("empty constituent line", full, tail="\r\n\r\nM6\r\n")
    add("amplitude overflow stores zero", full, tail="M4        1E+999  10.0\r\n")
    add("epoch overflow stores zero", full, tail="M6         0.100 1E+999\r\n")
    add("odd fields", full, tail="MU2       1 2.5   3 4\r\nS4        INF    NAN\r\n"
                                  "S6        0X10   0X10\r\n2SM2      1D-1   1E\r\n"
                                  "MS4        +.5   -.5E1\r\nM8        1.2.3  --5\r\n")
    add("high bytes in names", full, tail="M2\xa0      9.000  10.0\r\n\xffM4      1.0  1.0\r\n")
    add("short lines", full, tail="M4        0.5\r\nM6\t\r\nMU2 \r\n")
    # line ends and the end-of-file mark
    add("lone lf", full, line_end="\n")
    add("lone cr", full, line_end="\r")
    add("lf cr", full, line_end="\n\r")
    add("no final line end", full, tail="M8        0.010  1.0")
    add("eof mark", full, tail="\x1aM2        9.000  10.0\r\n")
    add("eof mark mid line", full, tail="M4        0.5\x1a00  10.0\r\n")
    add("blank lines in header", full, lat="")
    out.append(("empty file", b""))
    out.append(("only eof mark", b"\x1a"))
    out.append(("one line", b'"ONE LINE ONLY"\r\n'))
    out.append(("three lines", b'"THREE"\r\nTWO\r\nTHREE\r\n'))
    out.append(("four lines no blank", b'"FOUR"\r\nTWO\r\nTHREE\r\nFEET\r\n'))
    out.append(("unclosed quote", b'"NEVER CLOSED\r\nLAT\r\n'))
    # over-long lines: 32,767 bytes are read, 32,768 fail with error 15
    long_ok = "M8        0.500  10.0" + "X" * (32767 - 21)
    long_bad = "M6        0.900  10.0" + "X" * (32768 - 21)
    add("line of 32767 bytes", full, tail=long_ok + "\r\n")
    add("line of 32768 bytes", full, tail=long_bad + "\r\nM4        0.300  20.0\r\n")
    add("over-long header item", full, h1="Y" * 40000)
    # an item's trailing blanks do not count against the limit; a quoted item ends at
    # its closing quote, and reading goes on after the line that quote stands on
    add("header item of 32767 bytes, then blanks", full, h1="Y" * 32767 + " " * 5)
    add("header item of 32767 bytes, blanks, text", full, h1="Y" * 32767 + "  Z")
    add("quoted over-long header item holding a line end", full,
        h1='"' + "Y" * 32768 + '\r\nSTILL, QUOTED" X')
    add("quoted over-long item, the line after its quote read", full,
        h1='"' + "Y" * 20000 + "\r\n" + "Z" * 20000 + '"', lat="LAT 40.7000 N,SECOND")
    add("over-long units line", full, units="METRIC" + " " * 40000)
    return out


# ---------------------------------------------------------------------------
# Running the program.

def run_batch(binary, workdir, stations, timeout):
    """Runs the program once over the stations; returns (jobs, error numbers on the
    screen, error numbers on standard error, status, note)."""
    jobs_dir = os.path.join(workdir, "jobs")
    os.makedirs(jobs_dir)
    answers = []
    for i, data in enumerate(stations):
        path = os.path.join(workdir, "s%05d.txt" % i)
        with open(path, "wb") as f:
            f.write(data)
        answers.append("%s\nY\n\n\n" % path)
    answers.append("\n")
    env = dict(os.environ)
    env["PATH"] = FAKE_LP_DIR + os.pathsep + env.get("PATH", "")
    env["ESTUVANE_TEST_PRINTER_DIR"] = jobs_dir
    env.pop("ESTUVANE_TEST_LP_MODE", None)
    env.pop("TERM", None)
    note = ""
    status = None
    with open(os.path.join(workdir, "screen.txt"), "wb") as screen, \
            open(os.path.join(workdir, "errors.txt"), "wb") as error_lines:
        try:
            proc = subprocess.run([binary], input="".join(answers).encode(), stdout=screen,
                                  stderr=error_lines, env=env, timeout=timeout,
                                  cwd=workdir)
            status = proc.returncode
        except subprocess.TimeoutExpired:
            note = "the program did not finish within %d s" % timeout
    with open(os.path.join(workdir, "screen.txt"), "rb") as f:
        shown = screen_errors(f.read())
    with open(os.path.join(workdir, "errors.txt"), "rb") as f:
        logged, strays = logged_errors(f.read(), len(stations))
    if strays:
        note = (note + "; " if note else "") + "lines on standard error that name no " \
            "station's failure: %r" % strays[:3]
    # The fake lp numbers the jobs from 1, in the order they come.
    jobs = []
    while os.path.exists(os.path.join(jobs_dir, "job-%d" % (len(jobs) + 1))):
        with open(os.path.join(jobs_dir, "job-%d" % (len(jobs) + 1)), "rb") as f:
            jobs.append(f.read())
    return jobs, shown, logged, status, note


SEPARATOR = b"-" * 80
TITLE_START = b" " * 19 + b"ESTUVANE"
_TRAP_MESSAGE = re.compile(rb"ERR0R # ([0-9]+) ")


def screen_errors(screen):
    """Error numbers the trap showed for each station, from the screens the program
    prints when it reads from a pipe: the print question's screen (the reading of
    the file), then the screens of page one and page two. None for a station whose
    page scrolled (the title gone from row 1), where messages may be lost."""
    snapshots, rows = [], []
    for line in screen.split(b"\n"):
        if line == SEPARATOR:
            snapshots.append(rows)
            rows = []
        else:
            rows.append(line)
    snapshots.append(rows)

    def numbers(snap):
        text = b"".join(r.ljust(80) for r in snap)
        return [int(n) for n in _TRAP_MESSAGE.findall(text)]

    stations = []
    for n, snap in enumerate(snapshots):
        if not any(r.startswith(b"PRINT RESULTS (Y/N) ?") for r in snap):
            continue
        pages = [snap] + snapshots[n + 1:n + 3]
        if len(pages) < 3 or not all(p and p[0].startswith(TITLE_START) for p in pages):
            stations.append(None)
        else:
            stations.append(sum((numbers(p) for p in pages), []))
    return stations


# "estuvane: FILE: error N: meaning", one line per trapped failure, FILE being the name
# answered for the station (run_batch names the station files sNNNNN.txt).
_ERROR_LINE = re.compile(rb"estuvane: .*/s([0-9]{5})\.txt: error ([0-9]+): [^\n]*")
# The notice below page two of a station that `estuvane check` warns about: no failure.
_WARNINGS_LINE = re.compile(rb"estuvane: .*/s[0-9]{5}\.txt: THIS FILE HAS [0-9]+ WARNINGS? - "
                            rb"SEE estuvane check [^\n]*")


def logged_errors(lines, count):
    """Error numbers of each of the count stations from the program's standard error,
    in the order the trap took them, whether or not the screen still shows them;
    and the lines that name no failure of a station."""
    stations = [[] for _ in range(count)]
    strays = []
    for line in lines.splitlines():
        m = _ERROR_LINE.fullmatch(line)
        if m and int(m.group(1)) < count:
            stations[int(m.group(1))].append(int(m.group(2)))
        elif line and not _WARNINGS_LINE.fullmatch(line):
            strays.append(line)
    return stations, strays


def errors_agree(model_errors, shown, logged):
    """The program's error numbers for a station agree with the model's: all of them on
    standard error, and those on the screen too unless its page scrolled (shown None)."""
    return logged == model_errors and (shown is None or shown == model_errors)


def model_chunk(args):
    stations, date = args
    return [model.report(data, date) for data in stations]


def show_station(data, limit=60):
    lines = data.replace(b"\r\n", b"\n").split(b"\n")
    for line in lines[:limit]:
        print("    | " + (repr(line)[2:-1] if len(line) < 200 else
                          repr(line[:120])[2:-1] + "... (%d bytes)" % len(line)))
    if len(lines) > limit:
        print("    | ... (%d lines)" % len(lines))


def first_difference(want, got):
    w = want.split(b"\r\n")
    g = got.split(b"\r\n")
    for n in range(max(len(w), len(g))):
        a = w[n] if n < len(w) else None
        b = g[n] if n < len(g) else None
        if a != b:
            return n + 1, a, b
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--count", type=int, default=3000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--batches", type=int, default=0,
                    help="program runs side by side (default: one per processor, at most 8)")
    ap.add_argument("--show", type=int, default=5, help="mismatches shown in full")
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    ap.add_argument("--no-errors", dest="errors", action="store_false",
                    help="compare the printer bytes only, not the error numbers")
    opt = ap.parse_args()

    binary = os.path.abspath(opt.binary)
    if not os.access(binary, os.X_OK):
        print("PROBLEM: %s is not an executable program" % binary)
        print("reference: 0 passed, 0 failed")
        return 1
    labelled = []
    examples = os.path.join(SOURCE_DIR, "examples")
    for name in sorted(os.listdir(examples)) if os.path.isdir(examples) else []:
        if name.endswith(".txt"):
            with open(os.path.join(examples, name), "rb") as f:
                labelled.append(("examples/" + name, f.read()))
    labelled += [("extreme: " + label, data) for label, data in extreme_stations()]
    rng = random.Random(opt.seed)
    labelled += [("random %d (seed %d)" % (i, opt.seed), plausible_station(rng, i))
                 for i in range(opt.count)]
    magnified = random.Random(opt.seed * 7919 + 1)
    labelled += [("magnified %d (seed %d)" % (i, opt.seed),
                  plausible_station(magnified, i, magnified.randint(1, 4)))
                 for i in range(opt.count // 4)]
    across = random.Random(opt.seed * 104729 + 3)
    labelled += [("date line %d (seed %d)" % (i, opt.seed),
                  plausible_station(across, i, date_line=True))
                 for i in range(opt.count // 4)]
    stations = [d for _, d in labelled]

    cpus = os.cpu_count() or 2
    batches = opt.batches or max(1, min(8, cpus))
    size = (len(stations) + batches - 1) // batches
    spans = [(b, min(b + size, len(stations))) for b in range(0, len(stations), size)]

    workdir = tempfile.mkdtemp(prefix="estuvane-reference-")
    date_before = time.strftime("%Y/%m/%d")
    started = time.monotonic()
    results = [None] * len(stations)
    runs = {}
    # The model's workers come from a fork server, not forked from this process: a worker
    # forked while a thread holds the pipe to a running program would keep that pipe's
    # write end open, and the program would wait for the end of its input for ever.
    workers = multiprocessing.get_context("forkserver")
    with concurrent.futures.ThreadPoolExecutor(len(spans)) as threads, \
            concurrent.futures.ProcessPoolExecutor(max(1, min(8, cpus)),
                                                   mp_context=workers) as procs:
        for n, (a, b) in enumerate(spans):
            d = os.path.join(workdir, "run-%d" % n)
            os.makedirs(d)
            runs[(a, b)] = threads.submit(run_batch, binary, d, stations[a:b],
                                          max(120, (b - a) // 5))
        chunk = 100
        futures = {i: procs.submit(model_chunk, (stations[i:i + chunk], date_before))
                   for i in range(0, len(stations), chunk)}
        for i, fut in futures.items():
            for j, res in enumerate(fut.result()):
                results[i + j] = res
        program = {span: fut.result() for span, fut in runs.items()}
    date_after = time.strftime("%Y/%m/%d")

    passed = failed = shown = 0
    problems = []
    errors_compared = 0
    for (a, b), (jobs, shown_errors, logged_lists, status, note) in sorted(program.items()):
        # The program ends with 1 when any step of the run failed, else with 0.
        expected_status = 1 if any(results[i][1] for i in range(a, b)) else 0
        if note or status != expected_status:
            problems.append("run of stations %d-%d: %s" % (
                a, b - 1, note or "exit status %s, expected %s" % (status, expected_status)))
        if len(jobs) != b - a:
            problems.append("run of stations %d-%d: %d print jobs for %d stations" % (
                a, b - 1, len(jobs), b - a))
        for i in range(a, b):
            want, errors = results[i]
            got = jobs[i - a] if i - a < len(jobs) else b""
            if date_after != date_before and got.startswith(
                    model.title_line(date_after).encode()):
                want = want.replace(model.title_line(date_before).encode(),
                                    model.title_line(date_after).encode())
            trapped = shown_errors[i - a] if i - a < len(shown_errors) else None
            logged = logged_lists[i - a]
            if trapped is not None and opt.errors:
                errors_compared += 1
            numbers_agree = not opt.errors or errors_agree(errors, trapped, logged)
            if got == want and numbers_agree:
                passed += 1
                continue
            failed += 1
            if shown < opt.show:
                shown += 1
                label = labelled[i][0]
                print("MISMATCH: station %d, %s" % (i, label))
                print("  station file:")
                show_station(stations[i])
                print("  model's failed steps (error numbers): %s" % (errors or "none"))
                diff = first_difference(want, got)
                if not numbers_agree:
                    print("  error numbers on the program's standard error: %s" % (
                        logged or "none"))
                    print("  error numbers on its screen: %s" % (
                        "not all there, the page scrolled" if trapped is None
                        else trapped or "none"))
                if not got:
                    print("  the program printed no job for this station")
                elif diff:
                    n, w, g = diff
                    print("  first difference at printer line %d:" % n)
                    print("    model:   %r" % w)
                    print("    program: %r" % g)
    for p in problems:
        print("PROBLEM: " + p)
    if opt.keep:
        print("work directory kept: " + workdir)
    else:
        shutil.rmtree(workdir, ignore_errors=True)
    print("(%d stations in %.1f s, %d program runs; error numbers compared on all on "
          "standard error, and on the screen on %d)" % (
              len(stations), time.monotonic() - started, len(spans), errors_compared))
    print("reference: %d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and not problems else 1


if __name__ == "__main__":
    sys.exit(main())
