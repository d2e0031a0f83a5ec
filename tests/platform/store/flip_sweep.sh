#!/usr/bin/env bash
# Flips every byte of a small save once and starts the game on each damaged copy: the level
# the main screen shows must never be behind the level of the backup beside the save.
#
# Two saves are swept, both made by the game itself:
#   - a save at rest: three levels played and claimed, the game quit (save.db holds every
#     commit, its backup the last claim);
#   - a save caught in play: the files copied while a fourth level is being claimed, as a
#     kill would leave them (save.db, save.db-wal and the backup), when there is a log.
# Byte i of each file gets bit i mod 8 flipped (so every bit position is tried), in a copy
# of the folder of its own, and the game starts there with a UI script that reads the
# level on the main screen and quits. Each start is counted as one of:
#   same     the level shown is the backup's and nothing was repaired (the flip hit bytes
#            the save does not use, or a value the backup holds too);
#   repaired the save was moved aside and the backup (or a sound part) used;
#   ahead    the level shown is above the backup's (the save held more, or the flip raised
#            a stored level: SQLite keeps no checksum of the values themselves);
#   behind   the level shown is below the backup's: a failure;
#   crashed  the start did not reach the main screen or did not exit cleanly: a failure.
# Prints the counts and exits 1 when any start went behind or crashed.
#
# Usage: flip_sweep.sh CUBEWAY [JOBS]   (JOBS parallel starts, default 6; a few minutes)
set -euo pipefail

exe="$(realpath "${1:?usage: flip_sweep.sh CUBEWAY [JOBS]}")"
jobs="${2:-6}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v sqlite3 >/dev/null || { echo "flip sweep: needs the sqlite3 command"; exit 1; }

level_of() { sqlite3 -readonly "$1" "SELECT value FROM kv WHERE key = 'level'" 2>/dev/null || true; }

# The save at rest.
mkdir -p "$work/rest"
"$exe" --headless --fast --autoplay --levels 3 --seed 3 --no-analytics --data-dir "$work/rest" \
    >"$work/make.out" 2>&1 || { cat "$work/make.out"; echo "flip sweep: making the save failed"; exit 1; }
rm -f "$work/rest/game.log" "$work/rest/cubeway.lock"

# The save caught in play: copied as soon as the backup holds the next claim.
mkdir -p "$work/play" "$work/running"
cp "$work/rest/save.db" "$work/rest/save.db.bak" "$work/running/"
rest_level="$(level_of "$work/rest/save.db.bak")"
"$exe" --headless --fast --autoplay --levels 2 --seed 4 --no-analytics --data-dir "$work/running" \
    >"$work/running.out" 2>&1 &
running=$!
for _ in $(seq 2000); do
    if [ "$(level_of "$work/running/save.db.bak")" = $((rest_level + 1)) ]; then
        for f in save.db save.db-wal save.db.bak; do
            [ -e "$work/running/$f" ] && cp "$work/running/$f" "$work/play/"
        done
        break
    fi
    sleep 0.005
done
wait "$running" || true

# One start on a copy of folder $1 with bit (offset mod 8) of byte offset of file $2
# flipped; prints "<save> <file> <offset> <outcome> <level shown>".
one_start() {
    local source=$1 file=$2 offset=$3
    local dir
    dir="$(mktemp -d "$work/start.XXXXXX")"
    cp "$source"/save.db* "$dir/"
    local byte
    byte=$(od -An -tu1 -j "$offset" -N1 "$dir/$file" | tr -d ' ')
    printf "\\$(printf '%03o' $((byte ^ (1 << (offset % 8)))))" |
        dd of="$dir/$file" bs=1 seek="$offset" count=1 conv=notrunc status=none
    local backup_level shown rc=0
    backup_level="$(level_of "$source/save.db.bak")"
    printf 'waitfor BigTapToPlayButton\nwait 0.2\nexpect LevelText LEVEL %s\nquit\n' \
        "$backup_level" >"$dir/read.txt"
    "$exe" --headless --fast --no-analytics --seed 1 --data-dir "$dir" --script "$dir/read.txt" \
        >"$dir/out" 2>&1 || rc=$?
    local outcome
    if [ "$rc" = 0 ]; then
        shown=$backup_level
        if find "$dir" -maxdepth 1 -name 'save.db.corrupt-*' | grep -q .; then
            outcome=repaired
        else
            outcome=same
        fi
    elif [ "$rc" = 3 ] && shown="$(sed -n 's/^found: LevelText reads "LEVEL \([0-9-]*\)"$/\1/p' "$dir/out")" &&
        [ -n "$shown" ]; then
        if ((shown < backup_level)); then outcome=behind; else outcome=ahead; fi
    else
        shown=none
        outcome=crashed
        cp "$dir/out" "$work/crashed-$file-$offset.out"
    fi
    echo "$(basename "$source") $file $offset $outcome $shown"
    rm -rf "$dir"
}
export -f one_start level_of
export exe work

sweep() { # folder file
    local size
    size=$(stat -c %s "$1/$2")
    seq 0 $((size - 1)) | xargs -P "$jobs" -I{} bash -c 'one_start "$0" "$1" {}' "$1" "$2"
}

started=$(date +%s)
{
    sweep "$work/rest" save.db
    if [ -s "$work/play/save.db-wal" ]; then
        sweep "$work/play" save.db
        sweep "$work/play" save.db-wal
    else
        echo "flip sweep: no write-ahead log caught in play; only the save at rest swept" >&2
    fi
} >"$work/results"

summary() { # save file
    awk -v save="$1" -v file="$2" '$1 == save && $2 == file {n[$4]++; total++}
        END {if (total) printf "  %-20s %6d starts: %d same, %d repaired, %d ahead, %d behind, %d crashed\n",
             save " " file, total, n["same"], n["repaired"], n["ahead"], n["behind"], n["crashed"]}' \
        "$work/results"
}
echo "flip sweep: every byte of the save flipped once, one start each ($(($(date +%s) - started)) s, $jobs at a time)"
echo "  backup level: at rest $(level_of "$work/rest/save.db.bak"), in play $(level_of "$work/play/save.db.bak")"
summary rest save.db
summary play save.db
summary play save.db-wal
bad=$(awk '$4 == "behind" || $4 == "crashed"' "$work/results" | wc -l)
awk '$4 == "behind" || $4 == "crashed" {print "  " $0}' "$work/results" | head -n 20
for f in "$work"/crashed-*.out; do
    [ -e "$f" ] || continue
    echo "  $(basename "$f"):"
    tail -n 5 "$f" | sed 's/^/    /'
    break
done
total=$(wc -l <"$work/results")
echo "flip sweep: $total starts, $bad behind the backup or crashed"
[ "$bad" = 0 ]
