#!/usr/bin/env bash
# The windowed game, proved by its own pictures: plays the menus (main screen, the shop's
# Epic tab, the settings overlay) and one level with the computer player in a 540 x 960
# window (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise, e.g. x11 under
# Xvfb), screenshots each screen and each moment of the level through --script (the run,
# the merge at the first sort gate, the deposit, the flight to the ladder, the climb, the
# dance, the completed screen) and checks the PNGs with png_check: the right size, a real
# picture (many colours), the colour each screen must show where it must show it, and
# each moment of the level a picture of its own. The moments are game times of the
# seed-5 level 1, which --fast plays the same way every time. The same level is then
# played to the success degrees 1, 5 and 11 (--end-degree, a test tool) and pictured at the
# top of the climb and under the completed screen: the runner must be in view and the
# scene fully drawn behind it. Every picture is also compared with its committed
# reference picture (below). Level 1's swipe hand is pictured after the tap, before the
# first drag and after it, and beside the same moment of a player who has seen it (same
# seed, same input: the hand is the only difference), and the pause overlay against the
# run a moment before and two seconds later. Then a short --bench-frames run must print its report and
# exit 0.
#
# The run's feedback and the reward moment: the merge, the deposit and (in a run steered
# into the first spike) the hit are pictured again without the effects (--no-effects, a
# test tool); each effect's picture must differ from the frame before it and from the same
# moment without effects in the region where the effect shows. The completed screen is
# pictured when it opens and once its stars have filled, at degrees 1, 5 and 11: the
# stars each degree earned and the "+N" of the pay must show.
set -euo pipefail
exe="$1"
check="$2"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
dir="$(mktemp -d)"
# KEEP_SHOTS=1 keeps the folder with the pictures and the logs, to look at them.
if [ -z "${KEEP_SHOTS:-}" ]; then trap 'rm -rf "$dir"' EXIT; else echo "keeping $dir"; fi
fail() { echo "$1"; echo "0 passed, 1 failed"; exit 1; }
mkdir -p "$dir/menus" "$dir/run" "$dir/bench" "$dir/shots" "$dir/plain" "$dir/hand" "$dir/hand-seen"

cat > "$dir/menus.txt" <<SCRIPT
waitfor mainUI
wait 1.2
screenshot $dir/shots/main.png
click ShopButton
wait 0.3
click EpicTab
wait 0.3
screenshot $dir/shots/shop-epic.png
click BackButton
click SettingsButton
wait 0.3
screenshot $dir/shots/settings.png
quit
SCRIPT
cat > "$dir/run.txt" <<SCRIPT
waitfor InGameUI 10
wait 2.3
screenshot $dir/shots/run.png
wait 4.3
screenshot $dir/shots/merge-pop-before.png
wait 0.2667
screenshot $dir/shots/merge-pop.png
wait 0.0333
screenshot $dir/shots/merge.png
wait 12.0
screenshot $dir/shots/deposit-before.png
wait 0.8
screenshot $dir/shots/deposit.png
wait 17.6
screenshot $dir/shots/flight.png
wait 4
screenshot $dir/shots/ladder.png
wait 3
screenshot $dir/shots/dance.png
waitfor LevelCompleted 180
screenshot $dir/shots/completed.png
quit
SCRIPT

timeout 120 "$exe" --script "$dir/menus.txt" --data-dir "$dir/menus" --seed 5 --fast \
    --window 540x960 >"$dir/menus.out" 2>&1 || { cat "$dir/menus.out"; fail "the menus run failed"; }
timeout 300 "$exe" --script "$dir/run.txt" --autoplay --levels 1 --data-dir "$dir/run" --seed 5 \
    --fast --window 540x960 >"$dir/run.out" 2>&1 || { cat "$dir/run.out"; fail "the level run failed"; }

