#!/usr/bin/env bash
# console_check.sh WINDOWS_PROGRAM WINE_PREFIX: runs the program under Wine at
# a console (a tmux pane) and types as a person would. The prompt must show
# before any input, the result line after the first line, and the program
# must then wait, and end with status 0 after Enter. Wine's console adds
# escape sequences to the bytes, so the screen is compared, not the bytes.
set -uo pipefail
program=$1 prefix=$2
wine_run="$(cd "$(dirname "$0")/../.." && pwd)/tools/wine-run"
session="vetsi-console-$$"
work=$(mktemp -d) || exit 1
trap 'tmux kill-session -t "$session" 2>/dev/null; rm -rf "$work"' EXIT

screen() { tmux capture-pane -p -t "$session"; }

# Waits up to 30 s for the screen to show `text` (trailing blanks are not
# shown).
wait_for() {
  local i
  for ((i = 0; i < 300; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "console: no '$1' on the screen:"
  screen
  return 1
}

# The shell in the pane writes the program's status once the program has
# ended. tmux's own view of the pane is no witness of that: it may show the
# pane dead (its terminal closed) before it has collected the status.
status_file=$work/status
ended() { [ -s "$status_file" ]; }

tmux new-session -d -s "$session" -x 80 -y 10 \
  "'$wine_run' '$prefix' '$program'; echo \$? > '$status_file'" || exit 1
tmux set-option -t "$session" remain-on-exit on >/dev/null
wait_for "Zadej 2 cisla:" || exit 1
tmux send-keys -t "$session" "3 5" Enter
wait_for "vetsi je:    5.000" || exit 1
sleep 1
if ended; then
  echo "console: the program ended before the last Enter"
  exit 1
fi
tmux send-keys -t "$session" Enter
for ((i = 0; i < 300; i++)); do
  ended && break
  sleep 0.1
done
status=$(cat "$status_file" 2>/dev/null)
if [ "$status" != 0 ]; then
  echo "console: the program did not end with 0 after Enter (status '$status')"
  screen
  ps -eo pid,ppid,stat,wchan:24,args | grep -i -e wine -e vetsi -e conhost | grep -v grep
  exit 1
fi
echo "console: prompt, result after the first line, end after Enter"
