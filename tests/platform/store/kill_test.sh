#!/usr/bin/env bash
# Kills the headless game with SIGKILL at random moments, many times over, on one data
# directory, and checks after every kill that the save is whole and consistent:
#
#   - save.db (and save.db.bak) pass PRAGMA quick_check and hold integers only;
#   - nothing committed went backwards: the level, the upgrade levels and the owned cube
#     materials never drop below the state read after the previous kill, and the backup
#     (written after every claim and purchase, from the committed save) is never ahead
#     of the save;
#   - claims and purchases are whole: the money equals what the last claim stored (the
#     "Level:N:Coin" analytics event of the completed level) or the previous state's
#     money, less the prices of exactly the upgrades and materials bought since, along
#     the game's price lists;
#   - every level the run started is in the save: its "level_started" analytics event
#     comes at the tap that starts it, after the claim that stored it had returned;
#   - the selection names one series, and one the player owns;
#   - level 1's swipe hand, once stored as seen (1), stays seen; only a play run stores
#     it, and the backup never holds it seen before the save does;
#   - every start after a kill succeeds (the run exits 0 or dies by our SIGKILL) and
#     resumes from the stored state, and no start restores the backup or moves the save
#     aside (the save was sound, so there is nothing to repair);
#   - a second copy of the game, started on the same folder at a random moment of about
#     one run in four, exits with status 2 and a message naming the folder and the first
#     copy's process while the first holds the folder, and writes nothing;
#   - after about one kill in six, one random bit of save.db-wal or save.db is flipped.
#     The next start may then repair the save (move it aside, restore the backup), but
#     the level, the upgrade levels and the owned materials it plays on and stores never
#     fall behind the backup as it was at the flip. The exact money and claim checks
#     start again from the state that run stores.
#
# Runs alternate between two kinds, each resuming from whatever the last one stored:
# "play" runs (the computer player plays and claims 1 to 3 levels) and "shop" runs (a UI
# script checks the main screen shows the stored level, money and prices, then buys
# upgrades and buys or selects cube materials in the shop). A run never claims and buys
# both, which keeps the money check exact. Each run is killed after a random delay,
# uniform between 0 and a little more than the run's own duration (measured on the runs
# that ended by themselves), so kills land in start-up, play, claims and purchases. Once
# a player has bought everything, a new player (a new data directory) starts, so that
# purchases go on. A last run without a kill checks that the last save opens too.
#
# Usage: kill_test.sh CUBEWAY [KILLS [SEED]]
#   KILLS (default 200, also the environment variable KILLS) kills to make; a manual soak
#   run takes e.g. KILLS=2000. SEED (also KILL_SEED; default from the clock) makes the
#   choices of run kinds, run seeds, scripts and kill delays repeatable (not the timing of
#   the kills themselves: the machine decides what the game has done after a delay).
#   KEEP=1 keeps the data directory.
set -euo pipefail

exe="${1:?usage: kill_test.sh CUBEWAY [KILLS [SEED]]}"
kills_wanted="${2:-${KILLS:-200}}"
seed="${3:-${KILL_SEED:-$(( $(date +%s%N) % 1000000007 ))}}"
RANDOM=$seed