# Level 1 without the computer player: the tap, the hand sweeping, a steering drag, the
# hand faded out. Run once by a new player and once by one whose save holds the hand as seen.
hand_script() { # prefix
    cat <<SCRIPT
waitfor mainUI
click BigTapToPlayButton
wait 1.4
screenshot $dir/shots/$1.png
drag 540 900 760 900 0.3
wait 0.8
screenshot $dir/shots/$1-dragged.png
quit
SCRIPT
}
hand_script hand > "$dir/hand.txt"
hand_script hand-seen > "$dir/hand-seen.txt"
sqlite3 "$dir/hand-seen/save.db" \
    "CREATE TABLE kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
     INSERT INTO kv VALUES('tutorial_hand_seen', 1);"
for who in hand hand-seen; do
    timeout 120 "$exe" --script "$dir/$who.txt" --data-dir "$dir/$who" --seed 5 --fast \
        --window 540x960 >"$dir/$who.out" 2>&1 || { cat "$dir/$who.out"; fail "the $who run failed"; }
done
[ "$(sqlite3 "$dir/hand/save.db" "SELECT value FROM kv WHERE key = 'tutorial_hand_seen';")" = 1 ] ||
    fail "the drag did not store the swipe hand as seen"

# The pause: Escape during a run opens the settings' switches under PAUSED, and for the
# two seconds it stays open nothing behind it moves; Escape again goes on.
mkdir -p "$dir/pause"
cat >"$dir/pause.txt" <<SCRIPT
waitfor mainUI
click BigTapToPlayButton
wait 3
screenshot $dir/shots/pause-before.png
key Escape
wait 0.2
expect SettingsTitle PAUSED
screenshot $dir/shots/pause.png
wait 2
screenshot $dir/shots/pause-held.png
key Escape
wait 0.2
expect-hidden SettingsPanel
quit
SCRIPT
timeout 120 "$exe" --script "$dir/pause.txt" --data-dir "$dir/pause" --seed 5 --fast \
    --window 540x960 >"$dir/pause.out" 2>&1 || { cat "$dir/pause.out"; fail "the pause run failed"; }

# The runner reaches the ladder's foot 5.8 s after the level-end camera takes over (the
# way from the level end's entry at half speed), whatever the degree; the dance starts
# 0.34 k s later and the completed screen comes 0.5 k + 1.5 s later. The dance is pictured
# halfway between the two.
ends=(1 5 11)
for k in "${ends[@]}"; do
    dance=$(awk -v k="$k" 'BEGIN { print 5.8 + 0.42 * k + 0.75 }')
    mkdir -p "$dir/end-$k"
    cat > "$dir/end-$k.txt" <<SCRIPT
waitfor LevelEndCamera 180
wait $dance
screenshot $dir/shots/end-$k-dance.png
waitfor LevelCompleted 180
screenshot $dir/shots/end-$k-completed.png
quit
SCRIPT
    timeout 300 "$exe" --script "$dir/end-$k.txt" --autoplay --levels 1 --end-degree "$k" \
        --data-dir "$dir/end-$k" --seed 5 --fast --window 540x960 >"$dir/end-$k.out" 2>&1 ||
        { cat "$dir/end-$k.out"; fail "the level played to degree $k failed"; }
    grep -q "^level 1: degree $k," "$dir/end-$k.out" ||
        { cat "$dir/end-$k.out"; fail "the level did not end at degree $k"; }
done

