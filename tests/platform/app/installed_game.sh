#!/usr/bin/env bash
# Installs the build into a new prefix and plays the installed game the way a player starts
# it: from an unrelated working directory, with a new HOME and no data folder given.
# Passes when the executable lies in bin/ and the assets in share/cubeway/, the game plays
# two levels on the installed assets (logged, and a broken installed level table then stops
# it naming that file), keeps its save in HOME's default data folder, and --assets still
# wins over the installed folder.
#
#   installed_game.sh install CMAKE BUILD_DIR SOURCE_DIR   with `cmake --install`
#   installed_game.sh deb CPACK BUILD_DIR SOURCE_DIR       the Debian package, unpacked
#                                                          into a staging root (dpkg -x)
set -euo pipefail
mode="$1"
tool="$2"
build="$3"
source_dir="$4"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "FAIL: $1"
    tail -n 5 "$dir/out.txt" 2>/dev/null || true
    echo "0 passed, 1 failed"
    exit 1
}

case "$mode" in
install)
    prefix="$dir/prefix"
    "$tool" --install "$build" --prefix "$prefix" >"$dir/install.txt" 2>&1 ||
        { cat "$dir/install.txt"; fail "cmake --install failed"; }
    ;;
deb)
    (cd "$dir" && "$tool" -G DEB --config "$build/CPackConfig.cmake" -B "$dir/pkg") \
        >"$dir/cpack.txt" 2>&1 || { cat "$dir/cpack.txt"; fail "cpack -G DEB failed"; }
    debs=("$dir"/pkg/*.deb)
    [ -f "${debs[0]}" ] || fail "cpack made no .deb"
    # Debian's package checker, where installed (scripts/install-deps installs it): no error.
    if command -v lintian >/dev/null; then
        lintian --fail-on error "${debs[0]}" >"$dir/lintian.txt" 2>&1 ||
            { cat "$dir/lintian.txt"; fail "lintian reports an error"; }
        # A game Debian would ship has its manual page and its icon where launchers look.
        if grep -E "no-manual-page|icon" "$dir/lintian.txt"; then
            fail "lintian misses the manual page or the icon"
        fi
    fi
    dpkg -x "${debs[0]}" "$dir/root" || fail "dpkg -x failed"
    prefix="$dir/root/usr"
    for f in applications/org.cubeway.cubeway.desktop metainfo/org.cubeway.cubeway.metainfo.xml \
        doc/cubeway/copyright doc/cubeway/changelog.gz man/man6/cubeway.6.gz \
        icons/hicolor/{64x64,128x128,256x256,512x512}/apps/org.cubeway.cubeway.png; do
        [ -f "$prefix/share/$f" ] || fail "the package has no usr/share/$f"
    done
    ;;
*) fail "unknown mode $mode" ;;
esac
exe="$prefix/bin/cubeway"
assets="$prefix/share/cubeway"
[ -x "$exe" ] || fail "no executable at bin/cubeway"
[ -f "$assets/levels.json" ] || fail "no level table at share/cubeway/levels.json"
[ -d "$assets/Cubes" ] || fail "no cube materials at share/cubeway/Cubes"

mkdir -p "$dir/home" "$dir/elsewhere"
# The game as a player starts it: a plain environment, HOME the only hint where to save.
play() {
    (cd "$dir/elsewhere" &&
        env -u XDG_DATA_HOME -u CUBEWAY_DATA_DIR HOME="$dir/home" "$exe" --headless --fast \
            --autoplay --levels 2 --seed 5 --no-analytics "$@") >"$dir/out.txt" 2>&1
}

play || fail "the installed game exited with status $?"
data="$dir/home/.local/share/cubeway"
[ -f "$data/save.db" ] || fail "no save in HOME's default data folder $data"
grep -q "assets from $assets\$" "$data/game.log" || fail "game.log does not name $assets as the asset folder"
[ "$(grep -c '^level ' "$dir/out.txt")" = 2 ] || fail "not two level lines"

# The installed assets are the ones read: broken, they stop the game with their file named.
echo '{' >"$assets/levels.json"
set +e
play
code=$?
set -e
[ "$code" = 2 ] || fail "a broken installed level table exited with $code, not 2"
grep -q "$assets/levels.json" "$dir/out.txt" || fail "the error does not name the installed level table"

# --assets still comes first.
play --assets "$source_dir/assets" || fail "--assets did not win over the broken installed assets"
echo "1 passed, 0 failed"
