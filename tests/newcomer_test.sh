#!/usr/bin/env bash
# What a newcomer meets first: the licence, a build that a new compiler warning does not
# break, the manual page's example working from an installed copy, --help naming the
# manual page.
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

# A build configured as the README's first command does: warnings are not errors.
warnings_not_errors() {
  cmake -S "$source_dir" -B "$work/fresh" -DESTUVANE_TESTS=OFF -DESTUVANE_BENCHMARKS=OFF >/dev/null
  grep -qx 'ESTUVANE_WERROR:BOOL=OFF' "$work/fresh/CMakeCache.txt"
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
  # shellcheck disable=SC2059
  (cd / && printf "$input" | "$work/prefix/bin/estuvane") >"$work/screens"
  grep -q '^PHASE    AGE = ' "$work/screens" || { tail -30 "$work/screens"; return 1; }
}

help_names_manual() {
  "$build_dir/estuvane" --help | grep -q 'man estuvane'
}

check licence licence
check warnings_not_errors warnings_not_errors
check installed_example installed_example
check help_names_manual help_names_manual
echo "newcomer: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
