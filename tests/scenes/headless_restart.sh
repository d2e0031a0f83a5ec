#!/usr/bin/env bash
# Runs the real executable headless twice on one data directory: both runs exit 0 and
# the store counts two runs, readable with the sqlite3 command.
set -euo pipefail
exe="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$exe" --headless --fast --frames 300 --data-dir "$dir" --seed 3 >/dev/null 2>&1
"$exe" --headless --fast --frames 300 --data-dir "$dir" --seed 3 >/dev/null 2>&1
runs="$(sqlite3 "$dir/save.db" "select value from kv where key = 'demo_runs'")"
if [ "$runs" != "2" ]; then
    echo "expected demo_runs = 2 after two runs, found '$runs'"
    exit 1
fi
grep -q "random seed 3" "$dir/game.log" || { echo "game.log does not name the seed"; exit 1; }
echo "1 passed, 0 failed"
