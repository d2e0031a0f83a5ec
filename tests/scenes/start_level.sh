#!/usr/bin/env bash
# --start-level N: a new save starts at level N, and a save that already holds a level
# keeps it (the tool never moves progress back or forward in a player's save).
#
#   start_level.sh EXE
set -euo pipefail
exe="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
run() { "$exe" --headless --fast --autoplay --levels 1 --seed 4 --no-analytics "$@" 2>&1; }

out="$(run --start-level 7 --data-dir "$dir/new")"
grep -qE "^level 7: degree [0-9]+," <<<"$out" || { echo "FAIL: a new save did not play level 7"; echo "$out" | tail -5; exit 1; }
grep -qE "^books of level 7: seed 4, pay [0-9]+, run [0-9.]+ s," <<<"$out" || { echo "FAIL: no books line for level 7"; exit 1; }

# The save now holds level 8 (claimed): asking for level 3 keeps it.
out="$(run --start-level 3 --data-dir "$dir/new")"
grep -q "start-level 3 ignored" <<<"$out" || { echo "FAIL: no warning for a save with a level"; exit 1; }
grep -qE "^level 8: degree [0-9]+," <<<"$out" || { echo "FAIL: the save's level 8 was not kept"; echo "$out" | grep '^level' ; exit 1; }
echo "start level: a new save at 7, a saved level 8 kept"
