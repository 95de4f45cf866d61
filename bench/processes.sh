#!/usr/bin/env bash
# Times whole processes of the program, as a user or a script runs them:
#
#   1. one station without a terminal (answers on standard input, printing declined),
#      `reduce` of the same file and `--version`, against `cat` of the same station
#      file: the cost of a station next to the cost of merely starting a process that
#      reads the file (with EARLIER, the same three of an earlier build in the same run);
#   2. the same through a real pipe, against a pipe into `cat`;
#   3. 1,000 stations in one run;
#   3a. `estuvane check` of one station file and `estuvane import` of the same station
#      as CO-OPS JSON, against `cat` of the file;
#   4. the peak memory (maximum resident set size) of one station and of 1,000;
#   5. 10,000 station files through `estuvane reduce --format csv` in one run, on every
#      core and on one core (taskset), and its peak memory for 1, 1,000 and 10,000 files;
#   5a. `estuvane datums` of the eight sample stations;
#   6. start-up to the first prompt ("DATA FILE NAME = ") on a terminal, through a
#      pseudo-terminal of 80 x 25, from the start of the process to the prompt on the
#      screen.
#
#   bench/processes.sh [PROGRAM [EARLIER]]       default PROGRAM: build/estuvane
#
# EARLIER, another build (main before a change, say), is timed beside PROGRAM in the same
# hyperfine runs (the start-up and the 10,000 files on one core), so that the figures
# share the machine's load.
#
# Start-up is a matter of one core: pin the run to one (taskset -c 3 bench/processes.sh),
# so that the figures of the two builds are measured alike.
# Uses hyperfine and GNU time (Debian packages hyperfine and time, installed when
# missing) and python3 for the pseudo-terminal. Prints the figures and a line per
# target; exits 1 when a target is missed. ESTUVANE_BENCH_RUNS sets the number of runs
# of the short commands (default 200).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/estuvane}")
baseline=${2:+$(realpath "$2")}
runs=${ESTUVANE_BENCH_RUNS:-200}
earlier=
[ -z "${2:-}" ] || earlier=$(realpath "$2")
for executable in "$program" ${earlier:+"$earlier"}; do
  if [ ! -x "$executable" ]; then
    echo "processes.sh: $executable is not an executable; build first (cmake --build --preset default)" >&2
    exit 2
  fi
done

install_missing() {  # package command
  command -v "$2" >/dev/null && return 0
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "processes.sh: installing $1" >&2
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$1" >/dev/null
}
install_missing hyperfine hyperfine
[ -x /usr/bin/time ] || install_missing time /usr/bin/time
command -v python3 >/dev/null || install_missing python3 python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

station=$root/examples/thebattery.txt
# One station: the file name, N to the print question, one byte for each of the two
# pauses, then the end of input, which answers the next file-name prompt with the empty
# name that ends the program.
printf '%s\nN\n\n\n' "$station" > "$work/one-station"
# 1,000 stations: the same four answers a thousand times, then the end of input.
for _ in $(seq 1000); do printf '%s\nN\n\n\n' "$station"; done > "$work/thousand-stations"

# The program must end with status 0 and show page two for the inputs above, or the
# timings below measure something else.
"$program" < "$work/one-station" > "$work/one-output"
grep -q 'HIGH WATER FULL AND CHANGE' "$work/one-output" || {
  echo "processes.sh: one station did not reach page two; see $work/one-output" >&2
  exit 2
}
pages=$("$program" < "$work/thousand-stations" | grep -c 'HIGH WATER FULL AND CHANGE' || true)
if [ "$pages" -ne 1000 ]; then
  echo "processes.sh: 1,000 stations showed page two $pages times" >&2
  exit 2
fi

mean_ms() {  # hyperfine JSON file, command index
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]; print("%.3f %.3f" % (r["mean"]*1e3, r["stddev"]*1e3))' "$1" "$2"
}

echo "== one station, standard input from a file; reduce of its file; --version; against cat of the file"
startup_commands() {  # program
  printf '%s\n' "'$1' < '$work/one-station' > /dev/null" "'$1' reduce '$station' > /dev/null" \
    "'$1' --version > /dev/null"
}
mapfile -t commands < <(startup_commands "$program"; echo "cat '$station' > /dev/null"
  [ -z "$earlier" ] || startup_commands "$earlier")
