#!/usr/bin/env bash
# Plays one recorded case headless and compares what it left with the expected files.
#
#   run_replay.sh SHELLDUEL CASE_DIR [--update]
#
# A case folder holds `keys.txt` (typed line by line), `time.txt` (the time of day, HH:MM:SS),
# optionally `args.txt` (more options, one per line) and `expected/` with `status`, `log.jsonl`,
# `dump.txt` and `screen.sha256`. On a mismatch the actual files are written to `actual/` beside
# `expected/` so they can be diffed. --update rewrites `expected/` from the run instead.
set -uo pipefail

binary=${1:?shellduel binary}
case_dir=${2:?case folder}
mode=${3:-}
name=$(basename "$case_dir")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=()
if [ -f "$case_dir/args.txt" ]; then
  while IFS= read -r line; do
    [ -n "$line" ] && args+=("$line")
  done <"$case_dir/args.txt"
fi

"$binary" --headless --keys "$case_dir/keys.txt" --time "$(tr -d '[:space:]' <"$case_dir/time.txt")" \
  --log "$work/log.jsonl" --text-dump "$work/dump.txt" --screenshot "$work/screen.png" \
  "${args[@]}" >"$work/stdout" 2>"$work/stderr"
echo $? >"$work/status"
touch "$work/log.jsonl" "$work/dump.txt"
if [ -f "$work/screen.png" ]; then
  sha256sum <"$work/screen.png" | cut -d' ' -f1 >"$work/screen.sha256"
else
  echo none >"$work/screen.sha256"
fi

files=(status log.jsonl dump.txt screen.sha256)
if [ "$mode" = "--update" ]; then
  mkdir -p "$case_dir/expected"
  for f in "${files[@]}"; do cp "$work/$f" "$case_dir/expected/$f"; done
  cp "$work/screen.png" "$case_dir/expected/screen.png" 2>/dev/null || true
  rm -rf "$case_dir/actual"
  echo "$name: expected files written"
  exit 0
fi

failed=0
for f in "${files[@]}"; do
  if ! cmp -s "$work/$f" "$case_dir/expected/$f"; then
    echo "$name: $f differs from expected/$f"
    failed=1
  fi
done
if [ $failed -ne 0 ]; then
  rm -rf "$case_dir/actual"
  mkdir -p "$case_dir/actual"
  cp "$work"/* "$case_dir/actual/"
  echo "$name: actual files are in $case_dir/actual/ (diff them with expected/)"
  sed -n '1,5p' "$work/stderr"
  exit 1
fi
rm -rf "$case_dir/actual"
echo "$name: as expected"
