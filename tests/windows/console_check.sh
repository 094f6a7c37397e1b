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
trap 'tmux kill-session -t "$session" 2>/dev/null' EXIT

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

pane_dead() { [ "$(tmux display -p -t "$session" '#{pane_dead}')" = 1 ]; }

tmux new-session -d -s "$session" -x 80 -y 10 "$wine_run '$prefix' '$program'" || exit 1
tmux set-option -t "$session" remain-on-exit on >/dev/null
wait_for "Zadej 2 cisla:" || exit 1
tmux send-keys -t "$session" "3 5" Enter
wait_for "vetsi je:    5.000" || exit 1
sleep 1
if pane_dead; then
  echo "console: the program ended before the last Enter"
  exit 1
fi
tmux send-keys -t "$session" Enter
for ((i = 0; i < 300; i++)); do
  pane_dead && break
  sleep 0.1
done
status=$(tmux display -p -t "$session" '#{pane_dead_status}')
if [ "$status" != 0 ]; then
  echo "console: the program did not end with 0 after Enter (status '$status')"
  screen
  exit 1
fi
echo "console: prompt, result after the first line, end after Enter"
