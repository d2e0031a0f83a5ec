#!/usr/bin/env python3
"""Runs every benchmark of the project and the game's own timing modes on a built tree,
keeps their raw outputs, and prints one table of figures against their targets.

bench/run builds the release preset and calls this; it can also be run on any build
folder that has the game and the bench targets built:

    python3 bench/report.py --build build/h-bench [--quick] [--out DIR]

Google Benchmark figures are the medians of its repetitions; the game's modes (headless
autoplay, the windowed frame benchmark in a real X window, bench/windowed.py) are run
three times each and their medians shown with every run in parentheses. Peak resident memory comes from the kernel's account of
each game process (wait4). Exit status: 0 when every figure was measured, 1 when any
measurement failed (a target missed is reported in the table, not in the status).
"""

import argparse
import json
import math
import os
import platform
import shutil
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

from windowed import ARGS as WINDOWED_ARGS
from windowed import WindowedBench
from windowed import parse as parse_windowed_text

# Bench executables, each in build/bench/<name>/bench_<name>.
BENCHES = ["tween", "physics", "store", "frame", "game", "level", "stack"]
HEADLESS_ARGS = ["--headless", "--fast", "--autoplay", "--levels", "5", "--seed", "5"]
# The headless speed target: twenty levels (the whole table) at seed 7, best of five runs.
HEADLESS_TABLE_ARGS = ["--headless", "--fast", "--autoplay", "--levels", "20", "--seed", "7"]
HEADLESS_TABLE_RUNS = 5
# The run's feedback: the windowed benchmark again without the effects (--no-effects), and a
# level-1 run steered into its first spike (the hit's sparks, shake, flash and label come
# 1.3 s after the sort gate, the deposit gate's flights and labels 11 s later), with and
# without them. A merge, a deposit and a hit never fall in one second of real play (the
# gates stand at least 125 units apart); each run has all three kinds of effect.
FEEDBACK_FRAMES = 900
FEEDBACK_SCRIPT = ("waitfor mainUI\nclick BigTapToPlayButton\nwait 6.5\n"
                   "drag 700 500 200 500 0.5\nwait 60\n")
GAME_TIMEOUT_S = 300
BENCH_TIMEOUT_S = 1200


# ---- running processes ------------------------------------------------------------------


class Run:
    """One finished process: exit code, peak resident memory (KiB), wall seconds."""

    def __init__(self, code, peak_kib, wall_s, stdout_path, stderr_path, timed_out):
        self.code = code
        self.peak_kib = peak_kib
        self.wall_s = wall_s
        self.stdout_path = stdout_path
        self.stderr_path = stderr_path
        self.timed_out = timed_out

    def stdout(self):
        return self.stdout_path.read_text(errors="replace")

    def failure(self):
        if self.timed_out:
            return "timed out"
        if self.code != 0:
            return f"exit status {self.code} (see {self.stderr_path})"
        return None


def run_process(cmd, stdout_path, stderr_path, env=None, timeout_s=GAME_TIMEOUT_S, cwd=None):
    """Runs cmd with its output in files; its own peak RSS comes from wait4."""
    started = time.monotonic()
    with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
        proc = subprocess.Popen(cmd, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                env=env, cwd=cwd)
        timed_out = threading.Event()

        def kill():
            timed_out.set()
            proc.kill()

        timer = threading.Timer(timeout_s, kill)
        timer.start()
        try:
            _, status, usage = os.wait4(proc.pid, 0)
        finally:
            timer.cancel()
    code = os.waitstatus_to_exitcode(status)
    proc.returncode = code  # reaped here, not by Popen
    return Run(code, usage.ru_maxrss, time.monotonic() - started, stdout_path, stderr_path,
               timed_out.is_set())


# ---- the machine --------------------------------------------------------------------------


def cpu_model():
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def memory_gib():
    try:
        for line in Path("/proc/meminfo").read_text().splitlines():
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) / (1024 * 1024)
    except OSError:
        pass
    return float("nan")


def load_text():
    one, five, fifteen = os.getloadavg()
    return f"{one:.2f} / {five:.2f} / {fifteen:.2f}"