hyperfine --style basic --warmup 20 --runs "$runs" --export-json "$work/one.json" "${commands[@]}"
read -r one_ms one_sd < <(mean_ms "$work/one.json" 0)
read -r reduce_one_ms reduce_one_sd < <(mean_ms "$work/one.json" 1)
read -r version_ms version_sd < <(mean_ms "$work/one.json" 2)
read -r cat_ms cat_sd < <(mean_ms "$work/one.json" 3)
if [ -n "$earlier" ]; then
  read -r earlier_one_ms earlier_one_sd < <(mean_ms "$work/one.json" 4)
  read -r earlier_reduce_ms earlier_reduce_sd < <(mean_ms "$work/one.json" 5)
  read -r earlier_version_ms earlier_version_sd < <(mean_ms "$work/one.json" 6)
fi

echo "== one station through a pipe, against a pipe into cat"
hyperfine --style basic --warmup 20 --runs "$runs" --export-json "$work/pipe.json" \
  "cat '$work/one-station' | '$program' > /dev/null" \
  "cat '$work/one-station' | cat > /dev/null"
read -r pipe_ms pipe_sd < <(mean_ms "$work/pipe.json" 0)
read -r catpipe_ms catpipe_sd < <(mean_ms "$work/pipe.json" 1)

echo "== 1,000 stations in one run"
hyperfine --style basic --warmup 2 --runs 10 --export-json "$work/thousand.json" \
  "'$program' < '$work/thousand-stations' > /dev/null"
read -r thousand_ms thousand_sd < <(mean_ms "$work/thousand.json" 0)

echo "== check of one station file, and import of one CO-OPS JSON, against cat"
# The sample station as CO-OPS publishes it (phase_local is the file's modified epoch).
python3 - "$station" > "$work/coops.json" <<'PY'
import json, sys
lines = open(sys.argv[1], "rb").read().decode().split("\r\n")[5:]
entries = [{"name": l.split(" ")[0], "amplitude": float(l[9:16]), "phase_GMT": 0.0,
            "phase_local": float(l[17:23])} for l in lines if l.strip()]
print(json.dumps({"units": "feet", "HarmonicConstituents": entries}))
PY
"$program" check "$station" > /dev/null
"$program" import --phase zone --longitude -74.015 --utc-offset -5 "$work/coops.json" > /dev/null 2>&1
hyperfine --style basic --warmup 20 --runs "$runs" --export-json "$work/commands.json" \
  "'$program' check '$station' > /dev/null" \
  "'$program' import --phase zone --longitude -74.015 --utc-offset -5 '$work/coops.json' > /dev/null 2>&1" \
  "cat '$station' > /dev/null"
read -r check_ms check_sd < <(mean_ms "$work/commands.json" 0)
read -r import_ms import_sd < <(mean_ms "$work/commands.json" 1)
read -r catcmd_ms catcmd_sd < <(mean_ms "$work/commands.json" 2)

echo "== peak memory (maximum resident set size)"
one_kib=$(/usr/bin/time -f %M "$program" < "$work/one-station" 2>&1 >/dev/null | tail -1)
thousand_kib=$(/usr/bin/time -f %M "$program" < "$work/thousand-stations" 2>&1 >/dev/null | tail -1)
cat_kib=$(/usr/bin/time -f %M cat "$station" 2>&1 >/dev/null | tail -1)
echo "one station: $one_kib KiB; 1,000 stations: $thousand_kib KiB; cat: $cat_kib KiB"

echo "== 10,000 station files through reduce --format csv"
# Names relative to the directory, so that the command line stays short; every file a
# station of its own, written before the timings.
mkdir "$work/many"
for n in $(seq -w 10000); do cp "$station" "$work/many/s$n.txt"; done
rows=$(cd "$work/many" && "$program" reduce --format csv s*.txt 2>/dev/null | wc -l)
if [ "$rows" -ne 10001 ]; then
  echo "processes.sh: reduce of 10,000 files gave $rows lines, not a header and 10,000 rows" >&2
  exit 2
fi
hyperfine --style basic --warmup 2 --runs 20 --export-json "$work/reduce.json" \
  "cd '$work/many' && '$program' reduce --format csv s*.txt > /dev/null 2>&1"
