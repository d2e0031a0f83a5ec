#!/usr/bin/env bash
# The game's icon, drawn by `cubeway --render-icon` (SDL's offscreen driver unless
# SDL_VIDEODRIVER says otherwise): at the smallest and the largest size it is square, of
# that size, and shows the gold 2048 cube (a fifth of the picture at least), its dark
# number and the blue runner. The committed icons of every size (packaging/icons/, what
# the package installs) pass the same checks. A --render-icon whose --out cannot be
# written exits non-zero.
#
#   icon_render.sh CUBEWAY PNG_CHECK SOURCE_DIR
set -euo pipefail
exe="$1"
png_check="$2"
source_dir="$3"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
failed=0
fail() {
    echo "FAIL: $1"
    failed=$((failed + 1))
}

# The picture holds the cube, its number and the runner, each in a share of the pixels.
check_icon() {
    local file="$1" size="$2" area=$(($2 * $2))
    "$png_check" "$file" "$size" "$size" 200 \
        --count 170 130 0 90 $((area / 5)) \
        --count 46 34 8 20 $((area / 100)) \
        --count 30 90 220 45 $((area / 200)) || fail "$file does not show the cube and the runner"
}

for size in 64 512; do
    "$exe" --render-icon "$size" --out "$dir/icon-$size.png" --data-dir "$dir/data" \
        --no-analytics >"$dir/out-$size.txt" 2>&1 ||
        { tail -n 5 "$dir/out-$size.txt"; fail "--render-icon $size exited with status $?"; continue; }
    check_icon "$dir/icon-$size.png" "$size"
done

for size in 64 128 256 512; do
    file="$source_dir/packaging/icons/hicolor/${size}x${size}/apps/org.cubeway.cubeway.png"
    [ -f "$file" ] || { fail "no committed icon $file"; continue; }
    check_icon "$file" "$size"
done

# A folder that exists but takes no new file (/proc): the run ends with an error naming it.
if "$exe" --render-icon 64 --out /proc/cubeway-icon.png --data-dir "$dir/data" --no-analytics \
    >"$dir/out-proc.txt" 2>&1; then
    fail "an icon that could not be written exited with status 0"
fi
grep -q "cannot write screenshot /proc/cubeway-icon.png" "$dir/out-proc.txt" ||
    fail "the error does not name the file that could not be written"

if [ "$failed" -ne 0 ]; then
    echo "0 passed, $failed failed"
    exit 1
fi
echo "1 passed, 0 failed"
