#!/usr/bin/env bash
# End-to-end tests of the program in a real pseudo-terminal: tmux runs it at 80 x 25,
# send-keys types, capture-pane reads the screen back. Checks the dialogue rows and the
# rows of page one, line editing, that a function key and Alt with a letter are one key
# at a pause, that 80 x 24 shows the whole report and a smaller terminal its pause, and
# that the terminal is restored on every way out: the normal end, SIGTERM and Ctrl-C.
#
# Usage: terminal_test.sh BINARY SOURCE_DIR
# Exits 77 (skipped) only when tmux is not installed.
set -euo pipefail

binary=$(realpath "$1")
source_dir=$(realpath "$2")
tests_dir=$(dirname "$(realpath "$0")")

if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: terminal tests skipped"
  exit 77
fi

work=$(mktemp -d /tmp/estuvane-tty.XXXXXX)
# A private server whose socket lives in the work directory and goes with it.
socket="$work/tmux.sock"
cleanup() {
  tmux -S "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
current=""

t() { tmux -S "$socket" -f "$work/tmux.conf" "$@"; }

# Reports one fault of the running case; the case goes on where it can.
fail() {
  echo "  fault in $current: $*"
  case_failed=1
  return 1
}

# The pane as text, one line per row (25 lines; tmux drops trailing blanks).
screen() { t capture-pane -p -t "$1"; }
row() { screen "$1" | sed -n "${2}p"; }

# wait_for SESSION SECONDS TEST... : polls every 50 ms until the test command succeeds;
# at most SECONDS * 20 passes.
wait_for() {
  local session=$1 seconds=$2
  shift 2
  local tries=$((seconds * 20))
  while ((tries > 0)); do
    if "$@"; then return 0; fi
    sleep 0.05
    tries=$((tries - 1))
  done
  echo "--- screen of $session when the wait ran out:"
  screen "$session" || true
  return 1
}

row_is() { [[ "$(row "$1" "$2")" == "$3" ]]; }
row_starts() { [[ "$(row "$1" "$2")" == "$3"* ]]; }
file_exists() { [[ -s "$1" ]]; }

expect_row() {
  local session=$1 n=$2 want=$3 got
  got=$(row "$session" "$n")
  [[ "$got" == "$want" ]] || fail "row $n is '$got', expected '$want'"
}

pause_row="                   PRESS ANY KEY TO CONTINUE"
title_re='^ {19}ESTUVANE {15}[0-9]{4}/[0-9]{2}/[0-9]{2}$'

# start SESSION TERM [WIDTH HEIGHT]: the program in a new pane of that size, run by
# tty-run.sh with its record directory work/SESSION; tty_arguments are the program's,
# tty_lp_mode the fake lp's mode (ok by default).
start() {
  local session=$1 term=$2 width=${3:-80} height=${4:-25}
  mkdir -p "$work/$session/printer"
  t new-session -d -s "$session" -x "$width" -y "$height" -c "$source_dir" \
    -e "TERM=$term" -e "ESTUVANE_TEST_PRINTER_DIR=$work/$session/printer" \
    -e "ESTUVANE_TEST_PATH=${tty_path:-$tests_dir/fake-lp:$PATH}" \
    -e "ESTUVANE_TEST_LP_MODE=${tty_lp_mode:-ok}" \
    bash "$tests_dir/tty-run.sh" "$work/$session" "$binary" ${tty_arguments:-}
  wait_for "$session" 5 file_exists "$work/$session/pid" || fail "the program did not start"
}

# The page-one screen of The Battery as the plain-text form shows it, to compare with
# the terminal row by row.
pipe_page_one() {
  printf 'examples/thebattery.txt\nN\n\n\n\n' | (cd "$source_dir" && "$binary") |
    awk -v want=3 'BEGIN { n = 0 } /^-+$/ && length($0) == 80 { n++; next } n == want - 1 { print }'
}

# expect_page_one SESSION ROWS WHAT: rows 1 to ROWS of the terminal are those of page one
# in the plain-text form; if not, WHAT fails, with the first lines of the difference.
expect_page_one() {
  local expected got
  expected=$(pipe_page_one | head -"$2")
  got=$(screen "$1" | head -"$2")
  if [[ "$got" != "$expected" ]]; then
    fail "$3"
    diff <(echo "$expected") <(echo "$got") | head -20
  fi
}

# after_exit SESSION: the program has ended; the terminal must be as before it ran
# and typing must echo at the shell's prompt.
after_exit() {
  local session=$1
  local dir="$work/$session"
  wait_for "$session" 5 file_exists "$dir/status" || { fail "the program did not end"; return 1; }
  wait_for "$session" 5 row_contains_type_here "$session" || { fail "no prompt after the program"; return 1; }
  t send-keys -t "$session" -l "hello tide"
  t send-keys -t "$session" Enter
  wait_for "$session" 5 test -e "$dir/done" || { fail "typing does not reach the shell"; return 1; }
  if [[ "$(cat "$dir/stty-before")" != "$(cat "$dir/stty-after")" ]]; then
    fail "terminal settings not restored: $(tr '\n' ' ' <"$dir/stty-after-all")"
    return 1
  fi
  if ! grep -q -- ' icanon' "$dir/stty-after-all" || ! grep -q -- ' echo ' "$dir/stty-after-all"; then
    fail "icanon/echo off after the program"
    return 1
  fi
  [[ "$(cat "$dir/typed")" == "hello tide" ]] || { fail "typed line came back as '$(cat "$dir/typed")'"; return 1; }
  screen "$session" | grep -q '^TYPE HERE> hello tide$' || { fail "typing does not echo after the program"; return 1; }
}
row_contains_type_here() { screen "$1" | grep -q 'TYPE HERE>'; }

# first_pause SESSION ANSWER [PAUSE_ROW]: types The Battery's file name at the prompt
# and ANSWER at the print question, and waits for the pause after page one.
first_pause() {
  local session=$1 answer=$2 pause_at=${3:-25}
  wait_for "$session" 5 screen_shows "$session" '^DATA FILE NAME =' || { fail "no prompt"; return 1; }
  t send-keys -t "$session" -l "examples/thebattery.txt"
  t send-keys -t "$session" Enter
  wait_for "$session" 5 screen_shows "$session" '^PRINT RESULTS (Y/N) ?' || { fail "no print question"; return 1; }
  t send-keys -t "$session" -l "$answer"
  t send-keys -t "$session" Enter
  wait_for "$session" 5 row_is "$session" "$pause_at" "$pause_row" || { fail "no pause after page one"; return 1; }
}
screen_shows() { screen "$1" | grep -q "$2"; }

# --- cases --------------------------------------------------------------------------------

# One station typed with line editing, page one compared with the plain-text form, a
# function key at the pause, then the empty name that ends the program.
case_dialogue_and_pages() {
  local term=$1 s="dialogue-$1"
  start "$s" "$term" || return 1
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no file-name prompt on row 3"; return 1; }
  [[ "$(row "$s" 1)" =~ $title_re ]] || fail "row 1 is '$(row "$s" 1)'"
  expect_row "$s" 2 ""
  # Light grey on blue: the cells carry the blue background.
  t capture-pane -p -e -t "$s" | head -3 | grep -q $'\e\[[0-9;]*4[4]m\|\e\[[0-9;]*48;5;4m' ||
    fail "the screen is not drawn on blue"

  # Typed with a slip: Home, End, Left and Backspace must edit the line.
  t send-keys -t "$s" -l "xamples/thebattery.tx"
  t send-keys -t "$s" Home
  t send-keys -t "$s" -l "e"
  t send-keys -t "$s" End
  t send-keys -t "$s" -l "tQ"
  t send-keys -t "$s" BSpace
  t send-keys -t "$s" -l "Z"
  t send-keys -t "$s" Left
  t send-keys -t "$s" DC
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME = examples/thebattery.txt" ||
    { fail "line editing did not give the name"; return 1; }
  t send-keys -t "$s" Enter
  wait_for "$s" 5 row_is "$s" 6 "PRINT RESULTS (Y/N) ?" || { fail "no print question on row 6"; return 1; }
  expect_row "$s" 4 ""
  expect_row "$s" 5 ""

  t send-keys -t "$s" -l "N"
  t send-keys -t "$s" Enter
  wait_for "$s" 5 row_is "$s" 25 "$pause_row" || { fail "no pause after page one"; return 1; }
  [[ "$(row "$s" 1)" =~ $title_re ]] || fail "page one row 1 is '$(row "$s" 1)'"
  row_starts "$s" 5 "PHASE    AGE = " || fail "page one row 5 is '$(row "$s" 5)'"
  expect_page_one "$s" 25 "page one in the terminal differs from the plain-text screen"

  # F1 sends several bytes; it must end this pause only.
  t send-keys -t "$s" F1
  wait_for "$s" 5 row_starts "$s" 7 "AMPLITUDES IN FEET" || { fail "page two not shown"; return 1; }
  sleep 0.3
  expect_row "$s" 25 "$pause_row"
  row_starts "$s" 7 "AMPLITUDES IN FEET" || fail "a function key counted as more than one key"

  t send-keys -t "$s" Space
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no prompt for the next station"; return 1; }
  t send-keys -t "$s" Enter
  after_exit "$s" || return 1
  [[ "$(cat "$work/$s/status")" == 0 ]] || fail "exit status $(cat "$work/$s/status")"
}

# A name that does not exist, in the terminal: the message on row 5, the prompt again.
case_retype_rows() {
  local s=retype
  start "$s" screen || return 1
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no prompt"; return 1; }
  t send-keys -t "$s" -l "no-such-station.txt"
  t send-keys -t "$s" Enter
  wait_for "$s" 5 row_is "$s" 5 "FILE NOT FOUND - RETYPE" || { fail "no retype message on row 5"; return 1; }
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || fail "the prompt is not asked again on row 3"
  # A name that wraps to row 4: both rows are erased, and the first message goes.
  t send-keys -t "$s" -l "$(printf 'w%.0s' {1..70})"
  t send-keys -t "$s" Enter
  wait_for "$s" 5 row_is "$s" 6 "FILE NOT FOUND - RETYPE" || { fail "no retype message on row 6"; return 1; }
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || fail "the prompt is not asked again on row 3"
  expect_row "$s" 4 ""
  expect_row "$s" 5 ""
  t send-keys -t "$s" -l "qq"
  t send-keys -t "$s" Enter
  after_exit "$s"
}

# The program stopped by a signal at a point of the dialogue: the terminal must be
# restored all the same.
case_sigterm_at_prompt() {
  local s=sigterm
  start "$s" xterm || return 1
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no prompt"; return 1; }
  t send-keys -t "$s" -l "exam"  # in the middle of a typed line
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME = exam" || { fail "typing not shown"; return 1; }
  kill -TERM "$(cat "$work/$s/pid")"
  after_exit "$s"
}

case_sigterm_at_pause() {
  local s=sigterm-pause
  start "$s" screen || return 1
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no prompt"; return 1; }
  t send-keys -t "$s" -l "examples/honolulu.txt"
  t send-keys -t "$s" Enter
  wait_for "$s" 5 row_is "$s" 6 "PRINT RESULTS (Y/N) ?" || { fail "no print question"; return 1; }
  t send-keys -t "$s" -l "N"
  t send-keys -t "$s" Enter
  wait_for "$s" 5 row_is "$s" 25 "$pause_row" || { fail "no pause"; return 1; }
  kill -TERM "$(cat "$work/$s/pid")"
  after_exit "$s"
}

# SIGTERM at the pause after page one while printing: the job is cancelled, not sent
# half, and the terminal is restored.
case_sigterm_while_printing() {
  local s=sigterm-printing
  start "$s" xterm || return 1
  first_pause "$s" Y 25 || return 1
  kill -TERM "$(cat "$work/$s/pid")"
  after_exit "$s" || return 1
  sleep 0.5
  [[ -e "$work/$s/printer/job-1.args" ]] || fail "the print job was never started"
  [[ ! -e "$work/$s/printer/job-1" ]] || fail "half a report was submitted to the spooler"
}

# end_after_failed_print SESSION: the last pause ended by a key, the empty name that ends
# the program, the terminal as before, and exit status 1 for the failed print.
end_after_failed_print() {
  local s=$1
  t send-keys -t "$s" Space
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no prompt for the next station"; return 1; }
  t send-keys -t "$s" Enter
  after_exit "$s" || return 1
  [[ "$(cat "$work/$s/status")" == 1 ]] || fail "exit status $(cat "$work/$s/status") after a failed print"
}

# Printing asked for on a machine without lp: page one shows as it does without
# printing (the title on row 1, nothing scrolled), and the failure stands below page two,
# in words and number, until the key of the last pause.
case_print_failure_on_the_screen() {
  local s=no-lp
  mkdir -p "$work/empty-bin"
  tty_path="$work/empty-bin" start "$s" xterm || return 1
  first_pause "$s" Y 25 || return 1
  expect_page_one "$s" 25 "page one with a failing printer differs from page one without printing"
  t send-keys -t "$s" Space
  wait_for "$s" 5 row_starts "$s" 7 "AMPLITUDES IN FEET" || { fail "page two not shown"; return 1; }
  [[ "$(row "$s" 1)" =~ $title_re ]] || fail "page two row 1 is '$(row "$s" 1)'"
  row_starts "$s" 17 "HIGH WATER FULL AND CHANGE" || fail "page two row 17 is '$(row "$s" 17)'"
  expect_row "$s" 19 "NOT PRINTED - ERR0R # 68"
  expect_row "$s" 20 "the printer is unavailable: lp could not be started"
  expect_row "$s" 25 "$pause_row"
  end_after_failed_print "$s"
}

# With --predict at 80 x 24, lp refusing the job at once as it does without a print
# server: the outcome stands below page two, NOT PRINTED whatever was written into the
# pipe, and page three keeps its title and every row above its pause.
case_refused_print_with_page_three() {
  local s=refused-predict
  tty_lp_mode=nodest tty_arguments=--predict start "$s" xterm 80 24 || return 1
  first_pause "$s" Y 24 || return 1
  t send-keys -t "$s" Space
  wait_for "$s" 5 row_starts "$s" 7 "AMPLITUDES IN FEET" || { fail "page two not shown"; return 1; }
  expect_row "$s" 19 "NOT PRINTED - ERR0R # 25"
  expect_row "$s" 20 "the printer failed: a write to the spooler failed or lp refused the job"
  expect_row "$s" 21 "LP SAYS: Error - No default destination."
  expect_row "$s" 24 "$pause_row"
  t send-keys -t "$s" Space
  wait_for "$s" 10 row_starts "$s" 5 "DATUMS BY PREDICTION" || { fail "page three not shown whole"; return 1; }
  [[ "$(row "$s" 1)" =~ $title_re ]] || fail "page three row 1 is '$(row "$s" 1)'"
  expect_row "$s" 3 "THE BATTERY, NEW YORK HARBOR, NEW YORK              74  0.9 W"
  row_starts "$s" 23 "* DIFFER BY MORE THAN" || fail "page three row 23 is '$(row "$s" 23)'"
  expect_row "$s" 24 "$pause_row"
  end_after_failed_print "$s"
}

case_ctrl_c_at_prompt() {
  local s=ctrl-c
  start "$s" xterm || return 1
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no prompt"; return 1; }
  t send-keys -t "$s" C-c
  after_exit "$s"
}

# A terminal larger than 80 x 25 shows the screen in its top-left corner.
case_larger_terminal() {
  local s=large
  start "$s" screen 100 30 || return 1
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no prompt on row 3 of a 100 x 30 terminal"; return 1; }
  [[ "$(row "$s" 1)" =~ $title_re ]] || fail "row 1 is '$(row "$s" 1)'"
  t send-keys -t "$s" Enter
  after_exit "$s"
}

# A smaller terminal still runs and says that the report needs 80 x 24.
case_smaller_terminal() {
  local s=small
  start "$s" screen 60 20 || return 1
  wait_for "$s" 5 screen_says_size "$s" || { fail "no word of the 80 x 24 the report needs"; return 1; }
  kill -TERM "$(cat "$work/$s/pid")"
  after_exit "$s"
}
screen_says_size() { screen "$1" | grep -q '80 *[xX] *24'; }

# The most common default terminal, 80 x 24: every row of page one and its pause are
# shown with no notice, page two follows on a key, and so does the next question.
case_eighty_by_twenty_four() {
  local s=common-size
  start "$s" xterm 80 24 || return 1
  first_pause "$s" N 24 || return 1
  expect_page_one "$s" 23 "page one at 80 x 24 differs from rows 1 to 23 of the plain-text screen"
  t send-keys -t "$s" Space
  wait_for "$s" 5 row_starts "$s" 7 "AMPLITUDES IN FEET" || { fail "page two not shown"; return 1; }
  row_starts "$s" 17 "HIGH WATER FULL AND CHANGE" || fail "page two row 17 is '$(row "$s" 17)'"
  expect_row "$s" 24 "$pause_row"
  t send-keys -t "$s" Space
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no prompt for the next station"; return 1; }
  t send-keys -t "$s" Enter
  after_exit "$s"
}

# A station the check warns about, with --predict at 80 x 24: the notice below page two,
# the pause on the last row, and page three whole on a screen of its own, title first.
case_warnings_notice_with_predict() {
  local s=warned
  sed '6s/^M2  /M2\t/' "$source_dir/examples/seattle.txt" >"$work/tab.txt"
  printf '#!/bin/bash\nexec "%s" --predict "$@"\n' "$binary" >"$work/predicting"
  chmod +x "$work/predicting"
  binary="$work/predicting" start "$s" xterm 80 24 || return 1
  wait_for "$s" 5 screen_shows "$s" '^DATA FILE NAME =' || { fail "no prompt"; return 1; }
  t send-keys -t "$s" -l "$work/tab.txt"
  t send-keys -t "$s" Enter
  wait_for "$s" 5 screen_shows "$s" '^PRINT RESULTS (Y/N) ?' || { fail "no print question"; return 1; }
  t send-keys -t "$s" -l "N"
  t send-keys -t "$s" Enter
  wait_for "$s" 5 row_is "$s" 24 "$pause_row" || { fail "no pause after page one"; return 1; }
  t send-keys -t "$s" Space
  wait_for "$s" 5 row_starts "$s" 7 "AMPLITUDES IN FEET" || { fail "page two not shown"; return 1; }
  row_starts "$s" 19 "THIS FILE HAS 2 WARNINGS - SEE estuvane check " ||
    fail "page two row 19 is '$(row "$s" 19)'"
  expect_row "$s" 24 "$pause_row"
  t send-keys -t "$s" Space
  wait_for "$s" 5 row_starts "$s" 5 "DATUMS BY PREDICTION" || { fail "page three not shown"; return 1; }
  [[ "$(row "$s" 1)" =~ $title_re ]] || fail "page three row 1 is '$(row "$s" 1)'"
  screen "$s" | grep -q "WARNINGS" && fail "the notice stands on page three"
  expect_row "$s" 24 "$pause_row"
  t send-keys -t "$s" Space
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no prompt for the next station"; return 1; }
  t send-keys -t "$s" Enter
  after_exit "$s"
}

# Under 80 x 24: a notice on the first row, the pause on the last, and the keys work.
case_seventy_by_twenty() {
  local s=smaller-size
  start "$s" xterm 70 20 || return 1
  wait_for "$s" 5 screen_says_size "$s" || { fail "no notice of the size the report needs"; return 1; }
  row_starts "$s" 1 "THE REPORT NEEDS 80 x 24 - THIS TERMINAL IS 70 x 20" || fail "row 1 is '$(row "$s" 1)'"
  t send-keys -t "$s" -l "examples/thebattery.txt"
  t send-keys -t "$s" Enter
  t send-keys -t "$s" -l "N"
  t send-keys -t "$s" Enter
  wait_for "$s" 5 row_is "$s" 20 "$pause_row" || { fail "no pause on the last row"; return 1; }
  screen "$s" | grep -q '^MEAN    RANGE    = ' || fail "the ranges of page one are not shown"
  t send-keys -t "$s" Space
  wait_for "$s" 5 screen_shows "$s" '^HIGH WATER FULL AND CHANGE' || { fail "page two not shown"; return 1; }
  expect_row "$s" 20 "$pause_row"
  t send-keys -t "$s" Space
  wait_for "$s" 5 screen_shows "$s" '^DATA FILE NAME =' || { fail "no prompt for the next station"; return 1; }
  t send-keys -t "$s" Enter
  after_exit "$s"
}
# Alt and a letter send ESC and the letter: one key, which ends the first pause only.
case_alt_letter_at_pause() {
  local s=alt-letter
  start "$s" xterm || return 1
  first_pause "$s" N 25 || return 1
  t send-keys -t "$s" M-x
  wait_for "$s" 5 row_starts "$s" 7 "AMPLITUDES IN FEET" || { fail "page two not shown"; return 1; }
  sleep 0.3
  row_starts "$s" 7 "AMPLITUDES IN FEET" || fail "Alt and a letter counted as two keys"
  expect_row "$s" 25 "$pause_row"
  t send-keys -t "$s" Space
  wait_for "$s" 5 row_is "$s" 3 "DATA FILE NAME =" || { fail "no prompt for the next station"; return 1; }
  t send-keys -t "$s" Enter
  after_exit "$s"
}

# run_one CASE ARGS...: runs one case in a subshell; it fails when fail() was called
# or the case returned non-zero.
run_one() {
  (
    case_failed=0
    "$@" || case_failed=1
    exit "$case_failed"
  )
}

printf 'set -g status off\nset -g default-terminal screen\nset -g history-limit 0\n' >"$work/tmux.conf"

for case_and_args in \
  "case_dialogue_and_pages screen" \
  "case_dialogue_and_pages xterm" \
  "case_retype_rows" \
  "case_sigterm_at_prompt" \
  "case_sigterm_at_pause" \
  "case_sigterm_while_printing" \
  "case_print_failure_on_the_screen" \
  "case_refused_print_with_page_three" \
  "case_ctrl_c_at_prompt" \
  "case_larger_terminal" \
  "case_smaller_terminal" \
  "case_eighty_by_twenty_four" \
  "case_warnings_notice_with_predict" \
  "case_seventy_by_twenty" \
  "case_alt_letter_at_pause"; do
  current=$case_and_args
  # shellcheck disable=SC2086
  if run_one $case_and_args; then
    passed=$((passed + 1))
    echo "ok   $case_and_args"
  else
    failed=$((failed + 1))
    echo "FAIL $case_and_args"
  fi
done

echo "terminal: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
