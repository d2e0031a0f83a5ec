"""The windowed rows of bench/run: the game's --bench-frames mode in a real X window.

SDL's offscreen driver returns from the swap before the software renderer has drawn the
frame, so a frame timed there measures the game's update and the queueing of GL commands,
not the picture the player waits for. These rows run the game in a window of a virtual X
server (Xvfb, started here on a free display from :97 up and stopped afterwards) through
SDL's X11 driver, where each frame is timed until it has been drawn (the game waits for
the GL queue with glFinish in this mode).

Every figure is measured twice: with llvmpipe's default rasteriser threads (one per
core) and with LP_NUM_THREADS=2, the nearest thing here to a phone's GPU budget. The
frame runs use a shader cache filled by a run before them (a warm start); the cold
start-up runs each start on an empty cache (MESA_SHADER_CACHE_DIR pointed at a new
folder), so every shader variant is compiled in them. With --startup-only the frame runs
are left out and the warm start is timed by start-up runs on the filled cache instead
(quicker, for work on the start-up alone); both modes show each start's timeline (the
steps of start-up and when each was reached) of its first run.
"""

import os
import shutil
import statistics
import subprocess
import time
from pathlib import Path

FRAMES = 1500
# 1,500 frames take the run past the first level's claim: the first reload is at frame
# 1,407 with seed 5.
ARGS = ["--bench-frames", str(FRAMES), "--seed", "5", "--window", "540x960"]
# Frames of a start-up run: enough to draw the main screen and settle.
STARTUP_FRAMES = 60
STARTUP_ARGS = ["--bench-frames", str(STARTUP_FRAMES), "--seed", "5", "--window", "540x960"]
FIRST_DISPLAY = 97
LAST_DISPLAY = 160
SCREEN = "1080x1920x24"
# The renderer's thread settings measured: (label, extra environment).
THREAD_SETTINGS = [
    ("default rasteriser threads", {}),
    ("LP_NUM_THREADS=2", {"LP_NUM_THREADS": "2"}),
]


class VirtualDisplay:
    """An Xvfb server on the first free display number from FIRST_DISPLAY; stopped on exit."""

    def __init__(self, log_dir):
        self.log_dir = Path(log_dir)
        self.proc = None
        self.display = None

    def __enter__(self):
        if shutil.which("Xvfb") is None:
            raise RuntimeError("Xvfb is not installed (scripts/install-deps installs xvfb)")
        for number in range(FIRST_DISPLAY, LAST_DISPLAY + 1):
            if Path(f"/tmp/.X{number}-lock").exists() or \
                    Path(f"/tmp/.X11-unix/X{number}").exists():
                continue
            log = open(self.log_dir / f"xvfb-{number}.log", "wb")
            proc = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", SCREEN,
                                     "-nolisten", "tcp"], stdout=log, stderr=log,
                                    stdin=subprocess.DEVNULL)
            log.close()
            socket = Path(f"/tmp/.X11-unix/X{number}")
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and proc.poll() is None and not socket.exists():
                time.sleep(0.05)
            if proc.poll() is None and socket.exists():
                self.proc, self.display = proc, f":{number}"
                return self
            proc.kill()
            proc.wait()
        raise RuntimeError(f"no display from :{FIRST_DISPLAY} to :{LAST_DISPLAY} could be "
                           f"started (see {self.log_dir}/xvfb-*.log)")

    def __exit__(self, *exc):
        if self.proc is not None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        return False


def parse(text):
    """The figures --bench-frames prints (see the game's FrameBench.cpp)."""
    figures = {}
    keys = {
        "frame time median": "median_ms",
        "frame time p99": "p99_ms",
        "longest frame": "longest_ms",
        "draw calls per frame (mean)": "draw_calls",
        "longest frame around a scene reload": "reload_ms",
        "start-up to first drawn main screen": "startup_ms",
        "start-up timeline": "timeline",
    }
    for line in text.splitlines():
        key, _, rest = line.partition(":")
        rest = rest.strip()
        if key not in keys:
            continue
        try:
            value = float(rest.split(" ", 1)[0])
        except ValueError:
            value = None
        figures[keys[key]] = value
        figures[keys[key] + "_text"] = rest
    return figures


def renderer_of(stderr_text):
    """The GL driver Mesa's loader reports loading (LIBGL_DEBUG / EGL_LOG_LEVEL lines)."""
    for line in stderr_text.splitlines():
        if "dlopen(" in line and "_dri.so" in line:
            name = line.rsplit("/", 1)[-1].rstrip(")").replace("_dri.so", "")
            return f"{name} ({'software, llvmpipe' if name == 'swrast' else 'hardware'})"
    return None


