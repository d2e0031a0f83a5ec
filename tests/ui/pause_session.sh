#!/usr/bin/env bash
# Escape (a phone's Back) through the UI script, headless: on the main screen it does
# nothing; it closes the shop and the settings; during a run it opens the pause overlay
# (the settings' switches under "PAUSED" with "CONTINUE"), during which the game time
# stands still, and it closes it again; the run then finishes as usual.
set -euo pipefail
exe="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

cat > "$dir/pause.txt" <<'SCRIPT'
waitfor mainUI
wait 0.4
key Escape
wait 0.2
expect-shown mainUI
expect-hidden SettingsPanel
click ShopButton
expect-shown ShopPanel
key Escape
wait 0.2
expect-hidden ShopPanel
click SettingsButton
expect-shown SettingsPanel
key Escape
wait 0.2
expect-hidden SettingsPanel
click BigTapToPlayButton
wait 1.5
key Escape
wait 0.2
expect-shown SettingsPanel
expect SettingsTitle PAUSED
expect SettingsCloseButton CONTINUE
wait 3
expect-shown SettingsPanel
key Escape
wait 0.2
expect-hidden SettingsPanel
expect SettingsTitle SETTINGS
expect SettingsCloseButton CLOSE
wait 1
key Escape
wait 0.5
click SettingsCloseButton
wait 0.2
expect-hidden SettingsPanel
waitfor LevelCompleted 180
quit
SCRIPT
"$exe" --headless --fast --script "$dir/pause.txt" --data-dir "$dir" --seed 11 \
    >"$dir/out" 2>&1 || { tail -20 "$dir/out"; fail "the scripted session failed"; }

# Two pauses (Escape, then the CONTINUE button): each resumed at the game time it paused.
paused=($(grep -o "PauseMenu: paused at game time [0-9.]*" "$dir/out" | awk '{print $NF}'))
resumed=($(grep -o "PauseMenu: resumed at game time [0-9.]*" "$dir/out" | awk '{print $NF}'))
[ "${#paused[@]}" = 2 ] && [ "${#resumed[@]}" = 2 ] ||
    fail "expected two pauses and two resumes, found ${#paused[@]} and ${#resumed[@]}"
for i in 0 1; do
    [ "${paused[$i]}" = "${resumed[$i]}" ] ||
        fail "pause $((i + 1)): the game time ran on from ${paused[$i]} to ${resumed[$i]} s"
done
echo "Escape: nothing on the main screen, closes the shop and the settings, pauses a run" \
    "(game time held at ${paused[0]} and ${paused[1]} s)"
