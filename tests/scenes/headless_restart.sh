#!/usr/bin/env bash
# Runs the real executable headless on one data directory, twice: both runs exit 0, the
# first leaves the first-run keys in the store (readable with the sqlite3 command) and
# the second keeps them. Bad options exit with status 2.
set -euo pipefail
exe="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "$1"; echo "0 passed, 1 failed"; exit 1; }
key() { sqlite3 "$dir/save.db" "select value from kv where key = '$1'"; }

"$exe" --headless --fast --frames 60 --data-dir "$dir" --seed 3 >/dev/null 2>&1 || fail "first run failed"
[ "$(key level)" = "1" ] || fail "level is '$(key level)' after the first run"
[ "$(key money_amount)" = "0" ] || fail "money_amount is '$(key money_amount)' after the first run"
[ "$(sqlite3 "$dir/save.db" "select count(*) from kv")" = "27" ] || fail "not the 27 keys of a player (the first-run keys and the selection the material manager reads)"
[ "$(key tutorial_hand_seen)" = "0" ] || fail "tutorial_hand_seen is '$(key tutorial_hand_seen)' after a first run without a drag"
grep -q "random seed 3" "$dir/game.log" || fail "game.log does not name the seed"

"$exe" --headless --fast --frames 60 --data-dir "$dir" --seed 3 >/dev/null 2>&1 || fail "second run failed"
[ "$(key level)" = "1" ] || fail "level changed without a claim"

set +e
"$exe" --frames 0 >/dev/null 2>&1; code=$?
set -e
[ "$code" = "2" ] || fail "--frames 0 exited with $code, not 2"
echo "1 passed, 0 failed"
