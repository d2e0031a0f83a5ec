#!/usr/bin/env bash
# Soak: the computer player plays N levels headless on a new data directory (default 1000,
# seed 5). Passes when the game exits 0, prints the line of every level 1 to N in order,
# its scene-load audit (SceneLoadAudit.h) found no leak at any load, its value ledger
# (ValueLedger.h) found every level's value accounted for and the stack empty at every
# level end, and the resident set size at level N is less than 2 MB above the one at
# level N/10.
#
#   soak.sh EXE [LEVELS] [--sanitized]
#
# --sanitized (a build with CUBEWAY_SANITIZE): AddressSanitizer and UBSan must report
# nothing. The memory comparison is skipped there: the sanitizer's allocator holds freed
# memory back in its quarantine, so its resident size says nothing about the game's.
set -euo pipefail
exe="$1"
levels="${2:-1000}"
sanitized=no
[ "${3:-}" = "--sanitized" ] && sanitized=yes
seed=5
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
out="$dir/stdout.txt"
err="$dir/stderr.txt"
fail() {
    echo "FAIL: $1"
    echo "--- last lines of the game's output:"
    tail -n 5 "$out" 2>/dev/null || true
    grep -E "\[(audit|ledger|error)\]|Sanitizer|runtime error" "$err" 2>/dev/null | head -n 20 || true
    echo "0 passed, 1 failed"
    exit 1
}

if [ "$sanitized" = yes ]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi

start=$(date +%s)
set +e
"$exe" --headless --fast --autoplay --levels "$levels" --seed "$seed" \
    --data-dir "$dir/data" >"$out" 2>"$err"
code=$?
set -e
seconds=$(($(date +%s) - start))

if [ "$sanitized" = yes ]; then
    if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|Undefined|Leak)" \
        "$out" "$err"; then
        fail "the sanitizers reported an error"
    fi
fi
# The audit found nothing at any load (it logs each leak and the game exits with status 4).
if grep -q "\[audit\]" "$err"; then
    fail "the scene-load audit logged: $(grep -m1 '\[audit\]' "$err")"
fi
# The ledger balanced every level (it logs each imbalance and the game exits with status 4).
if grep -q "\[ledger\]" "$err"; then
    fail "the value ledger logged: $(grep -m1 '\[ledger\]' "$err")"
fi
[ "$code" = "0" ] || fail "the game exited with status $code"
grep -qE "^scene-load audit: [0-9]+ loads, 0 leaks$" "$out" ||
    fail "no clean verdict of the scene-load audit: '$(grep '^scene-load audit' "$out" || true)'"
grep -qE "^value ledger: $levels levels, 0 imbalances$" "$out" ||
    fail "no clean verdict of the value ledger: '$(grep '^value ledger' "$out" || true)'"

# Every level's line, numbered 1 to N in order, and nothing else numbered.
numbers="$(sed -n 's/^level \([0-9]*\): degree .*, rss [0-9]* kB$/\1/p' "$out")"
[ "$numbers" = "$(seq 1 "$levels")" ] ||
    fail "the level lines are not those of levels 1 to $levels ($(grep -c '^level ' "$out") lines)"

rss() { sed -n "s/^level $1: .*, rss \([0-9]*\) kB$/\1/p" "$out"; }
late=$(rss "$levels")
early_level=$((levels / 10 > 0 ? levels / 10 : 1))
early=$(rss "$early_level")
if [ "$sanitized" = no ]; then
    growth=$((late - early))
    [ "$growth" -lt 2048 ] ||
        fail "resident memory grew by $growth kB from level $early_level ($early kB) to level $levels ($late kB)"
fi

echo "$levels levels in ${seconds} s; rss $early kB at level $early_level, $late kB at level $levels"
echo "1 passed, 0 failed"