work="$(mktemp -d)"
snap="$work/snap"
mkdir -p "$snap"
keep="${KEEP:-0}"
pid=""
cleanup() {
    # A run still going when the test is stopped goes with it.
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    if [ "$keep" = 1 ]; then echo "kill test: data kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# ---- the game's rules the checks need ---------------------------------------------------
# The upgrade price list shared by both tracks (src/ui/GUIManager.h, _money); a level
# beyond it pays its last entry (PriceAt in src/ui/GUIManagerUpgrades.cpp).
prices=(150 240 380 600 950 1500 2500 4000 6400 9000 15000)
# Material prices per category: Default, Epic, Gorgeous (src/defines/MaterialTypes.h).
category_price=(500 750 1000)
categories=(Default Epic Gorgeous)
# Stored states of a series (ShopItemType): 0 purchasable, 1 rewarded, 3 owned ("Hold");
# 2 ("Selected") only ever lives in the shop's cells, never in the save.
owned=3
# Highest upgrade levels (Model.h).
max_income=9
max_free=10
# The state as an array: level, money, income level, free-cube level, the 18 inventory
# entries (category x 6 + series), the selection code (category x 100 + series x 11) and
# whether level 1's swipe hand was seen.
keys=(level money_amount income_mult free_cube)
for prefix in def_inventory epic_inventory gorge_inventory; do
    for i in 0 1 2 3 4 5; do keys+=("$prefix$i"); done
done
keys+=(selected_mat_index tutorial_hand_seen)
I_LEVEL=0 I_MONEY=1 I_INCOME=2 I_FREE=3 I_INV=4 I_SEL=22 I_HAND=23

price() {
    local k=$1
    ((k < 0)) && k=0
    ((k > 10)) && k=10
    echo "${prices[k]}"
}

upgrade_cost() { # from to
    local k total=0
    for ((k = $1; k < $2; k++)); do total=$((total + $(price "$k"))); done
    echo "$total"
}

# ---- bookkeeping --------------------------------------------------------------------------
kills=0 runs=0 completed=0 restores=0 claims=0 upgrades=0 materials=0 selections=0
play_kills=0 shop_kills=0
seconds=0 refused=0 flips=0 flip_repairs=0 flipped=0 flip_what=""
run_kind="" run_seed=0 delay_ms=0 run_exit=0
log_offset=0 analytics_offset=0

describe() { # array name
    local -n s=$1
    local text="level ${s[I_LEVEL]} money ${s[I_MONEY]} income ${s[I_INCOME]} free cube ${s[I_FREE]}"
    local c i owned_list=""
    for c in 0 1 2; do
        for i in 0 1 2 3 4 5; do
            local v=${s[I_INV + c * 6 + i]}
            [ "$v" != 0 ] && owned_list+=" ${categories[c]}$i=$v"
        done
    done
    echo "$text, materials [${owned_list# }], selection ${s[I_SEL]}, hand seen ${s[I_HAND]}"
}

fail() {
    echo "kill test FAILED: $1"
    echo "  seed $seed (repeat the choices with KILL_SEED=$seed), after $kills kills in $runs runs"
    echo "  this run: $run_kind, run seed $run_seed, kill delay ${delay_ms} ms, exit status $run_exit"
    [ -n "${P+x}" ] && echo "  state before the run: $(describe P)"
    [ -n "${C+x}" ] && [ "${#C[@]}" -gt 0 ] && echo "  state after the run:  $(describe C)"
    [ -n "${B+x}" ] && [ "${#B[@]}" -gt 0 ] && echo "  backup after the run: $(describe B)"
    if [ -f "$work/run.out" ]; then
        echo "  the run's output (last lines without info):"
        grep -v '\[info\]' "$work/run.out" | tail -n 15 | sed 's/^/    /'
    fi
    keep=1
    echo "0 passed, 1 failed"
    exit 1
}

# Reads a copy of a database into the array named $2, normalised as the game reads it
# (a missing key is 0, a level below 1 is 1). Fails on a damaged file or a value that is
# no integer. An absent file reads as the empty store.
read_state() {
    local file=$1 what=$3
    local -n out=$2
    local -A kv=()
    if [ -e "$file" ]; then
        local check
        check="$(sqlite3 -batch "$file" 'PRAGMA quick_check' 2>&1)" || true
        [ "$check" = ok ] || fail "$what does not pass PRAGMA quick_check: $check"
        local has_kv
        has_kv="$(sqlite3 -batch "$file" "SELECT count(*) FROM sqlite_schema WHERE name = 'kv'" 2>&1)"
        if [ "$has_kv" = 1 ]; then
            local key value type
            while IFS='|' read -r key value type; do
                [ "$type" = integer ] || fail "$what: key '$key' holds $type '$value', not an integer"
                kv[$key]=$value
            done < <(sqlite3 -batch "$file" 'SELECT key, value, typeof(value) FROM kv' 2>&1)
        elif [ "$has_kv" != 0 ]; then
            fail "$what cannot be read: $has_kv"
        fi
    fi
    out=()
    local k
    for k in "${keys[@]}"; do out+=("${kv[$k]:-0}"); done
    ((out[I_LEVEL] < 1)) && out[I_LEVEL]=1
    return 0
}

# Copies the save (with its write-ahead log and index) and the backup to the scratch
# folder and reads the copies: the sqlite3 command would otherwise checkpoint the log
# the next start must recover by itself.
read_after_kill() {
    rm -f "$snap"/*
    local f
    for f in save.db save.db-wal save.db-shm save.db.bak; do
        [ -e "$data/$f" ] && cp "$data/$f" "$snap/$f"
    done
    if [ "$save_existed" = 1 ] && [ ! -e "$data/save.db" ]; then
        fail "save.db is gone"
    fi
    [ -e "$data/save.db" ] && save_existed=1
    read_state "$snap/save.db" C "save.db"
    if [ -e "$snap/save.db.bak" ]; then
        read_state "$snap/save.db.bak" B "the backup save.db.bak"
        backup_exists=1
    else
        [ "$backup_existed" = 1 ] && fail "the backup save.db.bak is gone"
        B=()
        backup_exists=0
    fi
}

# ---- checks ---------------------------------------------------------------------------
# Checks that state $2 follows from state $1 by whole purchases only (no claim between):
# the same level, upgrade levels and owned materials never lower, and the money lower by
# exactly their prices. $3 names the pair in messages. Sets bought_upgrades and
# bought_materials.
check_purchases() {
    local -n x=$1 y=$2
    local what=$3
    [ "${y[I_LEVEL]}" = "${x[I_LEVEL]}" ] ||
        fail "$what: the level changed from ${x[I_LEVEL]} to ${y[I_LEVEL]} in a run that claims nothing"
    ((y[I_INCOME] >= x[I_INCOME])) ||
        fail "$what: the income level went back from ${x[I_INCOME]} to ${y[I_INCOME]}"
    ((y[I_FREE] >= x[I_FREE])) ||
        fail "$what: the free-cube level went back from ${x[I_FREE]} to ${y[I_FREE]}"
    ((y[I_INCOME] <= max_income && y[I_FREE] <= max_free)) ||
        fail "$what: an upgrade level beyond its table (income ${y[I_INCOME]}, free cube ${y[I_FREE]})"
    local cost bought="" c i n=0
    cost=$(( $(upgrade_cost "${x[I_INCOME]}" "${y[I_INCOME]}") + $(upgrade_cost "${x[I_FREE]}" "${y[I_FREE]}") ))
    for c in 0 1 2; do
        for i in 0 1 2 3 4 5; do
            local a=${x[I_INV + c * 6 + i]} b=${y[I_INV + c * 6 + i]}
            [ "$a" = "$b" ] && continue
            # The Default category's first series is owned from the start, stored or not.
            ((c == 0 && i == 0)) && [ "$b" = "$owned" ] && continue
            [ "$b" = "$owned" ] && { [ "$a" = 0 ] || [ "$a" = 1 ]; } ||
                fail "$what: ${categories[c]} series $i went from $a to $b"
            if [ "$a" = 0 ]; then
                cost=$((cost + category_price[c]))
                bought+=" ${categories[c]}$i"
                n=$((n + 1))
            fi
        done
    done
    [ $((x[I_MONEY] - y[I_MONEY])) = "$cost" ] ||
        fail "$what: the money went from ${x[I_MONEY]} to ${y[I_MONEY]}, but the upgrades (income ${x[I_INCOME]} -> ${y[I_INCOME]}, free cube ${x[I_FREE]} -> ${y[I_FREE]}) and materials [${bought# }] bought cost $cost: a purchase is only partly stored"
    bought_upgrades=$((y[I_INCOME] - x[I_INCOME] + y[I_FREE] - x[I_FREE]))
    bought_materials=$n
}

# Checks the selection of state $1: one series, and an owned one.
check_selection() {
    local -n s=$1
    local what=$2 code=${s[I_SEL]}
    local c=$((code / 100)) i=$(((code % 100) / 11))
    ((code >= 0 && c <= 2 && code == c * 100 + i * 11 && i <= 5)) ||
        fail "$what: selected_mat_index $code names no series"
    local k
    for ((k = 0; k < 18; k++)); do
        [ "${s[I_INV + k]}" = 2 ] &&
            fail "$what: ${categories[k / 6]} series $((k % 6)) is stored as selected beside selected_mat_index $code"
    done
    ((c == 0 && i == 0)) || [ "${s[I_INV + c * 6 + i]}" = "$owned" ] ||
        fail "$what: the selected ${categories[c]} series $i is not owned (stored ${s[I_INV + c * 6 + i]})"
    return 0
}

# Checks that two states hold the same upgrades, materials and selection.
check_same_purchases() {
    local -n x=$1 y=$2
    local what=$3 k
    for k in $I_INCOME $I_FREE $(seq $I_INV $I_SEL); do
        [ "${x[k]}" = "${y[k]}" ] ||
            fail "$what: ${keys[k]} changed from ${x[k]} to ${y[k]} in a run that buys nothing"
    done
}

# The money a claim of this run stored when it left level $1: the "Level:<5 digits>:Coin"
# event of the level's completion (the money after the pay, which the claim stores).
declare -A coin=()
declare -a started=()
read_analytics() {
    coin=()
    started=()
    [ -e "$data/analytics.jsonl" ] || return 0
    local line
    while IFS= read -r line; do
        if [[ $line =~ \"name\":\"Level:([0-9]+):Coin\",\"value\":([0-9]+)\.0, ]]; then
            coin[$((10#${BASH_REMATCH[1]}))]=${BASH_REMATCH[2]}
        elif [[ $line =~ \"event\":\"level_started\",\"level\":([0-9]+) ]]; then
            started+=("${BASH_REMATCH[1]}")
        fi
    done < <(tail -c +$((analytics_offset + 1)) "$data/analytics.jsonl")
}

# The swipe hand's key of state $1: 0 or 1; with $2, never back from 1 (the state before
# the run), and unchanged in a shop run (which never steers).
check_hand() {
    local -n y=$1
    local what=$2 before=${3:-}
    { [ "${y[I_HAND]}" = 0 ] || [ "${y[I_HAND]}" = 1 ]; } ||
        fail "$what: tutorial_hand_seen holds ${y[I_HAND]}, not 0 or 1"
    [ -n "$before" ] || return 0
    local -n x=$before
    ((y[I_HAND] >= x[I_HAND])) || fail "$what: the swipe hand went back from seen to unseen"
    [ "$kind_key" != shop ] || [ "${y[I_HAND]}" = "${x[I_HAND]}" ] ||
        fail "$what: a shop run stored the swipe hand as seen"
}

# A play run: claims only.
check_play_run() {
    check_same_purchases P C "save.db"
    ((C[I_LEVEL] >= P[I_LEVEL])) ||
        fail "save.db went back from level ${P[I_LEVEL]} to ${C[I_LEVEL]}: a stored claim was lost"
    if ((${#started[@]} > 0)) && [ "${started[0]}" != "${P[I_LEVEL]}" ]; then
        fail "the run started level ${started[0]} first, but the save held level ${P[I_LEVEL]}"
    fi
    local l
    for l in "${started[@]}"; do
        ((C[I_LEVEL] >= l)) ||
            fail "the run started level $l after claiming it, but save.db holds level ${C[I_LEVEL]}: a finished claim was lost"
    done
    for ((l = P[I_LEVEL]; l < C[I_LEVEL]; l++)); do
        [ -n "${coin[$l]+x}" ] ||
            fail "save.db holds level ${C[I_LEVEL]}, but level $l was not completed in this run"
    done
    if ((C[I_LEVEL] == P[I_LEVEL])); then
        [ "${C[I_MONEY]}" = "${P[I_MONEY]}" ] ||
            fail "the money changed from ${P[I_MONEY]} to ${C[I_MONEY]} without a claim"
    else
        local stored=${coin[$((C[I_LEVEL] - 1))]}
        [ "${C[I_MONEY]}" = "$stored" ] ||
            fail "save.db holds level ${C[I_LEVEL]} with money ${C[I_MONEY]}, but the claim of level $((C[I_LEVEL] - 1)) stored $stored: a claim is only partly stored"
    fi
    claims=$((claims + C[I_LEVEL] - P[I_LEVEL]))
    # A backup written by this run is the state after one of its claims.
    if [ "$backup_exists" = 1 ] && [ "${B[*]}" != "${prevB[*]:-}" ]; then
        check_same_purchases P B "save.db.bak"
        ((B[I_LEVEL] > P[I_LEVEL])) ||
            fail "the backup changed in this run but holds no claim of it (level ${B[I_LEVEL]})"
        ((B[I_LEVEL] <= C[I_LEVEL])) ||
            fail "the backup holds level ${B[I_LEVEL]} but save.db only ${C[I_LEVEL]}: a stored claim was lost"
        local stored=${coin[$((B[I_LEVEL] - 1))]:-none}
        [ "${B[I_MONEY]}" = "$stored" ] ||
            fail "the backup holds level ${B[I_LEVEL]} with money ${B[I_MONEY]}, but that claim stored $stored"
    fi
}

# A shop run: purchases only.
check_shop_run() {
    check_purchases P C "save.db"
    upgrades=$((upgrades + bought_upgrades))
    materials=$((materials + bought_materials))
    [ "${C[I_SEL]}" != "${P[I_SEL]}" ] && selections=$((selections + 1))
    # A backup written by this run lies between the state before the run and the save.
    if [ "$backup_exists" = 1 ] && [ "${B[*]}" != "${prevB[*]:-}" ]; then
        check_purchases P B "the backup against the state before the run"
        check_purchases B C "save.db against the backup"
    fi
}

# What the start-up of the run logged about the save: a restore or a file moved aside
# means the save was judged unusable, though it was read as sound before the run. The
# one warning allowed is an empty save with no backup yet (the very first start killed
# before its first write), which simply starts a new save.
check_start_up() {
    local lines
    lines="$(tail -c +$((log_offset + 1)) "$data/game.log" 2>/dev/null |
        grep '\[store\] \[\(error\|warning\)\]' |
        grep -v 'holds nothing (.*) and there is no backup at .*; starting with an empty store' || true)"
    local aside
    aside="$(find "$data" -maxdepth 1 -name '*.corrupt-*' | head -n 3)"
    if [ -n "$lines" ] || [ -n "$aside" ]; then
        restores=$((restores + 1))
        fail "the start-up after a kill repaired a save that was sound: ${lines:-$aside}"
    fi
}

# After a flipped bit: state $2 (after the run) holds no less progress than $1 (the backup
# at the flip): level, upgrade levels, owned materials.
check_not_behind() {
    local -n x=$1 y=$2
    local what=$3 k
    ((y[I_LEVEL] >= x[I_LEVEL])) ||
        fail "$what: the level went behind the backup's, from ${x[I_LEVEL]} to ${y[I_LEVEL]}"
    for k in $I_INCOME $I_FREE; do
        ((y[k] >= x[k])) || fail "$what: ${keys[k]} went behind the backup's, from ${x[k]} to ${y[k]}"
    done
    for ((k = I_INV + 1; k < I_SEL; k++)); do
        [ "${x[k]}" != "$owned" ] || [ "${y[k]}" = "$owned" ] ||
            fail "$what: ${keys[k]} was owned in the backup but is stored as ${y[k]}"
    done
}

# Flips one random bit of the save's write-ahead log (when it holds anything) or of the
# save itself; sets flip_what.
flip_bit() {
    local file="$data/save.db"
    rand 2
    if ((R == 0)) && [ -s "$data/save.db-wal" ]; then file="$data/save.db-wal"; fi
    local size
    size=$(stat -c %s "$file")
    ((size > 0)) || { flip_what=""; return; }
    rand "$size"
    local offset=$R byte bit
    rand 8
    bit=$R
    byte=$(od -An -tu1 -j "$offset" -N1 "$file" | tr -d ' ')
    printf "\\$(printf '%03o' $((byte ^ (1 << bit))))" |
        dd of="$file" bs=1 seek="$offset" count=1 conv=notrunc status=none
    flip_what="bit $bit of byte $offset of $(basename "$file") ($size bytes)"
}

# Starts a second copy on the folder once the first holds it ($1: the first's process id,
# $2: milliseconds to wait first), in the background; it records whether the first held
# the folder throughout and what the second said.
alive() { [ -r "/proc/$1/stat" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null; }
second_copy() {
    local first=$1 wait_ms=$2
    sleep "$(printf '%d.%03d' $((wait_ms / 1000)) $((wait_ms % 1000)))"
    # Started before the first holds the folder, the second would take it from under the
    # first: wait until the lock file names the first (or the first is gone).
    local held=0 rc=0 tries=0
    until [ "$(cat "$data/cubeway.lock" 2>/dev/null)" = "$first" ]; do
        alive "$first" && ((tries++ < 400)) || { echo "0 0" >"$work/second.result"; return 0; }
        sleep 0.005
    done
    alive "$first" && held=1
    "$exe" --headless --fast --frames 1 --no-analytics --data-dir "$data" >"$work/second.out" 2>&1 || rc=$?
    alive "$first" || held=0
    echo "$held $rc" >"$work/second.result"
}

check_second_copy() {
    [ -e "$work/second.result" ] || return 0
    local held rc
    read -r held rc <"$work/second.result"
    rm -f "$work/second.result"
    ((held)) || return 0
    seconds=$((seconds + 1))
    [ "$rc" = 2 ] || fail "a second copy started while the first held the folder exited with status $rc, not 2: $(head -c 300 "$work/second.out")"
    grep -q "data folder $data is in use by another copy of the game (process $pid_of_first)" "$work/second.out" ||
        fail "the second copy's message does not name the folder and the first copy: $(cat "$work/second.out")"
    ! grep -q '\[store\]' "$work/second.out" || fail "the refused second copy touched the save: $(cat "$work/second.out")"
    refused=$((refused + 1))
}

# ---- the runs ---------------------------------------------------------------------------
# Durations of the last runs that ended by themselves, in microseconds, per kind.
declare -A duration=([play1]=400000 [play2]=500000 [play3]=600000 [shop]=150000)

rand() { # sets R to a random number in 0 .. $1 - 1
    R=$((((RANDOM << 15) | RANDOM) % $1))
}

write_shop_script() {
    local file=$1
    {
        echo "# Shop run: the main screen shows the stored state, then purchases."
        echo "waitfor BigTapToPlayButton"
        echo "wait 0.2"
        echo "expect LevelText LEVEL ${P[I_LEVEL]}"
        echo "expect MoneyAmount ${P[I_MONEY]}"
        echo "expect IncomeMultiplierPriceTxt $(price "${P[I_INCOME]}")"
        echo "expect FreeCubePriceTxt $(price "${P[I_FREE]}")"
        local n a
        rand 4
        n=$((R + 2))
        for ((a = 0; a < n; a++)); do
            rand 5
            case $R in
            0 | 1) echo "click IncomeMultiplierPanel" ;;
            2 | 3) echo "click FreeCubePanel" ;;
            4)
                # Mostly a series not owned yet (a purchase when the money suffices),
                # otherwise any (an owned one is a selection).
                local cell k unowned=()
                for ((k = 1; k < 18; k++)); do
                    [ "${P[I_INV + k]}" = "$owned" ] || unowned+=("$k")
                done
                rand 3
                if ((R < 2 && ${#unowned[@]} > 0)); then
                    rand ${#unowned[@]}
                    cell=${unowned[R]}
                else
                    rand 18
                    cell=$R
                fi
                local c=${categories[cell / 6]}
                echo "click ShopButton"
                echo "waitfor ShopPanel"
                echo "click ${c}Tab"
                echo "click ${c}Cell$((cell % 6))"
                echo "click BackButton"
                ;;
            esac
        done
        echo "wait 0.1"
        echo "quit"
    } >"$file"
}

now_us() { echo "${EPOCHREALTIME/./}"; }

# A new player: an empty data directory and the empty store as the state before.
new_player() {
    players=$((players + 1))
    data="$work/player$players"
    mkdir -p "$data"
    save_existed=0 backup_existed=0 backup_exists=0
    # A bit flipped in the last player's files stays with them, unchecked.
    ((flipped)) && flips=$((flips - 1))
    flipped=0
    P=()
    read_state /nonexistent P "the empty store"
    prevB=()
}

# Whether the state $1 has nothing left to buy: both upgrades at their last level and
# every series owned.
bought_out() {
    local -n s=$1
    ((s[I_INCOME] == max_income && s[I_FREE] == max_free)) || return 1
    local k
    for ((k = 1; k < 18; k++)); do [ "${s[I_INV + k]}" = "$owned" ] || return 1; done
    return 0
}

# Starts the game for one run of kind $1 (play1, play2, play3 or shop) with arguments
# $2..., kills it after delay_ms unless delay_ms is empty, then checks what it stored.
run_once() {
    kind_key=$1
    shift
    runs=$((runs + 1))
    log_offset=$(stat -c %s "$data/game.log" 2>/dev/null || echo 0)
    analytics_offset=$(stat -c %s "$data/analytics.jsonl" 2>/dev/null || echo 0)
    local began ended
    began=$(now_us)
    "$exe" --headless --fast --data-dir "$data" --seed "$run_seed" "$@" >"$work/run.out" 2>&1 &
    pid=$!
    pid_of_first=$pid
    local second=""
    rand 4
    if [ -n "$delay_ms" ] && ((R == 0)); then
        rand $((delay_ms + 1))
        second_copy "$pid" "$R" &
        second=$!
    fi
    if [ -n "$delay_ms" ]; then
        sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
        kill -KILL "$pid" 2>/dev/null || true
    fi
    set +e
    wait "$pid" 2>/dev/null
    run_exit=$?
    [ -n "$second" ] && wait "$second"
    set -e
    pid=""
    ended=$(now_us)
    C=() B=()
    local killed=0
    case $run_exit in
    137)
        killed=1
        kills=$((kills + 1))
        [ "$kind_key" = shop ] && shop_kills=$((shop_kills + 1)) || play_kills=$((play_kills + 1))
        ;;
    0)
        completed=$((completed + 1))
        duration[$kind_key]=$((ended - began))
        ;;
    *) fail "the run exited with status $run_exit" ;;
    esac

    check_second_copy
    if ((flipped)); then
        # The start after a flipped bit may repair the save; what it moved aside is kept
        # out of the folder so that later starts are checked as before.
        if find "$data" -maxdepth 1 -name '*.corrupt-*' | grep -q .; then
            flip_repairs=$((flip_repairs + 1))
            mkdir -p "$work/aside"
            find "$data" -maxdepth 1 -name '*.corrupt-*' -exec mv {} "$work/aside/" \;
        fi
    else
        check_start_up
    fi
    read_after_kill
    read_analytics
    check_selection C "save.db"
    [ "$backup_exists" = 1 ] && check_selection B "the backup save.db.bak"
    if ((flipped)); then
        check_hand C "save.db"
    else
        check_hand C "save.db" P
        if [ "$backup_exists" = 1 ]; then
            check_hand B "the backup save.db.bak"
            ((B[I_HAND] <= C[I_HAND])) || fail "the backup holds the swipe hand as seen, save.db not"
        fi
    fi
    if ((flipped)); then
        check_not_behind F C "save.db after $flip_what"
        [ "$backup_exists" = 1 ] && check_not_behind F B "the backup after $flip_what"
        flipped=0
    elif [ "$kind_key" = shop ]; then check_shop_run; else check_play_run; fi
    ((killed)) && [ "${C[*]}" != "${P[*]}" ] && kills_after_store=$((kills_after_store + 1))
    P=("${C[@]}")
    # Now and then one bit of the killed game's files is damaged before the next start.
    rand 6
    if ((killed && R == 0 && kills < kills_wanted)) && [ -e "$data/save.db" ]; then
        if [ "$backup_exists" = 1 ]; then F=("${B[@]}"); else read_state /nonexistent F "the empty store"; fi
        flip_bit
        if [ -n "$flip_what" ]; then
            flipped=1
            flips=$((flips + 1))
        fi
    fi
    prevB=("${B[@]}")
    backup_existed=$backup_exists
}

players=0 kills_after_store=0
new_player
echo "kill test: seed $seed (repeat with KILL_SEED=$seed), $kills_wanted kills, data in $work"
start_all=$(now_us)
while ((kills < kills_wanted)); do
    rand 1000000
    run_seed=$R
    rand 5
    # The run after a flipped bit plays (a shop script would expect the state before the
    # repair) and is not killed, so that its start-up repairs what it has to.
    ((flipped)) && R=0
    if ((R < 3)); then
        rand 3
        run_kind="play run of $((R + 1)) levels"
        kind_key="play$((R + 1))"
        args=(--autoplay --levels "$((R + 1))")
    else
        run_kind="shop run"
        kind_key=shop
        write_shop_script "$work/shop.txt"
        args=(--script "$work/shop.txt")
    fi
    # Uniform over the run's expected duration and a fifth beyond, so that some runs end
    # by themselves and keep the duration current.
    span=$((duration[$kind_key] * 6 / 5 / 1000))
    rand $((span > 1 ? span : 1))
    delay_ms=$R
    ((flipped)) && delay_ms=""
    run_once "$kind_key" "${args[@]}"
    # With nothing left to buy, purchases would stop: a new player starts.
    bought_out P && new_player
done
# The save the last kill left must open too: a run without a kill that shows the stored
# state and quits.
run_kind="final check run" delay_ms="" run_seed=1
{
    echo "waitfor BigTapToPlayButton"
    echo "wait 0.2"
    echo "expect LevelText LEVEL ${P[I_LEVEL]}"
    echo "expect MoneyAmount ${P[I_MONEY]}"
    echo "quit"
} >"$work/final.txt"
run_once shop --script "$work/final.txt"
elapsed=$((($(now_us) - start_all) / 1000000))
echo "kill test: seed $seed: $kills kills ($play_kills in play runs, $shop_kills in shop runs," \
    "$kills_after_store after the run had stored a claim or purchase), $completed runs ended" \
    "by themselves, $restores restores; claims seen $claims, purchases seen" \
    "$((upgrades + materials)) ($upgrades upgrades, $materials materials), $selections" \
    "selection changes; $seconds second copies while the first held the folder, $refused" \
    "refused; $flips flipped bits, $flip_repairs repaired; $players players;" \
    "last $(describe P); ${elapsed} s"
echo "1 passed, 0 failed"
