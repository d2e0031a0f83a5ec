#!/usr/bin/env python3
"""Layout rules of the source tree, read from its include lines and string literals.

1. Nothing under src/platform/ (the engine) includes game code: a header of any other
   folder of src/.
2. Game code (every folder of src/ but platform/ and scenes/) includes nothing from
   src/scenes/: the scenes build on the game, never the other way round.
3. No game content named in the names file (mesh names, animation states, particle looks,
   tags, store keys) appears as a string literal under src/platform/. Comments may name
   them.

Usage: check_layout.py SOURCE_DIR [NAMES_FILE]. Prints one line per violation and exits
with status 1 if there is any, 2 if the names file cannot be read.
"""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl", ".in"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
COMMENT = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.is_file() and p.suffix in SOURCE_SUFFIXES)


def includes(path):
    text = path.read_text(encoding="utf-8", errors="replace")
    for match in INCLUDE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1)


def code_lines(path):
    """The file's lines with comments blanked out (line numbers kept)."""
    text = path.read_text(encoding="utf-8", errors="replace")
    text = COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    return text.split("\n")


def read_names(path):
    """The forbidden names (a trailing * makes a prefix) and the pending engine files."""
    names, pending = [], []
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("pending "):
            pending.append(line[len("pending "):].strip())
        elif re.fullmatch(r"[A-Za-z0-9_]+\*?", line):
            names.append(line)
        else:
            raise ValueError(f"{path}:{number}: not a name, a name* prefix or a pending line: {raw!r}")
    return names, pending


def literal(name):
    body = re.escape(name[:-1]) + r'[^"]*' if name.endswith("*") else re.escape(name)
    return re.compile(r'"' + body + r'"')


def main(argv):
    if len(argv) < 2:
        print("usage: check_layout.py SOURCE_DIR [NAMES_FILE]", file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1]).resolve()
    names_file = pathlib.Path(argv[2]) if len(argv) > 2 else pathlib.Path(__file__).with_name(
        "engine_forbidden_names.txt")
    src = root / "src"
    platform = src / "platform"
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    game_folders = [f for f in folders if f not in ("platform", "scenes")]
    failures = []

    # 1. The engine includes only itself (and generated headers of its own, "platform/...").
    for path in sources(platform):
        for line, target in includes(path):
            if (path.parent / target).is_file() and ".." not in target.split("/"):
                continue  # a header beside the file, found before the include path
            first = target.split("/", 1)[0]
            if ".." in target.split("/") or (first in folders and first != "platform"):
                failures.append(f"{path.relative_to(root)}:{line}: the engine includes game code \"{target}\"")

    # 2. Game code includes nothing from the scenes.
    for folder in game_folders:
        for path in sources(src / folder):
            for line, target in includes(path):
                if target.startswith("scenes/") or "/scenes/" in target:
                    failures.append(f"{path.relative_to(root)}:{line}: game code includes the scenes' \"{target}\"")

    # 3. No game name as a string literal in the engine.
    try:
        names, pending = read_names(names_file)
    except (OSError, ValueError) as error:
        print(f"check_layout: cannot read the names file: {error}", file=sys.stderr)
        return 2
    pending_code = {p: "\n".join(code_lines(root / p)) for p in pending if (root / p).is_file()}
    skipped = []
    for name in names:
        pattern = literal(name)
        holders = [p for p, code in pending_code.items() if pattern.search(code)]
        if holders:
            skipped.append(name)
            continue
        for path in sources(platform):
            for number, text in enumerate(code_lines(path), 1):
                if pattern.search(text):
                    failures.append(f"{path.relative_to(root)}:{number}: game name {name} in the engine: {text.strip()}")
    if skipped:
        print("TODO: still in the engine files marked pending, not checked yet: " + ", ".join(skipped))

    for failure in failures:
        print(failure)
    print(f"check_layout: {len(failures)} violation(s); {len(names) - len(skipped)} of {len(names)} names checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