read -r reduce_ms reduce_sd < <(mean_ms "$work/reduce.json" 0)
echo "== 10,000 station files through reduce --format csv on one core"
# The first core this script may run on; every file read once, on that core alone.
core=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')
one_core=("cd '$work/many' && taskset -c $core '$program' reduce --format csv s*.txt > /dev/null 2>&1")
if [ -n "$baseline" ]; then
  one_core+=("cd '$work/many' && taskset -c $core '$baseline' reduce --format csv s*.txt > /dev/null 2>&1")
fi
hyperfine --style basic --warmup 2 --runs 20 --export-json "$work/reduce-one-core.json" "${one_core[@]}"
read -r reduce_core_ms reduce_core_sd < <(mean_ms "$work/reduce-one-core.json" 0)
if [ -n "$baseline" ]; then
  read -r baseline_core_ms baseline_core_sd < <(mean_ms "$work/reduce-one-core.json" 1)
fi
reduce_one_kib=$(cd "$work/many" && /usr/bin/time -f %M "$program" reduce s00001.txt 2>&1 >/dev/null | tail -1)
reduce_thousand_kib=$(cd "$work/many" && /usr/bin/time -f %M "$program" reduce s00???.txt s01000.txt 2>&1 >/dev/null | tail -1)
reduce_many_kib=$(cd "$work/many" && /usr/bin/time -f %M "$program" reduce s*.txt 2>&1 >/dev/null | tail -1)
echo "10,000 files: $reduce_ms ms (± $reduce_sd), on one core $reduce_core_ms ms (± $reduce_core_sd)"
echo "peak memory: one file $reduce_one_kib KiB, 1,000 files $reduce_thousand_kib KiB, 10,000 files $reduce_many_kib KiB"

echo "== start-up to the first prompt on a terminal (pseudo-terminal, 80 x 25)"
startup=$(python3 - "$program" 50 <<'PY'
# Starts the program on a fresh pseudo-terminal, reads what it draws until the prompt
# "DATA FILE NAME =" stands on the screen, and takes the time from just before the
# fork to that moment; then answers with an empty name, which ends the program.
# Escape sequences and blanks are dropped before matching, since the terminal library
# may move the cursor over a blank instead of writing it.
import fcntl, os, pty, re, select, statistics, struct, sys, termios, time

program, runs = sys.argv[1], int(sys.argv[2])
escape = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|\][^\x07]*\x07|[()][0-9A-Za-z]|.)")
target = b"DATAFILENAME="

def once():
    env = dict(os.environ, TERM="xterm-256color", LINES="25", COLUMNS="80")
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(program, [program], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    elapsed = None
    deadline = start + 5
    while time.perf_counter() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
        if target in escape.sub(b"", seen).replace(b" ", b""):
            elapsed = time.perf_counter() - start
            break
    os.write(fd, b"\r")
    # Drain until the program has ended, so that it restores the terminal and exits.
    end = time.perf_counter() + 5
    while time.perf_counter() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                os.read(fd, 65536)
            except OSError:
                pass
    else:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    os.close(fd)
    if elapsed is None:
        sys.exit("no prompt seen; the terminal showed: %r" % seen[-400:])
    return elapsed * 1e3

times = sorted(once() for _ in range(runs))
print("%.2f %.2f %.2f" % (statistics.median(times), times[int(len(times) * 0.9) - 1], times[-1]))
PY
)
read -r startup_median startup_p90 startup_max <<< "$startup"
echo "median $startup_median ms, 90th percentile $startup_p90 ms, slowest $startup_max ms (50 starts)"

echo "== a month's tide table and plot of one station (the 19-year datums included)"
seattle=$root/examples/seattle.txt
hyperfine --style basic --warmup 5 --runs 50 --export-json "$work/tides.json" \
  "'$program' tides '$seattle' --from 2026-12-01 --format csv > /dev/null" \
  "'$program' plot '$seattle' --from 2026-12-01 -o '$work/seattle.svg'"
read -r tides_ms tides_sd < <(mean_ms "$work/tides.json" 0)
read -r plot_ms plot_sd < <(mean_ms "$work/tides.json" 1)