# ---- Google Benchmark results -----------------------------------------------------------


SECONDS_PER_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


class BenchResults:
    """The JSON of one bench executable, looked up by run name."""

    def __init__(self, data):
        self.entries = data.get("benchmarks", []) if data else []

    def runs(self):
        """Every run name, in order, once."""
        seen = []
        for e in self.entries:
            name = e.get("run_name", e.get("name"))
            if name not in seen:
                seen.append(name)
        return seen

    def get(self, prefix):
        """The median entry of the run named prefix (or prefix/...); with one repetition,
        the run itself. None when missing."""
        matches = [e for e in self.entries
                   if (e.get("run_name", e.get("name")) == prefix
                       or e.get("run_name", e.get("name", "")).startswith(prefix + "/"))]
        for e in matches:
            if e.get("run_type") == "aggregate" and e.get("aggregate_name") == "median":
                return e
        iterations = [e for e in matches if e.get("run_type", "iteration") == "iteration"]
        return iterations[0] if len(iterations) == 1 else None


def seconds(entry, key="real_time"):
    return entry[key] * SECONDS_PER_UNIT[entry.get("time_unit", "ns")]


def error_of(entry):
    if entry is None:
        return "no result"
    if entry.get("error_occurred"):
        return entry.get("error_message", "error")
    return None


# ---- formatting ---------------------------------------------------------------------------


def fmt_time(s):
    """Seconds with a unit that keeps three significant figures."""
    if s is None or (isinstance(s, float) and math.isnan(s)):
        return "?"
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if abs(s) >= scale or unit == "ns":
            v = s / scale
            return f"{v:.3g} {unit}" if v < 1000 else f"{v:.0f} {unit}"
    return f"{s} s"


def fmt_num(v, digits=3):
    if v is None:
        return "?"
    if abs(v) >= 10 ** digits:
        return f"{v:,.0f}"
    return f"{v:.{digits}g}"


def fmt_runs(values, fmt):
    """The median, then every run: '1024 (940 / 1060 / 1024)'."""
    if not values:
        return "?"
    if len(values) == 1:
        return fmt(values[0])
    return f"{fmt(statistics.median(values))} ({' / '.join(fmt(v) for v in values)})"


def ratio(a, b):
    return a / b if a is not None and b not in (None, 0) else None


