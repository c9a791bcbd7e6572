#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given seconds, seeded from fuzz/corpus/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
seconds=${2:-30}
shopt -s nullglob
for target in "$dir"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=0 "$work" 2>"$work.log" \
    || { tail -n 60 "$work.log"; echo "$name found a fault" >&2; exit 1; }
  rm -rf "$work" "$work.log"
done