class WindowedBench:
    """Runs the windowed measurements and adds their rows to a report's table."""

    def __init__(self, report, run_process, fmt_runs, check, startup_only=False):
        self.report = report
        self.startup_only = startup_only
        self.run_process = run_process
        self.fmt_runs = fmt_runs
        self.check = check
        # (label, frame runs, cold start-up runs, warm start-up runs, renderer)
        self.results = []
        self.display = None
        self.error = None

    def env_for(self, display, extra, cache):
        env = dict(os.environ)
        env.update({"DISPLAY": display, "SDL_VIDEODRIVER": "x11",
                    "SDL_AUDIODRIVER": env.get("SDL_AUDIODRIVER", "dummy"),
                    "MESA_SHADER_CACHE_DIR": str(cache), "LIBGL_DEBUG": "verbose",
                    "EGL_LOG_LEVEL": "debug"})
        env.update(extra)
        return env

    def one(self, name, args, env):
        r = self.report
        folder = r.out / "runs" / name
        shutil.rmtree(folder, ignore_errors=True)
        (folder / "data").mkdir(parents=True)
        r.log(f"{name} ...")
        run = self.run_process([str(r.game), *args, "--data-dir", str(folder / "data")],
                               folder / "stdout.txt", folder / "stderr.txt", env=env)
        r.log(f"{name}: {run.wall_s:.1f} s")
        return run

    def measure(self):
        try:
            self.measure_on_a_display()
        except RuntimeError as e:
            self.error = str(e)

    def measure_on_a_display(self):
        r = self.report
        with VirtualDisplay(r.out) as screen:
            self.display = screen.display
            for index, (label, extra) in enumerate(THREAD_SETTINGS):
                tag = f"windowed-t{index}"
                warm = r.out / "shader-cache" / f"{tag}-warm"
                shutil.rmtree(warm, ignore_errors=True)
                warm.mkdir(parents=True)
                # Fills the cache the frame runs start from.
                self.one(f"{tag}-prime", STARTUP_ARGS, self.env_for(screen.display, extra, warm))
                frames, warm_starts = [], []
                for i in range(1, r.game_runs + 1):
                    if self.startup_only:
                        warm_starts.append(self.one(f"{tag}-warm-{i}", STARTUP_ARGS,
                                                    self.env_for(screen.display, extra, warm)))
                    else:
                        frames.append(self.one(f"{tag}-{i}", ARGS,
                                               self.env_for(screen.display, extra, warm)))
                cold = []
                for i in range(1, r.game_runs + 1):
                    cache = r.out / "shader-cache" / f"{tag}-cold-{i}"
                    shutil.rmtree(cache, ignore_errors=True)
                    cache.mkdir(parents=True)
                    cold.append(self.one(f"{tag}-cold-{i}", STARTUP_ARGS,
                                         self.env_for(screen.display, extra, cache)))
                renderer = next((renderer_of(run.stderr_path.read_text(errors="replace"))
                                 for run in frames + warm_starts + cold if not run.failure()),
                                None)
                self.results.append((label, frames, cold, warm_starts,
                                     renderer or "not seen in the log"))

    def rows(self):
        t = self.report.table
        if self.error:
            t.section("windowed game, real X window, software renderer")
            t.failed("every windowed figure", self.error)
            return
        t.notes.append(
            f"windowed: `cubeway {' '.join(ARGS)}` in a window of a virtual X server (Xvfb "
            f"{self.display}, {SCREEN}) through SDL's X11 driver, each frame timed until it is "
            f"drawn (glFinish); frame runs start from a warm shader cache, the cold start-up "
            f"runs (`--bench-frames {STARTUP_FRAMES}`) each from an empty one; shown as median "
            f"(each run). SDL's offscreen driver is not measured: its swap returns before the "
            f"frame is drawn.")
        if self.startup_only:
            t.notes.append(f"start-up only: the warm starts are `--bench-frames {STARTUP_FRAMES}` "
                           f"runs on the cache a first run filled, no frame runs.")
        for label, frames, cold, warm_starts, renderer in self.results:
            t.section(f"windowed game, real X window, software renderer, {label}")
            t.notes.append(f"windowed, {label}: GL driver {renderer}.")
            self.section_rows(frames, cold, warm_starts or frames)

    def section_rows(self, frames, cold, warm):
        t = self.report.table
        ms = lambda v: f"{v:.2f} ms"  # noqa: E731
        whole = lambda v: f"{v:.0f} ms"  # noqa: E731

        def row(figure, runs, key, target, ok, fmt, note_from_text=False):
            failures = [run.failure() for run in runs if run.failure()]
            parsed = [parse(run.stdout()) for run in runs if not run.failure()]
            values = [p.get(key) for p in parsed]
            if failures or not values or any(v is None for v in values):
                why = failures[0] if failures else (
                    parsed[0].get(key + "_text") if parsed and parsed[0].get(key + "_text")
                    else f"no '{key}' figure printed")
                t.failed(figure, why, target)
                return
            measured = self.fmt_runs(values, fmt)
            text = parsed[0].get(key + "_text", "")
            if note_from_text and "(" in text:
                measured += "; " + text.split("(", 1)[-1].rstrip(")")
            t.add(figure, measured, target,
                  self.check(statistics.median(values), ok) if ok else "—")

        if frames:
            row("frame time median (update + render + drawn)", frames, "median_ms", "≤ 6 ms",
                lambda v: v <= 6, ms)
            row("frame time 99th percentile", frames, "p99_ms", "≤ 12 ms", lambda v: v <= 12,
                ms)
            row("longest frame around a scene reload", frames, "reload_ms", "≤ 33 ms",
                lambda v: v <= 33, ms, note_from_text=True)
            row("draw calls per frame (mean)", frames, "draw_calls", "≤ 60",
                lambda v: v <= 60, lambda v: f"{v:.1f}")
        row("start-up to the first drawn main screen, cold shader cache", cold, "startup_ms",
            "≤ 400 ms", lambda v: v <= 400, whole)
        row("start-up to the first drawn main screen, warm shader cache", warm, "startup_ms",
            "≤ 200 ms", lambda v: v <= 200, whole)
        for kind, runs in (("cold", cold), ("warm", warm)):
            timeline = next((parse(run.stdout()).get("timeline_text") for run in runs
                             if not run.failure()), None)
            t.add(f"start-up timeline, {kind} shader cache (first run; ms since process start)",
                  timeline or "not printed", "—", "—")
        if frames:
            row("longest frame of the whole run", frames, "longest_ms", "—", None, ms,
                note_from_text=True)
            self.report.memory_row(f"peak resident memory, windowed ({FRAMES} frames)", frames)
