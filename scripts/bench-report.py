#!/usr/bin/python3
"""Every performance figure of the README, each beside its reference, taken in one run:

    make bench-report                         (builds, then runs this and rewrites the README table)
    /usr/bin/python3 scripts/bench-report.py BUILD_DIR [--readme README.md] [--runs N]

- the software frames (Google Benchmark, medians of N repetitions) beside a memset and a memcpy of
  one 540x960 frame and, when Cairo is installed, the 300-character scene drawn by Cairo; the
  typical level both as it plays (each frame the next one, drawn as the window draws it, keeping
  what did not change) and as a full redraw of one still frame;
- the heavy-level update;
- the idle window under Xvfb (start scene and battle, 600 frames each) beside a bare SDL program
  presenting an unchanged frame at 60 Hz, as processor time over wall time;
- `levels check` on 1,000 levels beside /usr/bin/python3 reading the same rules, and the start of
  a bare C++ program (the floor under any process of ours);
- the process start: `spiresiege-game --version` beside that bare program, and the libraries
  the game binds at its start (`ldd`);
- `simulate` along the recorded winning orders of the first 60 shipped levels: one after another in
  one process (the benchmark), and one process each (the process start included);
- `levels solve` of the whole sheet on two processors (taskset), its time and peak memory, and
  apart from it the sensible player's games (the benchmark BM_SensibleGamesShippedSheet, one
  thread; the rest of the tool's work is the proof searches);
- the headless cold start.
Processes are timed from outside (wall clock and the kernel's accounting of the finished child),
the pairs in turn (A B A B ...), and the machine's load is printed before and after each part:
on a shared machine wall times stretch, processor times much less.
"""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHEET = os.path.join(ROOT, "assets", "levels", "ExcelLevelDesign.csv")
BEGIN, END = "<!-- bench-report:begin -->", "<!-- bench-report:end -->"


def load():
    return "%.1f %.1f %.1f" % os.getloadavg()


def run(cmd, env=None, out=subprocess.DEVNULL):
    """Wall seconds, processor seconds (user + sys of the child) and peak memory (MB) of one run."""
    start = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=out, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) not in (0,):
        raise SystemExit("bench-report: %s failed (%s)" % (" ".join(cmd), status))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def med(xs):
    return statistics.median(xs)


def spread(xs, scale=1.0, fmt="%.2f"):
    return (fmt % (med(xs) * scale)) + " (" + (fmt % (min(xs) * scale)) + "–" + (fmt % (max(xs) * scale)) + ")"


# --- benchmarks -------------------------------------------------------------------------------

BENCHES = [
    "BM_ReferenceFrameMemset", "BM_ReferenceFrameMemcpy",
    "BM_TypicalLevelSoftwareRender", "BM_TypicalLevelSoftwareRenderOneThread",
    "BM_TypicalLevelPlayingSoftwareFrameOneThread", "BM_TypicalLevelCodexPlayingSoftwareFrameOneThread",
    "BM_SoftwareFrame300Characters", "BM_SoftwareFrame300CharactersOneThread",
    "BM_SoftwareFrame300CharactersMoving", "BM_SoftwareFrame300CharactersMovingOneThread",
    "BM_CairoFrame300Characters", "BM_CairoFrame300CharactersMoving", "BM_Composite300Pictures",
    "BM_SoftwareFrame300LabelsOneThread", "BM_SoftwareFrame300Labels", "BM_CairoFrame300Labels",
    "BM_TypicalLevelCodexSoftwareRenderOneThread",
    "BM_HeavyLevelFrameUpdate", "BM_SimulateRecordedWinsInOneProcess", "BM_SensibleGamesShippedSheet",
]