# The run's feedback without its effects, at the same moments (the merge and the deposit of
# the run above; a hit on the first spike, the runner steered into it), and the completed
# screen at degrees 1, 5 and 11 without the computer player, so that it stays up while its
# stars fill and its pay counts. The five runs go side by side.
sed -e "s|$dir/shots/|$dir/plain/|" -e '/deposit.png/q' "$dir/run.txt" >"$dir/run-plain.txt"
echo quit >>"$dir/run-plain.txt"
hit_script() { # OUT_DIR: tap, steer into the first spike, picture the moment before and the hit
    printf 'waitfor mainUI\nclick BigTapToPlayButton\nwait 6.5\ndrag 700 500 200 500 0.5\n'
    printf 'wait 1.0667\nscreenshot %s/hit-before.png\nwait 0.1\nscreenshot %s/hit.png\n' "$1" "$1"
}
reward_script() { # DEGREE: the completed screen as it opens and once it has filled
    printf 'waitfor LevelCompleted 180\nscreenshot %s/shots/reward-%s-open.png\n' "$dir" "$1"
    printf 'wait 1.3\nscreenshot %s/shots/reward-%s.png\nquit\n' "$dir" "$1"
}
{ hit_script "$dir/plain"; echo quit; } >"$dir/hit-plain.txt"
{ hit_script "$dir/shots"; reward_script 1; } >"$dir/reward-1.txt"
for k in 5 11; do
    { printf 'waitfor mainUI\nclick BigTapToPlayButton\n'; reward_script "$k"; } >"$dir/reward-$k.txt"
done
pids=()
for name in run-plain hit-plain reward-1 reward-5 reward-11; do
    mkdir -p "$dir/$name"
    extra=()
    case "$name" in
    run-plain) extra=(--autoplay --levels 1 --no-effects) ;;
    hit-plain) extra=(--no-effects) ;;
    reward-*) extra=(--end-degree "${name#reward-}") ;;
    esac
    timeout 300 "$exe" --script "$dir/$name.txt" "${extra[@]}" --data-dir "$dir/$name" --seed 5 \
        --fast --window 540x960 >"$dir/$name.out" 2>&1 &
    pids+=("$!")
done
i=0
for name in run-plain hit-plain reward-1 reward-5 reward-11; do
    wait "${pids[$i]}" || { cat "$dir/$name.out"; fail "the $name run failed"; }
    i=$((i + 1))
done

# Every picture: 540 x 960 and far from uniform.
status=0
"$check" "$dir/shots/main.png" 540 960 200 || status=1
"$check" "$dir/shots/run.png" 540 960 200 || status=1
# Each moment of the level differs from the one before it in a tenth of its pixels or more.
previous=run
for shot in merge deposit flight ladder dance; do
    "$check" "$dir/shots/$shot.png" 540 960 200 --differs "$dir/shots/$previous.png" 10 || status=1
    previous=$shot
done
# The completed screen's CLAIM button is green around its centre (canvas (540, 740) of
# 1080 x 1920, y up: (270, 590) in the picture).
"$check" "$dir/shots/completed.png" 540 960 200 --near 270 590 72 190 100 40 30 || status=1
# The shop: its dark header across the top, and its window's light panel below the cells
# (the middle of the screen is left to the display cubes).
"$check" "$dir/shots/shop-epic.png" 540 960 200 --near 270 20 26 31 61 10 4 \
    --near 270 922 223 228 248 16 6 || status=1
# The sound switch (on for a new player) shows its green track.
"$check" "$dir/shots/settings.png" 540 960 200 --near 405 350 77 204 115 40 8 || status=1
# Every degree's ending: the runner's blue in view at the top of the climb (about 2,000
# pixels of it; none when something hides the runner) and, dimmed, under the completed
# screen; no large black area (the inside of something the camera drove into); and each
# degree's picture its own.
for k in "${ends[@]}"; do
    differs=()
    [ "$k" = 1 ] || differs=(--differs "$dir/shots/end-1-dance.png" 10)
    "$check" "$dir/shots/end-$k-dance.png" 540 960 200 --count 38 95 200 30 500 --dark 40 15 \
        "${differs[@]}" || status=1
    "$check" "$dir/shots/end-$k-completed.png" 540 960 200 --count 13 32 62 10 500 --dark 40 15 \
        --near 270 590 72 190 100 40 30 || status=1
