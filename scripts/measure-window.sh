#!/bin/sh
# The window's figures under Xvfb (a 540x960 screen), as the README's performance table lists them:
#   scripts/measure-window.sh [BUILD_DIR] [RUNS]      (xvfb-run from Debian: apt-get install xvfb xauth)
#   1. start to the first presented frame: RUNS starts of `spiresiege --frames 1`, wall time from
#      the spawn to the "First frame presented" line, and the figure that line gives itself
#      (from the game process's start, after its libraries are loaded);
#   2. processor time while idle: 600 frames (10 s) of the start scene and of the battle, with the
#      renderer SDL picks and with SDL_RENDER_DRIVER=software (/usr/bin/time %P = percent of one core).
# Every idle run gets a fresh data directory, so each sees what a first run shows (the start runs
# share one).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-10}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
echo "load: $(uptime | sed 's/.*load average: //')"
xvfb-run -a -s "-screen 0 540x960x24" python3 - "$build/spiresiege" "$runs" "$data" <<'PY'
import os, re, statistics, subprocess, sys, tempfile, time
game, runs, data = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def first_frame(driver):
    env = dict(os.environ, SPIRESIEGE_LOG="info")
    if driver: env["SDL_RENDER_DRIVER"] = driver
    walls, own = [], []
    for _ in range(runs):
        start = time.monotonic()
        p = subprocess.Popen([game, "--data-dir", data, "--frames", "1"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in p.stderr:
            m = re.search(r"First frame presented (\d+) ms", line)
            if m:
                walls.append((time.monotonic() - start) * 1000)
                own.append(int(m.group(1)))
                break
        p.stderr.read()
        if p.wait() != 0 or len(walls) != len(own) or not walls:
            sys.exit("measure: a start failed or printed no first-frame line")
    print("first frame, %-26s wall median %.0f ms (min %.0f, max %.0f, %d runs); in-process median %.0f ms"
          % ("renderer " + (driver or "SDL's choice") + ":", statistics.median(walls), min(walls), max(walls),
             runs, statistics.median(own)))

def idle(scene, driver):
    env = dict(os.environ, SPIRESIEGE_LOG="info", SPIRESIEGE_FPS="1")
    if driver: env["SDL_RENDER_DRIVER"] = driver
    with tempfile.TemporaryDirectory(dir=data) as fresh:
        r = subprocess.run(["/usr/bin/time", "-f", "cpu %P", game, "--data-dir", fresh, "--scene", scene,
                            "--frames", "600"], env=env, capture_output=True, text=True)
    cpu = re.findall(r"cpu (\d+)%", r.stderr)
    fps = re.findall(r"([\d.]+) frames per second, ([\d.]+) ms of work per frame, (\d+) of (\d+) frames unchanged",
                     r.stderr)
    if r.returncode != 0 or not cpu or not fps:
        sys.exit("measure: the idle run of %s failed:\n%s" % (scene, r.stderr[-2000:]))
    f = fps[-1]
    print("idle %-6s %-26s %s %% of a core, %s fps, %s ms of work per frame, %s of %s frames unchanged"
          % (scene + ",", "renderer " + (driver or "SDL's choice") + ":", cpu[-1], f[0], f[1], f[2], f[3]))

for driver in ("", "software"):
    first_frame(driver)
for scene in ("start", "battle"):
    for driver in ("", "software"):
        idle(scene, driver)
PY
echo "load: $(uptime | sed 's/.*load average: //')"
