#!/usr/bin/env bash
# --render-level draws a level seen from above: the picture has the size the map reports
# (strips of 240 px side by side, as tall as the window), is not blank, shows every loose
# cube the generator placed, and changes with the seed; a bad --out is refused.
#
#   level_map.sh EXE
set -euo pipefail
exe="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
unset DISPLAY
export SDL_AUDIODRIVER=dummy

for seed in 1 2; do
    "$exe" --render-level 3 --seed "$seed" --out "$dir/map$seed.png" >"$dir/out$seed" 2>"$dir/err$seed" ||
        { echo "FAIL: seed $seed: exit status $?"; tail -5 "$dir/err$seed"; exit 1; }
done

/usr/bin/python3 - "$dir" <<'PY'
import re, sys
from pathlib import Path
from PIL import Image
d = Path(sys.argv[1])
pictures = []
for seed in (1, 2):
    line = (d / f"out{seed}").read_text()
    m = re.search(r"level map: level 3, seed (\d+), (\d+) strips, (\d+)x(\d+) px, "
                  r"(\d+) collectibles drawn of (\d+) placed", line)
    assert m, line
    strips, width, height, drawn, placed = map(int, m.groups()[1:])
    assert int(m[1]) == seed
    assert width == max(540, strips * 240) and height == 960, m.groups()
    assert drawn == placed and placed > 0, f"seed {seed}: {drawn} of {placed} cubes drawn"
    picture = Image.open(d / f"map{seed}.png").convert("RGB")
    assert picture.size == (width, height), picture.size
    colours = picture.getcolors(maxcolors=1 << 20)
    assert colours is not None and len(colours) > 50, f"seed {seed}: a nearly blank picture"
    pictures.append(picture)
assert pictures[0].tobytes() != pictures[1].tobytes(), "the seed does not change the map"
print("maps of level 3 at seeds 1 and 2: sized, drawn, every cube shown, different")
PY

# The picture's folder must exist; nothing else is touched.
set +e
"$exe" --render-level 3 --out "$dir/no/such/map.png" >"$dir/bad" 2>&1
code=$?
set -e
[ "$code" = 2 ] || { echo "FAIL: a missing --out folder exited $code, not 2"; exit 1; }
grep -q "does not exist" "$dir/bad" || { echo "FAIL: no message for the missing folder"; exit 1; }
echo "a missing folder for --out is refused"
