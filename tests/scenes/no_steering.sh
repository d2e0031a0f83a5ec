#!/usr/bin/env bash
# A player who never steers still finishes the first level: the computer player taps to
# play and claims but never drags (--no-steer), so the runner runs straight through every
# deposit gate in its lane. A gate that has banked the stack must let it through; before
# the trigger moved to the react-back layer at a deposit, the runner was thrown back from
# the gate it had just banked at, again and again, and these seeds never ended.
#
#   no_steering.sh EXE [SEED...]     (default seeds: 2 3 5 8)
#
# Passes when, at every seed, level 1 ends within 9,000 frames (300 s of game time; a
# level takes about 50), the game exits 0 and the value ledger balances.
set -euo pipefail
exe="$1"
shift
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(2 3 5 8)
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failed=0
for seed in "${seeds[@]}"; do
    set +e
    "$exe" --headless --fast --autoplay --no-steer --levels 1 --frames 9000 --seed "$seed" \
        --data-dir "$dir/$seed" >"$dir/out.$seed" 2>"$dir/err.$seed"
    code=$?
    set -e
    if [ "$code" != "0" ]; then
        echo "FAIL: seed $seed: the game exited with status $code"
        failed=$((failed + 1))
    elif ! grep -qE "^level 1: degree [0-9]+," "$dir/out.$seed"; then
        echo "FAIL: seed $seed: level 1 did not end within 9000 frames"
        failed=$((failed + 1))
    elif ! grep -qE "^value ledger: 1 levels, 0 imbalances$" "$dir/out.$seed"; then
        echo "FAIL: seed $seed: $(grep '^value ledger' "$dir/out.$seed" || echo 'no ledger verdict')"
        failed=$((failed + 1))
    else
        echo "seed $seed: $(grep '^level 1:' "$dir/out.$seed" | cut -d, -f1-2)"
    fi
done
echo "$((${#seeds[@]} - failed)) passed, $failed failed"
[ "$failed" = "0" ]
