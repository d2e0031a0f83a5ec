#!/usr/bin/env bash
# A data folder that turns read-only keeps the player's progress and loses nothing:
#
#   1. a player finishes level 1 (the save holds level 2);
#   2. the folder and its files become read-only, and the game is started by a user who
#      cannot write them: it starts, shows the stored progress (it plays level 2, not
#      level 1), logs the save error once, plays on and exits 0, and the save is as it was;
#   3. the folder is writable again: the next run plays level 2 and stores level 3.
#
# As root, the read-only run is made as the user nobody (setpriv), since root writes
# anywhere; the test is skipped (exit 77) when that is not possible.
set -euo pipefail
exe="$1"
dir="$(mktemp -d)"
chmod 0755 "$dir"
trap 'chmod -R u+w "$dir" 2>/dev/null || true; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $1"; exit 1; }
stored() { sqlite3 "$dir/data/save.db" "SELECT value FROM kv WHERE key = '$1';"; }

as_reader=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: root without setpriv"; exit 77; }
    as_reader=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$dir")
    # The unprivileged user must reach the executable.
    "${as_reader[@]}" test -x "$exe" || { echo "SKIP: nobody cannot run $exe"; exit 77; }
fi
command -v sqlite3 >/dev/null || { echo "SKIP: no sqlite3 command"; exit 77; }

mkdir "$dir/data"
play() { "$@" "$exe" --headless --fast --autoplay --levels 1 --seed 5 --no-analytics \
    --data-dir "$dir/data"; }

play >"$dir/first.out" 2>&1 || { cat "$dir/first.out"; fail "the first run failed"; }
[ "$(stored level)" = 2 ] || fail "the first run stored level $(stored level), not 2"
money="$(stored money_amount)"

chmod 0555 "$dir/data"
chmod 0444 "$dir/data"/*
if [ "$(id -u)" -ne 0 ] && touch "$dir/data/probe" 2>/dev/null; then
    echo "SKIP: this file system ignores permissions"; exit 77
fi
play "${as_reader[@]}" >"$dir/readonly.out" 2>&1 ||
    { cat "$dir/readonly.out"; fail "the run in the read-only folder did not exit 0"; }
grep -q "^level 2: " "$dir/readonly.out" ||
    { cat "$dir/readonly.out"; fail "the read-only run did not play the stored level 2"; }
errors="$(grep -c "\[store\] \[error\]" "$dir/readonly.out" || true)"
[ "$errors" = 1 ] || { cat "$dir/readonly.out"; fail "$errors store errors, expected one"; }
[ "$(stored level)" = 2 ] && [ "$(stored money_amount)" = "$money" ] ||
    fail "the read-only folder's save changed"

chmod -R u+w "$dir/data"
play >"$dir/again.out" 2>&1 || { cat "$dir/again.out"; fail "the run after the folder was writable again failed"; }
grep -q "^level 2: " "$dir/again.out" || { cat "$dir/again.out"; fail "the next run did not play level 2"; }
[ "$(stored level)" = 3 ] || fail "the next run stored level $(stored level), not 3"
[ "$(stored money_amount)" -gt "$money" ] || fail "the next run's pay is missing"
echo "read-only folder: progress shown, one error, nothing written, nothing lost"