done
# Each effect where it shows (in the picture's pixels, from the top-left): the merged value
# and its burst above the stack, the "+value" labels over the deposit gate, the hit's
# "-value", sparks and flash at the spike. Without the effects the same moment differs there
# by nothing (0 %) and outside it by at most the camera's shake (1 %); with them by 7 to 17 %.
effect() { # NAME X Y W H PERCENT_BEFORE PERCENT_PLAIN
    "$check" "$dir/shots/$1.png" 540 960 200 --differs-in "$dir/shots/$1-before.png" "$2" "$3" \
        "$4" "$5" "$6" --differs-in "$dir/plain/$1.png" "$2" "$3" "$4" "$5" "$7" || status=1
}
effect merge-pop 190 520 120 150 10 3
effect deposit 170 380 200 170 10 3
effect hit 200 540 130 270 10 5
# The reward moment: the "+N" of the pay counted up from "+0" (the digits' region); degree 1
# fills the first star (dim when the screen opened), degree 5 the second (dim at degree 1),
# degree 11 the third (dim at degree 5). The stars' regions: 84 or 104 pixels square at
# (170, 295), (270, 270) and (370, 295).
for k in 1 5 11; do
    "$check" "$dir/shots/reward-$k.png" 540 960 200 --near 270 590 72 190 100 40 30 \
        --differs-in "$dir/shots/reward-$k-open.png" 140 445 130 60 3 || status=1
done
"$check" "$dir/shots/reward-1.png" 540 960 200 \
    --differs-in "$dir/shots/reward-1-open.png" 128 253 84 84 15 || status=1
"$check" "$dir/shots/reward-5.png" 540 960 200 \
    --differs-in "$dir/shots/reward-1.png" 218 218 104 104 15 || status=1
"$check" "$dir/shots/reward-11.png" 540 960 200 \
    --differs-in "$dir/shots/reward-5.png" 328 253 84 84 30 || status=1
# Every picture is its committed reference (tests/ui/proof-reference, taken with the
# renderer's exact per-pixel lighting) drawn within a small difference: at most MATCH_PERCENT
# of the pixels differ by more than MATCH_TOLERANCE in a channel. When the scene changes on
# purpose, KEEP_SHOTS=1 keeps the new pictures to replace the references with.
reference="$(cd "$(dirname "$0")" && pwd)/proof-reference"
for f in "$reference"/*.png; do
    "$check" "$dir/shots/$(basename "$f")" 540 960 1 \
        --matches "$f" "${MATCH_TOLERANCE:-16}" "${MATCH_PERCENT:-2}" || status=1
done
# The swipe hand's path over the lower third: canvas x 540 +- 420, y 120 to 400 (y up),
# in the picture the 420 x 140 pixels at x 60, y 760. The hand covers a part of it in the frame
# before the drag, unlike the same moment of a player who has seen it and unlike the
# frame after the drag.
hand_box=(60 760 420 140)
# The pause overlay over the middle of the screen (the settings window, 880 x 980 canvas
# units about the centre: the 440 x 490 pixels at x 50, y 215) against the run a moment
# before; and two seconds into the pause the whole picture is as it was.
"$check" "$dir/shots/pause.png" 540 960 200 \
    --differs-in "$dir/shots/pause-before.png" 50 215 440 490 30 || status=1
"$check" "$dir/shots/pause-held.png" 540 960 200 --matches "$dir/shots/pause.png" 16 1 ||
    status=1
"$check" "$dir/shots/hand.png" 540 960 200 --differs-in "$dir/shots/hand-seen.png" \
    "${hand_box[@]}" 8 --differs-in "$dir/shots/hand-dragged.png" "${hand_box[@]}" 8 || status=1
[ "$status" = 0 ] || fail "a screenshot check failed"

timeout 120 "$exe" --bench-frames 60 --data-dir "$dir/bench" --seed 5 --window 540x960 \
    >"$dir/bench.out" 2>&1 || { cat "$dir/bench.out"; fail "--bench-frames failed"; }
for line in "bench: 60 frames" "frame time median: " "frame time p99: " \
    "draw calls per frame (mean): " "start-up to first drawn main screen: "; do
    grep -q "^$line" "$dir/bench.out" || { cat "$dir/bench.out"; fail "no '$line' in the report"; }
done
echo "1 passed, 0 failed"
