#!/usr/bin/env bash
# The balancing report on two levels and two seeds: every CSV row matches what the game
# itself prints when that level is played at that seed, a second report gives the same
# CSV byte for byte, and the page is written with its plots.
#
#   balance_report.sh EXE SOURCE_DIR
set -euo pipefail
exe="$1"
src="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

"$src/scripts/balance" --seeds 2 --levels 3-4 --jobs 2 --game "$exe" --out "$dir/a" >/dev/null
"$src/scripts/balance" --seeds 2 --levels 3-4 --jobs 2 --game "$exe" --out "$dir/b" >/dev/null
cmp "$dir/a/results.csv" "$dir/b/results.csv" || { echo "FAIL: two reports differ"; exit 1; }
grep -q "<svg" "$dir/a/index.html" || { echo "FAIL: the page has no plots"; exit 1; }

for level in 3 4; do
    for seed in 1 2; do
        "$exe" --headless --fast --autoplay --levels 1 --start-level "$level" --seed "$seed" \
            --data-dir "$dir/play-$level-$seed" --no-analytics >"$dir/out-$level-$seed" 2>/dev/null
    done
done

/usr/bin/python3 - "$dir" <<'PY'
import csv, re, sys
from pathlib import Path
d = Path(sys.argv[1])
rows = list(csv.DictReader(open(d / "a" / "results.csv")))
assert [(r["level"], r["seed"]) for r in rows] == [("3", "1"), ("3", "2"), ("4", "1"), ("4", "2")], rows
for r in rows:
    out = (d / f"out-{r['level']}-{r['seed']}").read_text()
    played = re.search(r"^level (\d+): degree (\d+), point (\d+), collectable total (\d+), "
                       r"cubes (\d+),", out, re.M)
    books = re.search(r"^books of level (\d+): seed (\d+), pay (\d+), run ([\d.]+) s, "
                      r"stacked (\d+),.*deposited (\d+) \((\d+) cubes\)", out, re.M)
    assert played and books, out
    want = {"level": played[1], "degree": played[2], "point": played[3],
            "collectable_total": played[4], "cubes_counted": played[5], "seed": books[2],
            "money_paid": books[3], "run_seconds": f"{float(books[4]):.2f}",
            "value_stacked": books[5], "value_deposited": books[6], "deposits": books[7]}
    for key, value in want.items():
        assert r[key] == value, f"level {r['level']} seed {r['seed']}: {key} {r[key]} != {value}"
    assert 0 <= int(r["value_lost"]) <= int(r["value_stacked"]), r
print(f"{len(rows)} rows match the game's own lines; the CSV repeats")
PY