echo "== estuvane datums of the eight sample stations (a 19-year prediction each)"
hyperfine --style basic --warmup 3 --runs 30 --export-json "$work/datums.json" \
  "'$program' datums $root/examples/*.txt > /dev/null"
read -r datums_ms datums_sd < <(mean_ms "$work/datums.json" 0)

echo
echo "== summary ($(nproc) cores, $(uname -m))"
failed=0
verdict() {  # description, measured, limit, unit
  if python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < float(sys.argv[2]) else 1)' "$2" "$3"; then
    printf '  ok    %-52s %10s %-4s (limit %s)\n' "$1" "$2" "$4" "$3"
  else
    printf '  MISS  %-52s %10s %-4s (limit %s)\n' "$1" "$2" "$4" "$3"
    failed=1
  fi
}
quotient() { python3 -c 'import sys; print("%.2f" % (float(sys.argv[1]) / float(sys.argv[2])))' "$1" "$2"; }
ratio=$(quotient "$one_ms" "$cat_ms")
reduce_ratio=$(quotient "$reduce_one_ms" "$cat_ms")
pipe_ratio=$(quotient "$pipe_ms" "$catpipe_ms")
echo "  one station $one_ms ms (± $one_sd), reduce of its file $reduce_one_ms ms (± $reduce_one_sd), --version $version_ms ms (± $version_sd), cat $cat_ms ms (± $cat_sd)"
if [ -n "$earlier" ]; then
  echo "  earlier build: one station $earlier_one_ms ms (± $earlier_one_sd, $(quotient "$earlier_one_ms" "$cat_ms") x cat), reduce $earlier_reduce_ms ms (± $earlier_reduce_sd, $(quotient "$earlier_reduce_ms" "$cat_ms") x cat), --version $earlier_version_ms ms (± $earlier_version_sd)"
fi
echo "  through a pipe $pipe_ms ms (± $pipe_sd), pipe into cat $catpipe_ms ms (± $catpipe_sd)"
verdict "one station / cat of the station file" "$ratio" 1.3 "x"
verdict "reduce of one station file / cat of the file" "$reduce_ratio" 1.5 "x"
if [ -n "$earlier" ]; then
  # Not slower than the earlier build: within its time and one standard deviation.
  verdict "--version / the earlier build's" "$(quotient "$version_ms" "$earlier_version_ms")" \
    "$(python3 -c 'import sys; print("%.2f" % (1 + float(sys.argv[1]) / float(sys.argv[2])))' "$earlier_version_sd" "$earlier_version_ms")" "x"
fi
verdict "one station through a pipe / pipe into cat" "$pipe_ratio" 3 "x"
verdict "1,000 stations in one run" "$thousand_ms" 1000 "ms"
echo "  check of one station $check_ms ms (± $check_sd), import of one CO-OPS JSON $import_ms ms (± $import_sd), cat $catcmd_ms ms (± $catcmd_sd)"
verdict "check of one station file, as a process" "$check_ms" 20 "ms"
verdict "import of one CO-OPS JSON, as a process" "$import_ms" 20 "ms"
verdict "peak memory, one station" "$one_kib" 8192 "KiB"
verdict "peak memory, 1,000 stations" "$thousand_kib" 8192 "KiB"
verdict "reduce --format csv of 10,000 station files" "$reduce_ms" 1000 "ms"
verdict "reduce --format csv of 10,000 station files, one core" "$reduce_core_ms" 400 "ms"
if [ -n "$baseline" ]; then
  echo "  the same with $baseline: $baseline_core_ms ms (± $baseline_core_sd)"
fi
verdict "peak memory, reduce of 10,000 station files" "$reduce_many_kib" 16384 "KiB"
verdict "start-up to the first prompt on a terminal (median)" "$startup_median" 20 "ms"
verdict "start-up to the first prompt on a terminal (slowest)" "$startup_max" 20 "ms"
echo "  tides, a month as csv: $tides_ms ms (± $tides_sd); plot, a month as SVG: $plot_ms ms (± $plot_sd)"
echo "  datums of the eight sample stations: $datums_ms ms (± $datums_sd)"
echo "  per station in a long run: $thousand_ms µs (the 1,000-station time in ms); memory of cat: $cat_kib KiB"
exit $failed
