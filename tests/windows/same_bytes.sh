#!/usr/bin/env bash
# same_bytes.sh POSIX_PROGRAM WINDOWS_PROGRAM WINE_PREFIX [RANDOM_COUNT [SEED]]
# Runs every input of dialogue_inputs.txt, then RANDOM_COUNT generated
# dialogues, through the POSIX program (the reference) and through the Windows
# program under Wine; standard output bytes and the exit status must agree.
# Prints one line per mismatch and a summary; fails on any mismatch.
set -uo pipefail
posix=$1 windows=$2 prefix=$3 count=${4:-0}
RANDOM=${5:-1}
here=$(dirname "$0")
wine_run="$here/../../tools/wine-run"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Pieces of a dialogue: numbers of every shape, blanks, line ends, Ctrl-Z and
# text that is no number.
pieces=(0 -0 1 3 5 -2 7.5 .5 5. 1e3 1E-3 +4 -1e400 1e400 1e4932 1e4933 1e6000 1e-400
        1e-5000 123456789 0.0005 -999999.9995 1.7976931348623157e308 4.9e-324 abc 1,5 e5
        - + . 1e 99999999999999999999999 00012.3400 ' ' ' ' '\t' '\r\n' '\r\n' '\n' '\r'
        '\x1a' x)

random_input() {
  local n=$((RANDOM % 8 + 1)) text='' i
  for ((i = 0; i < n; i++)); do text+=${pieces[RANDOM % ${#pieces[@]}]}; done
  printf '%s' "$text"
}

inputs=()
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] || inputs+=("$line")
done <"$here/dialogue_inputs.txt"
for ((k = 0; k < count; k++)); do inputs+=("$(random_input)"); done

# Wine itself answers 127, with no output, when it could not start the
# program at all (seen once in a loaded CI run); the program never ends with
# 127. Such a run is tried once more, and said so.
run_windows() {
  "$wine_run" "$prefix" "$windows" <"$work/in" >"$work/windows" 2>/dev/null
  windows_status=$?
  if [ $windows_status -eq 127 ] && [ ! -s "$work/windows" ]; then
    echo "Wine did not start the program for '$input'; once more"
    "$wine_run" "$prefix" "$windows" <"$work/in" >"$work/windows" 2>/dev/null
    windows_status=$?
  fi
}

mismatches=0
for input in "${inputs[@]}"; do
  printf -- "$input" >"$work/in"
  "$posix" <"$work/in" >"$work/posix" 2>/dev/null
  posix_status=$?
  run_windows
  if ! cmp -s "$work/posix" "$work/windows" || [ $posix_status -ne $windows_status ]; then
    echo "mismatch for '$input': status $posix_status / $windows_status"
    mismatches=$((mismatches + 1))
  fi
done
echo "same bytes: ${#inputs[@]} dialogues, $mismatches mismatches"
[ $mismatches -eq 0 ]
