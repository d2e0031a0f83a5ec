#!/usr/bin/env bash
# A whole session through the UI, as a person plays it, with the real executable and UI
# scripts: a new player sees level 1 with no money, taps to play, lets the runner run the
# level, claims on the completed screen and sees level 2; quits; starts again and finds
# level 2 and the money earned. A failed expectation makes the game exit with status 3.
set -euo pipefail
exe="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "$1"; echo "0 passed, 1 failed"; exit 1; }
key() { sqlite3 "$dir/save.db" "select value from kv where key = '$1'"; }

cat > "$dir/first.txt" <<'SCRIPT'
# A new player's first level.
waitfor mainUI
wait 0.2
expect LevelText LEVEL 1
expect MoneyAmount 0
expect-interactable IncomeMultiplierPanel no
expect-interactable FreeCubePanel no
expect-hidden InGameUI
click BigTapToPlayButton
expect-shown InGameUI
expect-hidden mainUI
waitfor LevelCompleted 180
expect-shown ClaimFixButton
click ClaimFixButton
waitfor BigTapToPlayButton 10
wait 0.2
expect LevelText LEVEL 2
quit
SCRIPT
"$exe" --headless --fast --script "$dir/first.txt" --data-dir "$dir" --seed 11 \
    >"$dir/first.out" 2>&1 || { cat "$dir/first.out"; fail "the first session failed"; }
[ "$(key level)" = "2" ] || fail "level is '$(key level)' after the claim"
money="$(key money_amount)"
[ "$money" -gt 0 ] || fail "no money was paid for level 1 (money_amount '$money')"

cat > "$dir/second.txt" <<SCRIPT
# The same player comes back.
waitfor mainUI
wait 0.2
expect LevelText LEVEL 2
expect MoneyAmount $money
quit
SCRIPT
"$exe" --headless --fast --script "$dir/second.txt" --data-dir "$dir" --seed 12 \
    >"$dir/second.out" 2>&1 || { cat "$dir/second.out"; fail "the second session failed"; }

# A failed expectation exits with status 3.
printf 'waitfor mainUI\nwait 0.2\nexpect LevelText LEVEL 9\n' > "$dir/wrong.txt"
set +e
"$exe" --headless --fast --script "$dir/wrong.txt" --data-dir "$dir" >/dev/null 2>&1; code=$?
set -e
[ "$code" = "3" ] || fail "a failed expectation exited with $code, not 3"
echo "1 passed, 0 failed"