class Table:
    def __init__(self):
        self.rows = []
        self.failures = []
        self.notes = []

    def section(self, title):
        self.rows.append(("section", title))

    def add(self, figure, measured, target="—", verdict="—"):
        self.rows.append(("row", (figure, measured, target, verdict)))

    def failed(self, figure, why, target="—"):
        self.failures.append(f"{figure}: {why}")
        self.add(figure, f"not measured: {why}", target, "FAILED")

    def render(self):
        header = ("figure", "measured", "target", "verdict")
        cells = [r[1] for r in self.rows if r[0] == "row"]
        widths = [max(len(header[i]), *(len(c[i]) for c in cells)) if cells else len(header[i])
                  for i in range(4)]

        def line(values):
            return "| " + " | ".join(v.ljust(widths[i]) for i, v in enumerate(values)) + " |"

        out = [line(header), "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
        for kind, content in self.rows:
            if kind == "section":
                out.append(line((f"**{content}**", "", "", "")))
            else:
                out.append(line(content))
        return "\n".join(out)


def check(value, ok):
    """'meets' or 'MISSES' for a measured value; '—' when there is none."""
    if value is None:
        return "—"
    return "meets" if ok(value) else "MISSES"


# ---- the game's own modes -----------------------------------------------------------------


def headless_speeds(runs):
    """The game seconds per wall second of each headless run, and the reason of the last run
    that gave none (None when every run gave one)."""
    speeds, failed = [], None
    for run in runs:
        speed = parse_headless(run.stdout()) if not run.failure() else None
        if speed is None:
            failed = run.failure() or f"no speed line in {run.stdout_path}"
        else:
            speeds.append(speed)
    return speeds, failed


def parse_headless(text):
    for line in text.splitlines():
        if line.startswith("game seconds per wall second:"):
            try:
                return float(line.split(":", 1)[1])
            except ValueError:
                return None
    return None


# ---- the report ---------------------------------------------------------------------------


class Report:
    def __init__(self, args):
        self.root = Path(__file__).resolve().parent.parent
        self.build = (self.root / args.build).resolve() if not Path(args.build).is_absolute() \
            else Path(args.build)
        self.out = Path(args.out).resolve() if args.out else self.build / "bench-report"
        self.quick = args.quick
        self.game_runs = 1 if args.quick else 3
        self.repetitions = 1 if args.quick else 5
        self.game = Path(args.game).resolve() if args.game else self.build / "src" / "cubeway"
        self.startup_only = args.startup_only
        self.windowed_only = args.windowed_only or args.startup_only
        self.results = {}
        self.bench_failures = {}
        self.table = Table()

    def log(self, message):
        print(message, file=sys.stderr, flush=True)

    # -- running

    def run_benches(self):
        for name in BENCHES:
            exe = self.build / "bench" / name / f"bench_{name}"
            json_path = self.out / f"bench_{name}.json"
            json_path.unlink(missing_ok=True)
            if not exe.exists():
                self.bench_failures[name] = f"{exe} is not built"
                self.results[name] = BenchResults(None)
                continue
            cmd = [str(exe), f"--benchmark_repetitions={self.repetitions}",
                   "--benchmark_report_aggregates_only=true",
                   f"--benchmark_out={json_path}", "--benchmark_out_format=json"]
            if self.quick:
                cmd.append("--benchmark_min_time=0.05")
            self.log(f"bench_{name} ...")
            run = run_process(cmd, self.out / f"bench_{name}.console.txt",
                              self.out / f"bench_{name}.stderr.txt", timeout_s=BENCH_TIMEOUT_S,
                              cwd=self.out)
            data = None
            try:
                data = json.loads(json_path.read_text())
            except (OSError, ValueError) as e:
                self.bench_failures[name] = run.failure() or f"unreadable {json_path.name}: {e}"
            if run.failure():
                self.bench_failures[name] = run.failure()
            self.results[name] = BenchResults(data)
            self.log(f"bench_{name}: {run.wall_s:.1f} s")

    def run_game(self, kind, args, env, count=None):
        runs = []
        for i in range(1, (count or self.game_runs) + 1):
            folder = self.out / "runs" / f"{kind}-{i}"
            shutil.rmtree(folder, ignore_errors=True)
            (folder / "data").mkdir(parents=True)
            self.log(f"{kind} run {i} ...")
            run = run_process([str(self.game), *args, "--data-dir", str(folder / "data")],
                              folder / "stdout.txt", folder / "stderr.txt", env=env)
            self.log(f"{kind} run {i}: {run.wall_s:.1f} s")
            runs.append(run)
        return runs

    # -- rows

    def bench_entry(self, bench, run_name, figure, target="—"):
        """The median entry of a benchmark, or None with a failed row."""
        entry = self.results[bench].get(run_name)
        why = error_of(entry)
        if why:
            if bench in self.bench_failures:
                why = f"bench_{bench}: {self.bench_failures[bench]}"
            self.table.failed(figure, why, target)
            return None
        return entry

    def engine_rows(self):
        t = self.table
        t.section("engine and game loop")
        t.notes.append(f"Google Benchmark rows: median of {self.repetitions} repetition"
                       f"{'s' if self.repetitions > 1 else ''}.")
        target = "≤ 10 ns, no allocation"
        figure = "tween step: one live position tween, 700 on separate nodes"
        e = self.bench_entry("tween", "StepMoveTweens/separate_nodes/700", figure, target)
        if e:
            per = e.get("time_per_tween")
            allocs = e.get("allocs_per_step", 0.0)
            t.add(figure, f"{fmt_time(per)}, {fmt_num(allocs)} allocations per step", target,
                  check(per, lambda v: v <= 10e-9 and allocs == 0))

        target = "< 20 µs"
        figure = "one physics-and-tween frame: 40 moving + 300 static triggers, 2 steps"
        e = self.bench_entry("frame", "BM_BusyFrame/300", figure, target)
        if e:
            s = seconds(e)
            t.add(figure, f"{fmt_time(s)} ({fmt_num(e.get('live_tweens'))} live tweens)", target,
                  check(s, lambda v: v < 20e-6))

        target = "< 30 µs"
        figure = "one frame of a running level with a full 40-cube stack"
        e = self.bench_entry("game", "BM_RunningLevelFrame", figure, target)
        if e:
            s = seconds(e)
            t.add(figure, f"{fmt_time(s)} ({fmt_num(e.get('live_tweens'))} live tweens, "
                  f"{fmt_num(e.get('contacts'))} contacts)", target, check(s, lambda v: v < 30e-6))

        target = "< 50 ms (the reload frame budget)"
        figure = "scene reload, headless: request to level placed again"
        e = self.bench_entry("game", "BM_GameSceneReload", figure, target)
        if e:
            s = seconds(e)
            longest = e.get("longest_frame_ms")
            t.add(figure, f"{fmt_time(s)} over {fmt_num(e.get('frames'))} frames, longest frame "
                  f"{fmt_num(longest)} ms", target,
                  check(longest, lambda v: v < 50))

        figure = "store commit: one value written and flushed (WAL, synchronous=FULL)"
        e = self.bench_entry("store", "BM_SetIntAndSave", figure)
        if e:
            t.add(figure, f"{fmt_time(seconds(e))} wall ({fmt_time(seconds(e, 'cpu_time'))} CPU)")
        figure = "store commit: 19 keys in one transaction"
        e = self.bench_entry("store", "BM_RecordOf19KeysInOneCommit", figure)
        if e:
            t.add(figure, f"{fmt_time(seconds(e))} wall ({fmt_time(seconds(e, 'cpu_time'))} CPU)")

    def headless_rows(self, runs):
        t = self.table
        t.section("headless game")
        t.notes.append(f"headless: `cubeway {' '.join(HEADLESS_ARGS)}`, a fresh data folder each "
                       f"run; {len(runs)} run{'s' if len(runs) > 1 else ''}, shown as median "
                       "(each run).")
        target = "≥ 1000"
        figure = "level simulation speed: game seconds per wall second (start-up included)"
        speeds, failed = headless_speeds(runs)
        if failed:
            t.failed(figure, failed, target)
        else:
            t.add(figure, fmt_runs(speeds, lambda v: f"{v:.0f}"), target,
                  check(statistics.median(speeds), lambda v: v >= 1000))
        self.memory_row("peak resident memory, headless (5 levels)", runs)

    def headless_table_rows(self, runs):
        t = self.table
        t.notes.append(f"headless, the whole level table: `cubeway {' '.join(HEADLESS_TABLE_ARGS)}`, "
                       f"a fresh data folder each run; best of {len(runs)} "
                       f"run{'s' if len(runs) > 1 else ''} (each run).")
        target = "≥ 3000"
        figure = ("level simulation speed, 20 levels at seed 7: game seconds per wall second "
                  "(start-up included), best run")
        speeds, failed = headless_speeds(runs)
        if failed:
            t.failed(figure, failed, target)
            return
        each = " / ".join(f"{v:.0f}" for v in speeds)
        t.add(figure, f"{max(speeds):.0f} ({each})", target, check(max(speeds), lambda v: v >= 3000))

    def memory_row(self, figure, runs):
        peaks = [r.peak_kib / 1024 for r in runs if not r.failure()]
        if not peaks:
            self.table.failed(figure, "no run finished")
        else:
            self.table.add(figure, fmt_runs(peaks, lambda v: f"{v:.0f} MiB"))

    def feedback_rows(self, runs):
        """Frame times with the run's feedback against the same runs without it (ratios in
        one pass of the same machine)."""
        t = self.table
        t.section("run feedback, windowed (with effects → without, --no-effects)")
        t.notes.append(f"run feedback: the windowed runs above against the same with "
                       f"--no-effects, and `cubeway --bench-frames {FEEDBACK_FRAMES} --script "
                       f"steer-into-spike.txt` (level 1 steered into its first spike) with and "
                       f"without; shown as median → median (ratio).")
        ms = lambda v: f"{v:.2f} ms"  # noqa: E731
        for label, drawn, plain in (("computer player's level (merges, deposits)",
                                     runs["windowed"], runs["windowed-plain"]),
                                    ("level steered into a spike (hit, deposits)",
                                     runs["feedback-hit"], runs["feedback-hit-plain"])):
            for key, name, limit in (("median_ms", "median", 6), ("p99_ms", "99th percentile", 12)):
                figure = f"frame time {name}, {label}"
                values = []
                for group in (drawn, plain):
                    got = [parse_windowed_text(r.stdout()).get(key) for r in group if not r.failure()]
                    values.append([v for v in got if v is not None])
                if not values[0] or not values[1]:
                    t.failed(figure, "a run failed or printed no frame times", f"≤ {limit} ms")
                    continue
                a, b = statistics.median(values[0]), statistics.median(values[1])
                t.add(figure, f"{ms(a)} → {ms(b)} (×{ratio(a, b):.2f})", f"≤ {limit} ms",
                      check(a, lambda v, limit=limit: v <= limit))


    def run_feedback(self, env):
        """The windowed runs of the feedback rows, offscreen (each frame timed until drawn):
        the computer player's level and a level-1 run steered into its first spike, each
        with the effects and with --no-effects."""
        script = self.out / "steer-into-spike.txt"
        script.write_text(FEEDBACK_SCRIPT)
        hit_args = ["--bench-frames", str(FEEDBACK_FRAMES), "--script", str(script), "--seed",
                    "5", "--window", "540x960"]
        return {
            "windowed": self.run_game("windowed", WINDOWED_ARGS, env),
            "windowed-plain": self.run_game("windowed-plain", WINDOWED_ARGS + ["--no-effects"],
                                            env),
            "feedback-hit": self.run_game("feedback-hit", hit_args, env),
            "feedback-hit-plain": self.run_game("feedback-hit-plain", hit_args + ["--no-effects"],
                                                env),
        }
    def level_scaling_rows(self):
        t = self.table
        t.section("scaling: a level ten times as long")
        t.notes.append("level scaling (bench_level): level 10 as shipped (4 gates of 9 cubes) and "
                       "stretched ten times (40 gates at the same spacing, so 10× the "
                       "collectibles and obstacles), played by the computer player, seed 5; "
                       "shown as shipped → stretched (ratio).")
        fig = "level 10 played through"
        shipped = self.bench_entry("level", "BM_StretchedLevel/1", fig + " (as shipped)")
        stretched = self.bench_entry("level", "BM_StretchedLevel/10", fig + " (stretched 10×)")
        if not shipped or not stretched:
            return

        def pair(key, fmt):
            a, b = shipped.get(key), stretched.get(key)
            r = ratio(b, a)
            return a, b, r, f"{fmt(a)} → {fmt(b)} (×{r:.2f})" if r is not None else "?"

        us = lambda v: f"{v:.1f} µs"  # noqa: E731
        _, _, r, text = pair("collectibles", lambda v: f"{v:.0f}")
        t.add("collectibles placed (shipped → 10×)", text, "×10", check(r, lambda v: v >= 9.5))
        flat = "nearly flat (≤ ×1.25)"
        _, _, r, text = pair("frame_us_first_10s", us)
        t.add("frame cost, first 10 s of the run (same layout in both), median", text, flat,
              check(r, lambda v: v <= 1.25))
        _, _, r, text = pair("frame_us_median", us)
        t.add("frame cost over the whole run, median", text, flat, check(r, lambda v: v <= 1.25))
        _, _, r, text = pair("frame_us_last_10s", us)
        t.add("frame cost, last 10 s before the level end, median", text, flat,
              check(r, lambda v: v <= 1.25))
        _, _, r, text = pair("frame_us_p99", us)
        t.add("frame cost over the whole run, 99th percentile", text, flat,
              check(r, lambda v: v <= 1.25))
        _, _, r, text = pair("run_game_s", lambda v: f"{v:.1f} s")
        t.add("simulated run time, tap to level end", text, "linear (×8 to ×12)",
              check(r, lambda v: 8 <= v <= 12))
        wall_a, wall_b = seconds(shipped), seconds(stretched)
        r = ratio(wall_b, wall_a)
        # The shipped level's wall time holds the same fixed costs (the level's build, the
        # level end) as the stretched one's, so less than ten times is no fault: the row
        # checks that the stretched run costs no more than linear.
        t.add("wall time of the run", f"{fmt_time(wall_a)} → {fmt_time(wall_b)} (×{r:.2f})",
              "at most linear (≤ ×12)", check(r, lambda v: v <= 12))
        _, _, r, text = pair("run_game_s_per_wall_s", lambda v: f"{v:.0f}")
        t.add("run's game seconds per wall second", text, "nearly flat (≥ ×0.8)",
              check(r, lambda v: v >= 0.8))

    def stack_scaling_rows(self):
        t = self.table
        t.section("scaling: stack list, sort and both merge passes")
        t.notes.append("stack scaling (bench_stack): the stack rules alone (pool and stack "
                       "manager, no visible stack); the time is the sort plus every frame in which "
                       "a merge pass worked; the passes wait between merges, hence the game "
                       "seconds; every merge activates its new cube where the pool parked it, "
                       "so the merged cubes overlap there and the contacts grow with their "
                       "square.")
        entries = {}
        for n in (10, 100, 1000):
            e = self.bench_entry("stack", f"BM_StackSortAndMergePasses/{n}",
                                 f"sort + both merge passes, {n} entries")
            if e:
                entries[n] = e
        for n, e in entries.items():
            s = seconds(e)
            t.add(f"sort + both merge passes, {n:,} entries",
                  f"{fmt_time(s)} ({fmt_num(e.get('merges'))} merges, "
                  f"{fmt_num(e.get('contacts'))} contacts after; sort "
                  f"{fmt_time(e.get('sort_us', 0) * 1e-6)}; longest frame "
                  f"{fmt_time(e.get('longest_busy_frame_us', 0) * 1e-6)}; "
                  f"{fmt_num(e.get('passes_game_s'))} game s over {fmt_num(e.get('frames'))} "
                  f"frames)")
        for lo, hi in ((10, 100), (100, 1000)):
            if lo in entries and hi in entries:
                r = ratio(seconds(entries[hi]), seconds(entries[lo]))
                t.add(f"growth {lo:,} → {hi:,} entries",
                      f"×{r:.1f} (n^{math.log10(r):.2f})", "— (linear: ×10)")
                sort_r = ratio(entries[hi].get("sort_us"), entries[lo].get("sort_us"))
                if sort_r:
                    nlogn = hi * math.log(hi) / (lo * math.log(lo))
                    t.add(f"sort alone, growth {lo:,} → {hi:,} entries",
                          f"×{sort_r:.1f} (n^{math.log10(sort_r):.2f})",
                          f"— (n log n: ×{nlogn:.0f})")

    def other_rows(self, used):
        """Every benchmark run not shown above, as it came."""
        self.table.section("every other benchmark")
        for bench in BENCHES:
            res = self.results[bench]
            for name in res.runs():
                base = name
                if any(base == u or base.startswith(u + "/") for u in used):
                    continue
                e = res.get(base)
                if e is None or error_of(e):
                    continue
                counters = {k: v for k, v in e.items() if k not in KNOWN_KEYS}
                extra = ", ".join(f"{k}={fmt_counter(k, v)}" for k, v in counters.items()
                                  if isinstance(v, (int, float)))
                label = e.get("label")
                text = f"{fmt_time(seconds(e))} (CPU {fmt_time(seconds(e, 'cpu_time'))})"
                if extra:
                    text += f"; {extra}"
                self.table.add(f"bench_{bench} {base}" + (f" [{label}]" if label else ""), text)
        for bench, why in self.bench_failures.items():
            self.table.failures.append(f"bench_{bench}: {why}")

    # -- the whole run

    def main(self):
        self.out.mkdir(parents=True, exist_ok=True)
        started = time.monotonic()
        load_at_start = load_text()
        machine = (f"machine: {os.cpu_count()} cores ({len(os.sched_getaffinity(0))} usable), "
                   f"{cpu_model()}, {memory_gib():.0f} GiB; load average at start "
                   f"{load_at_start} (1 / 5 / 15 min)")
        self.log(machine)
        if not self.game.exists():
            print(f"bench: {self.game} is not built", file=sys.stderr)
            return 1
        env = dict(os.environ)
        env.setdefault("SDL_VIDEODRIVER", "offscreen")

        windowed = WindowedBench(self, run_process, fmt_runs, check, self.startup_only)
        if self.windowed_only:
            windowed.measure()
            windowed.rows()
        else:
            self.run_benches()
            headless = self.run_game("headless", HEADLESS_ARGS, env)
            headless_table = self.run_game("headless-table", HEADLESS_TABLE_ARGS, env,
                                           1 if self.quick else HEADLESS_TABLE_RUNS)
            windowed.measure()
            feedback = self.run_feedback(env)

            self.engine_rows()
            self.headless_rows(headless)
            self.headless_table_rows(headless_table)
            windowed.rows()
            self.feedback_rows(feedback)
            self.level_scaling_rows()
            self.stack_scaling_rows()
            self.other_rows(USED_RUNS)

        table = self.table.render()
        took = time.monotonic() - started
        header = [
            machine,
            f"build: {self.game if self.windowed_only else self.build} "
            f"({'windowed start-up rows only; ' if self.startup_only else ''}"
            f"{'windowed rows only; ' if self.windowed_only and not self.startup_only else ''}"
            f"{'quick pass: 1 repetition, 1 run each' if self.quick else 'full pass'})",
            f"load average at the end {load_text()}; {took:.0f} s in all; raw outputs in {self.out}",
        ]
        text = "\n".join(header) + "\n\n" + table + "\n"
        text += "\n" + "\n".join(f"- {n}" for n in self.table.notes) + "\n"
        if self.table.failures:
            text += "\nnot measured:\n" + "\n".join(f"  {f}" for f in self.table.failures) + "\n"
        (self.out / "table.md").write_text(text)
        print(text, end="")
        return 1 if self.table.failures else 0


# Fields of a Google Benchmark entry that are not counters.
KNOWN_KEYS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type",
              "repetitions", "repetition_index", "threads", "iterations", "real_time",
              "cpu_time", "time_unit", "aggregate_name", "aggregate_unit", "label",
              "error_occurred", "error_message", "items_per_second", "bytes_per_second"}
# The runs that have rows of their own.
USED_RUNS = ["StepMoveTweens/separate_nodes/700", "BM_BusyFrame/300", "BM_RunningLevelFrame",
             "BM_GameSceneReload", "BM_SetIntAndSave", "BM_RecordOf19KeysInOneCommit",
             "BM_StretchedLevel", "BM_StackSortAndMergePasses"]


def fmt_counter(key, value):
    if key.startswith("time_per"):
        return fmt_time(value)
    return fmt_num(value)


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default="build/release",
                   help="build folder with the game and the bench targets (build/release)")
    p.add_argument("--out", help="folder for the raw outputs (BUILD/bench-report)")
    p.add_argument("--quick", action="store_true",
                   help="one repetition of each benchmark and one run of each game mode")
    p.add_argument("--windowed-only", action="store_true",
                   help="only the windowed rows (real X window, both thread settings)")
    p.add_argument("--startup-only", action="store_true",
                   help="only the windowed start-up rows, cold and warm (no frame runs)")
    p.add_argument("--game", help="the game executable to measure (BUILD/src/cubeway)")
    return p.parse_args(argv)


if __name__ == "__main__":
    sys.exit(Report(parse_args(sys.argv[1:])).main())