def benchmarks(build, runs):
    exe = os.path.join(build, "spiresiege_bench")
    names = "|".join(b + "(/real_time)?$" for b in BENCHES)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", SPIRESIEGE_LOG="error")
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([exe, "--benchmark_filter=^(" + names + ")", "--benchmark_repetitions=%d" % runs,
                        "--benchmark_out=" + out.name, "--benchmark_out_format=json"], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        data = json.load(open(out.name))
    found = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"].replace("/real_time", "")
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        f = found.setdefault(name, {"wall": [], "cpu": [], "threads": b.get("fill_threads"), "rate": [], "drawn": []})
        f["wall"].append(b["real_time"] * scale)
        f["cpu"].append(b["cpu_time"] * scale)
        if "pixels_drawn_share" in b:
            f["drawn"].append(b["pixels_drawn_share"])
        if "simulated_per_second" in b:
            f["rate"].append(b["simulated_per_second"])
    return found


# --- processes ----------------------------------------------------------------------------------

def idle(build, runs):
    """Runs under xvfb-run: processor share of the game's idle scenes and of the bare program."""
    game = os.path.join(build, "spiresiege-game")
    ref = os.path.join(build, "spiresiege_idle_reference")
    out = {"start": [], "battle": [], "reference": [], "frames": {}}
    for _ in range(runs):
        for what in ("reference", "start", "battle"):
            with tempfile.TemporaryDirectory() as data:
                if what == "reference":
                    wall, cpu, _ = run([ref, "600"])
                else:
                    env = dict(os.environ, SPIRESIEGE_LOG="info", SPIRESIEGE_FPS="1")
                    with tempfile.TemporaryFile() as log:
                        start = time.monotonic()
                        p = subprocess.Popen([game, "--data-dir", data, "--scene", what, "--frames", "600"], env=env,
                                             stdout=subprocess.DEVNULL, stderr=log)
                        _, status, usage = os.wait4(p.pid, 0)
                        wall, cpu = time.monotonic() - start, usage.ru_utime + usage.ru_stime
                        log.seek(0)
                        lines = re.findall(rb"(\d+) of (\d+) frames unchanged, (\d+) drawn in part, ([\d.]+) % of the pixels",
                                           log.read())
                        if os.waitstatus_to_exitcode(status) != 0 or not lines:
                            raise SystemExit("bench-report: the idle %s run failed" % what)
                        out["frames"].setdefault(what, []).append([float(x) for x in lines[-1]])
            out[what].append(cpu / wall)
    print(json.dumps(out))


def thousand_levels(path):
    blocks = re.findall(r"(Level\d+.*?\nEnd[^\n]*\n)", open(SHEET).read(), re.S)
    out, n = [], 0
    while n < 1000:
        for b in blocks[: 1000 - n]:
            n += 1
            out.append(re.sub(r"^Level\d+", "Level%d" % n, b))
    open(path, "w").write("".join(out))


def pair(a, b, runs, warm=1):
    """A and B in turn; lists of (wall, cpu, rss) for each."""
    ra, rb = [], []
    for i in range(warm + runs):
        x, y = run(a), run(b)
        if i >= warm:
            ra.append(x), rb.append(y)
    return ra, rb


def simulate(build, runs):
    front = os.path.join(build, "spiresiege")
    levels = json.load(open(os.path.join(ROOT, "assets", "levels", "solutions.json")))["levels"][:60]
    ratios = []
    for _ in range(runs):
        simulated = wall = 0.0
        for entry in levels:
            cmd = [front, "simulate", "--seed", "1", "--sheet", SHEET, "--level", str(entry["level"]), "--taps",
                   entry["solution"]]
            start = time.monotonic()
            r = subprocess.run(cmd, capture_output=True, text=True, env=dict(os.environ, SDL_VIDEODRIVER="dummy",
                                                                              SDL_AUDIODRIVER="dummy"))
            wall += time.monotonic() - start
            if r.returncode != 0:
                raise SystemExit("bench-report: simulate of level %d failed" % entry["level"])
            simulated += float(json.loads(r.stdout.splitlines()[-1])["simSeconds"])
        ratios.append(simulated / wall)
    return ratios, len(levels)


# --- the report -----------------------------------------------------------------------------------

def main():
    args = sys.argv[1:]
    if args and args[0] == "--idle":
        idle(args[1], int(args[2]))
        return
    build = args[0] if args else os.path.join(ROOT, "build")
    readme = args[args.index("--readme") + 1] if "--readme" in args else None
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 5
    front = os.path.join(build, "spiresiege")
    loads = ["start " + load()]
    rows = []

    b = benchmarks(build, runs)
    loads.append("after the benchmarks " + load())
    memset, memcpy = med(b["BM_ReferenceFrameMemset"]["cpu"]), med(b["BM_ReferenceFrameMemcpy"]["cpu"])

    def frame(name):
        return b.get(name, {"cpu": [float("nan")], "wall": [float("nan")], "threads": None})

    def goal(ok):
        return "met" if ok else "**missed**"

    # The goal is a frame of the level as it plays (its codex page put away, as a player does
    # before the first tap): the next frame each time, drawn as the window draws it (what did
    # not change is kept). The full redraw of one still frame beside it is what a window pays on
    # its first frame, an expose or a camera move.
    tp = frame("BM_TypicalLevelPlayingSoftwareFrameOneThread")
    rows.append(("Typical level as it plays, software frame, 1 thread", "≤ 1.5 ms",
                 "%s ms processor; %.0f %% of the pixels drawn" % (spread(tp["cpu"]), 100 * med(tp.get("drawn") or [float("nan")])),
                 "%.0f memsets / %.0f memcpys of the frame (%.3f / %.3f ms)" % (med(tp["cpu"]) / memset,
                                                                                 med(tp["cpu"]) / memcpy, memset, memcpy),
                 goal(med(tp["cpu"]) <= 1.5) + ("" if med(tp["cpu"]) <= 1.5 else ", by %.1f×" % (med(tp["cpu"]) / 1.5))))
    t1 = frame("BM_TypicalLevelSoftwareRenderOneThread")
    t4 = frame("BM_TypicalLevelSoftwareRender")
    rows.append(("Typical level, full redraw of a still frame, software, 1 thread", "—",
                 "%s ms processor; %s ms wall on %d threads" % (spread(t1["cpu"]), spread(t4["wall"]), int(t4["threads"] or 0)),
                 "%.0f memsets / %.0f memcpys of the frame" % (med(t1["cpu"]) / memset, med(t1["cpu"]) / memcpy), "—"))
    mv1, mvc = frame("BM_SoftwareFrame300CharactersMovingOneThread"), frame("BM_CairoFrame300CharactersMoving")
    rows.append(("300 characters moving, 1 thread", "≤ 8 ms", "%s ms processor" % spread(mv1["cpu"]),
                 "Cairo %s ms processor, the same shapes" % spread(mvc["cpu"]),
                 goal(med(mv1["cpu"]) <= 8) + ("" if med(mv1["cpu"]) <= 8 else ", by %.1f×" % (med(mv1["cpu"]) / 8))))
    p1, pc = frame("BM_SoftwareFrame300CharactersOneThread"), frame("BM_CairoFrame300Characters")
    rows.append(("300 characters posed (cached pictures), 1 thread", "≤ Cairo", "%s ms processor" % spread(p1["cpu"]),
                 "Cairo %s ms processor, each drawn once and painted" % spread(pc["cpu"]),
                 goal(med(p1["cpu"]) <= med(pc["cpu"])) +
                 ("" if med(p1["cpu"]) <= med(pc["cpu"]) else ", by %.1f×" % (med(p1["cpu"]) / med(pc["cpu"])))))
    # The compositing itself, without the scene walk, the geometry each still sprite appends and
    # the labels of the frame above: what Cairo's figure measures (its pictures hold the labels).
    cp = frame("BM_Composite300Pictures")
    rows.append(("300 cached pictures composited alone (what the posed frame spends filling), 1 thread", "—",
                 "%s ms processor" % spread(cp["cpu"]),
                 "Cairo painting its 300 pictures %s ms processor (%.2f× ours)" % (spread(pc["cpu"]), med(pc["cpu"]) / med(cp["cpu"])),
                 "—"))
    c1 = frame("BM_TypicalLevelCodexSoftwareRenderOneThread")
    cp = frame("BM_TypicalLevelCodexPlayingSoftwareFrameOneThread")
    rows.append(("Typical level with the codex popup, software frame, 1 thread", "—",
                 "as it plays %s ms processor, %.0f %% of the pixels drawn; full redraw %s ms processor"
                 % (spread(cp["cpu"]), 100 * med(cp.get("drawn") or [float("nan")]), spread(c1["cpu"])),
                 "%.0f / %.0f memsets of the frame" % (med(cp["cpu"]) / memset, med(c1["cpu"]) / memset), "—"))
    l1, l4, lc = frame("BM_SoftwareFrame300LabelsOneThread"), frame("BM_SoftwareFrame300Labels"), frame("BM_CairoFrame300Labels")
    rows.append(("300 strength labels alone, software frame, 1 thread", "≤ Cairo",
                 "%s ms processor; %s ms wall on %d threads" % (spread(l1["cpu"]), spread(l4["wall"]), int(l4["threads"] or 0)),
                 "Cairo %s ms processor, the same numbers from its glyph cache (no outline)" % spread(lc["cpu"]),
                 goal(med(l1["cpu"]) <= med(lc["cpu"])) +
                 ("" if med(l1["cpu"]) <= med(lc["cpu"]) else ", by %.1f×" % (med(l1["cpu"]) / med(lc["cpu"])))))
    h = frame("BM_HeavyLevelFrameUpdate")
    rows.append(("Heavy-level update", "≤ 0.15 ms", "%s ms processor" % spread(h["cpu"], fmt="%.3f"), "—",
                 goal(med(h["cpu"]) <= 0.15) + ("" if med(h["cpu"]) <= 0.15 else ", by %.1f×" % (med(h["cpu"]) / 0.15))))

    for attempt in range(3):  # another Xvfb may take the display number first
        r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 540x960x24", sys.executable, os.path.abspath(__file__),
                            "--idle", build, str(max(3, runs // 2 + 1))], capture_output=True, text=True)
        if r.returncode == 0:
            break
        print("bench-report: the idle window run failed:\n" + r.stderr[-1500:], file=sys.stderr)
    loads.append("after the idle window " + load())
    if r.returncode == 0:
        i = json.loads(r.stdout.strip().splitlines()[-1])
        for scene, budget in (("battle", 0.10), ("start", 0.05)):
            fr = i["frames"][scene]
            rows.append(("Idle window, %s (600 frames, Xvfb)" % ("battle with the codex popup" if scene == "battle" else "start scene"),
                         "≤ %d %% of a core" % (budget * 100), "%s %% of a core; %.0f %% of the pixels drawn, %.0f of 300 frames unchanged"
                         % (spread(i[scene], 100, "%.0f"), med([f[3] for f in fr]), med([f[0] for f in fr])),
                         "bare SDL program presenting an unchanged frame at 60 Hz: %s %%" % spread(i["reference"], 100, "%.0f"),
                         goal(med(i[scene]) <= budget) + ("" if med(i[scene]) <= budget else ", by %.1f×" % (med(i[scene]) / budget))))
    else:
        rows.append(("Idle window", "≤ 10 % / ≤ 5 %", "not measured: xvfb-run failed (scripts/install-deps.sh --bench)", "—", "—"))

    with tempfile.TemporaryDirectory() as tmp:
        sheet = os.path.join(tmp, "levels.csv")
        thousand_levels(sheet)
        ours = subprocess.run([front, "levels", "check", sheet], capture_output=True, text=True).stdout
        theirs = subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "scripts", "levels_check.py"), sheet],
                                capture_output=True, text=True).stdout
        if ours != theirs:
            raise SystemExit("bench-report: levels check and the python reading disagree")
        a, p = pair([front, "levels", "check", sheet],
                    ["/usr/bin/python3", os.path.join(ROOT, "scripts", "levels_check.py"), sheet], max(runs, 7))
        ratio = [y[0] / x[0] for x, y in zip(a, p)]
        cpu_ratio = [y[1] / max(x[1], 1e-6) for x, y in zip(a, p)]
        # The floor: a C++ program that does nothing but start, taken in turn with the game's start.
        bare = os.path.join(build, "spiresiege_bare_process")
        starts, floor = pair([os.path.join(build, "spiresiege-game"), "--version"], [bare], max(runs, 7) * 3)
        floor_ratio = med([x[0] for x in p]) / med([f[0] for f in floor])
        rows.append(("`levels check`, 1,000 levels", "≥ 50× /usr/bin/python3",
                     "%s ms wall, %s ms processor" % (spread([x[0] for x in a], 1000, "%.1f"),
                                                      spread([x[1] for x in a], 1000, "%.1f")),
                     "/usr/bin/python3 scripts/levels_check.py %s ms wall, %s ms processor; ratio pair by pair %s× "
                     "wall, %s× processor. A bare C++ program only starting takes %s ms wall: python's time is %.0f× "
                     "that, the most any process of ours could reach"
                     % (spread([x[0] for x in p], 1000, "%.0f"), spread([x[1] for x in p], 1000, "%.0f"),
                        spread(ratio, fmt="%.0f"), spread(cpu_ratio, fmt="%.0f"), spread([f[0] for f in floor], 1000, "%.2f"),
                        floor_ratio),
                     goal(med(ratio) >= 50) + ("" if med(ratio) >= 50 else ", by %.1f×" % (50 / med(ratio))) +
                     ("" if floor_ratio >= 50 else "; out of reach here (the process start alone allows %.0f×)" % floor_ratio)))
        bound = len([l for l in subprocess.run(["ldd", os.path.join(build, "spiresiege-game")], capture_output=True,
                                               text=True).stdout.splitlines() if "=>" in l])
        rows.append(("Process start: `spiresiege-game --version`", "—",
                     "%s ms wall, %s ms processor; %d shared libraries bound at start"
                     % (spread([x[0] for x in starts], 1000, "%.1f"), spread([x[1] for x in starts], 1000, "%.1f"), bound),
                     "bare C++ program %s ms wall, %s ms processor" % (spread([f[0] for f in floor], 1000, "%.2f"),
                                                                       spread([f[1] for f in floor], 1000, "%.2f")), "—"))
        loads.append("after levels check " + load())
        one = frame("BM_SimulateRecordedWinsInOneProcess").get("rate") or [float("nan")]
        rows.append(("`simulate`, the recorded winning orders of levels 1–60, one after another in one process",
                     "≥ 5,000× real time",
                     "%s× real time (simulated seconds over processor seconds; each level's setup included, the "
                     "process start not)" % spread(one, fmt="%.0f"), "—",
                     goal(med(one) >= 5000) + ("" if med(one) >= 5000 else ", by %.1f×" % (5000 / med(one)))))
        sim, count = simulate(build, max(1, runs // 2))
        rows.append(("`simulate`, the recorded winning orders of levels 1–%d, one process each" % count, "≥ 5,000× real time",
                     "%s× real time (simulated seconds over process wall, the process start included)"
                     % spread(sim, fmt="%.0f"), "—",
                     goal(med(sim) >= 5000) + ("" if med(sim) >= 5000 else ", by %.1f×" % (5000 / med(sim)))))
        loads.append("after simulate " + load())
        solve = [run(["taskset", "-c", "0,1", front, "levels", "solve", SHEET]) for _ in range(max(1, runs // 2))]
        sensible = frame("BM_SensibleGamesShippedSheet")
        wall, peak = med([s[0] for s in solve]), med([s[2] for s in solve])
        rows.append(("`levels solve`, the whole sheet, 2 processors", "≤ 5 s, ≤ 200 MB",
                     "%s s wall, %s s processor, %s MB peak (the whole tool); of that, the sensible player's games "
                     "%s s processor (on one thread, BM_SensibleGamesShippedSheet), the rest the proof searches"
                     % (spread([s[0] for s in solve], fmt="%.1f"), spread([s[1] for s in solve], fmt="%.1f"),
                        spread([s[2] for s in solve], fmt="%.0f"), spread([x / 1000 for x in sensible["cpu"]], fmt="%.2f")),
                     "—",
                     goal(wall <= 5 and peak <= 200) + ("" if wall <= 5 else ", by %.1f× in time" % (wall / 5)) +
                     ("" if peak <= 200 else ", by %.1f× in memory" % (peak / 200))))
        loads.append("after levels solve " + load())
        cold = [run([front, "--headless", "--frames", "1", "--data-dir", tmp]) for _ in range(max(runs, 7))]
        rows.append(("Headless cold start to the first frame", "≤ 250 ms", "%s ms wall" % spread([c[0] for c in cold], 1000, "%.0f"),
                     "—", goal(med([c[0] for c in cold]) <= 0.25)))
    loads.append("end " + load())

    table = ["| What | Goal | Measured: median (min–max) | Reference, same run | |", "|---|---|---|---|---|"]
    table += ["| %s |" % " | ".join(row) for row in rows]
    cores = len(os.sched_getaffinity(0))
    head = ("Taken by `make bench-report` on %d processors at a load of %s (one-minute averages through the run); "
            "benchmarks are medians of %d repetitions, processes of the runs given. Processor times are the "
            "figure to compare on a loaded machine; wall times stretch with the load."
            % (cores, ", ".join(loads), runs))
    text = head + "\n\n" + "\n".join(table) + "\n"
    print(text)
    if readme:
        content = open(readme).read()
        if BEGIN in content and END in content:
            content = content[: content.index(BEGIN) + len(BEGIN)] + "\n" + text + content[content.index(END):]
            open(readme, "w").write(content)
            print("bench-report: %s rewritten" % readme)
        else:
            print("bench-report: %s has no %s ... %s block; not rewritten" % (readme, BEGIN, END))


if __name__ == "__main__":
    main()
