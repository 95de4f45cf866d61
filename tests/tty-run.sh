#!/usr/bin/env bash
# Runs inside a tmux pane: records the terminal's settings, runs the program on the
# pane's terminal, then records how the program left the terminal and whether typing
# still works there (a line typed at "TYPE HERE> " must echo and end at Enter).
#
# Usage: tty-run.sh DIR PROGRAM [ARGUMENT...]
# Writes DIR/pid (the program's process id), DIR/stty-before, DIR/status,
# DIR/stty-after, DIR/typed and finally DIR/done.
set -u

dir=$1
program=$2
shift 2
# tmux gives a new pane its own PATH, so the program's (the fake lp first) comes under
# another name; this script keeps the pane's for its own tools.
program_path=${ESTUVANE_TEST_PATH:-$PATH}

stty -g >"$dir/stty-before" 2>&1
# Ctrl-C reaches the whole foreground group; this script must outlive it to record the
# terminal. A trap (not an ignored signal) is reset to the default in the program.
trap ':' INT
# The inner shell writes its own id and becomes the program, so DIR/pid is the
# program's process id.
bash -c 'echo $$ >"$1/pid"; PATH=$3 exec "$2" "${@:4}"' run "$dir" "$program" "$program_path" "$@"
echo $? >"$dir/status"
stty -g >"$dir/stty-after" 2>&1
stty -a >"$dir/stty-after-all" 2>&1

printf 'TYPE HERE> '
line=
IFS= read -r -t 20 line || true
printf '%s\n' "$line" >"$dir/typed"
touch "$dir/done"
# Keeps the pane (and what it shows) until the test has read it; the test ends the
# tmux server when it is done.
sleep 20
