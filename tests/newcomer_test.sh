#!/usr/bin/env bash
# What a newcomer meets first: the licence, a build that needs no test tools and that a
# new compiler warning does not break, the manual page's example working from an
# installed copy with the examples and the licence beside it, --help naming the manual
# page, and a manual page that mandoc and groff read without a word, with no raw control
# byte and no word hyphenated by the formatter.
#
# Usage: newcomer_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
work=$(mktemp -d /tmp/estuvane-newcomer.XXXXXX)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# check NAME COMMAND...: one case; its output is shown only when it fails.
check() {
  local name=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    sed 's/^/  /' "$work/out" | tail -20
  fi
}

licence() {
  head -1 "$source_dir/LICENSE" | grep -qx 'MIT License'
  grep -q 'LICENSE' "$source_dir/README.md"
}

# A build configured as the README's first command does, on a machine with only what
# that command installs: no GoogleTest and no Google Benchmark, and warnings that are
# not errors. It builds the program alone: the tests only when asked for, and the
# default preset asks for neither them nor the benchmarks.
users_build() {
  cmake -S "$source_dir" -B "$work/fresh" -DESTUVANE_BENCHMARKS=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
  grep -qx 'ESTUVANE_WERROR:BOOL=OFF' "$work/fresh/CMakeCache.txt"
  grep -qx 'ESTUVANE_TESTS:BOOL=OFF' "$work/fresh/CMakeCache.txt"
  python3 - "$source_dir/CMakePresets.json" <<'PY'
import json, sys
presets = {p["name"]: p for p in json.load(open(sys.argv[1]))["configurePresets"]}
asked = presets["default"].get("cacheVariables", {})
sys.exit(0 if all(asked.get(name, "OFF") == "OFF" for name in ("ESTUVANE_TESTS", "ESTUVANE_BENCHMARKS")) else 1)
PY
  ! grep -rq -- '-Werror' "$work/fresh/CMakeFiles/estuvane.dir/flags.make"
}

# The example of the installed manual page, run as it stands, from another directory.
installed_example() {
  cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
  local page="$work/prefix/share/man/man1/estuvane.1" input
  input=$(sed -n "s/^\.B \"printf '\(.*\)' | estuvane\"\$/\1/p" "$page" | sed 's/\\e/\\/g')
  [[ -n "$input" ]] || { echo "no example in the installed manual page"; return 1; }
  grep -q "$work/prefix/share/doc/estuvane/examples/thebattery.txt" \
    "$work/prefix/share/doc/estuvane/examples/README.md"
  # The README of the examples names the published datums: they are installed too.
  grep -q 'published-datums.csv' "$work/prefix/share/doc/estuvane/examples/README.md"
  test -f "$work/prefix/share/doc/estuvane/examples/published-datums.csv"
  cmp "$source_dir/LICENSE" "$work/prefix/share/doc/estuvane/copyright"
  # shellcheck disable=SC2059
  (cd / && printf "$input" | "$work/prefix/bin/estuvane") >"$work/screens"
  grep -q '^PHASE    AGE = ' "$work/screens" || { tail -30 "$work/screens"; return 1; }
}

help_names_manual() {
  "$build_dir/estuvane" --help | grep -q 'man estuvane'
}

# mandoc's lint at its strictest level and groff with every warning: both silent. No
# byte of the source is a control character but the line end, and every hyphen that
# ends a line of the formatted page stands in the source (so no option or column name
# is broken by the formatter's hyphenation).
manual_page() {
  local page="$source_dir/man/estuvane.1" said
  command -v mandoc >/dev/null || { echo "mandoc is missing: bash tools/install-dependencies tests"; return 1; }
  said=$(mandoc -T lint -W style "$page" 2>&1) || true
  [[ -z "$said" ]] || { echo "$said"; return 1; }
  said=$(groff -ww -z -man "$page" 2>&1)
  [[ -z "$said" ]] || { echo "$said"; return 1; }
  ! LC_ALL=C grep -n '[[:cntrl:]]' "$page" || { echo "raw control bytes in the page"; return 1; }
  for width in 60 70 80 100; do
    groff -man -Tascii -P-cbu -rLL="${width}n" "$page" 2>/dev/null | python3 -c '
import re, sys
source = open(sys.argv[1], encoding="utf-8").read().replace("\\-", "-")
lines = sys.stdin.read().splitlines()
broken = []
for line, after in zip(lines, lines[1:]):
    head = re.search(r"([A-Za-z0-9_]+)-$", line)
    tail = re.match(r"\s*([A-Za-z0-9_]+)", after)
    if head and tail and head[1] + "-" + tail[1] not in source:
        broken.append(head[1] + "-" + tail[1])
if broken:
    print("hyphenated by the formatter at", sys.argv[2], "columns:", ", ".join(broken))
    sys.exit(1)
' "$page" "$width" || return 1
  done
}

check licence licence
check users_build users_build
check installed_example installed_example
check help_names_manual help_names_manual
check manual_page manual_page
echo "newcomer: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
