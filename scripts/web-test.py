#!/usr/bin/python3
"""Plays the browser build in headless Chromium, as a phone would, through the DevTools protocol.

Serves the page with `python3 -m http.server` on 127.0.0.1, opens it in a 390x844 viewport at
pixel ratio 3 with touch emulation and a fresh profile, and checks, in order:
  1. the first frame comes (window.spiresiege.firstFrame);
  2. the tutorial and level 1 are played to a win with touch events on the floors that
     window.spiresiege.state({layout: true}) reports (level 1 along the winning order in
     tests/data/layout/winning_taps.json), the win popup's buttons pressed the same way;
  3. a reload keeps the progress (IndexedDB);
  4. with the server stopped and the network off, a reload still starts the game (service
     worker) with the progress kept, and the offline copy holds the icons.
Before the tutorial it checks that Chromium finds the page installable (manifest, full screen,
portrait, the three icons at their sizes).
Screenshots of the menu, the battle and the skin popup go to --shots. Exit code 0 when every
check passed, 1 otherwise (with the reason), 2 when Chromium or the page is missing.
Only 127.0.0.1 is contacted.

usage: web-test.py --page build-web [--shots DIR] [--timeout SECONDS]
       web-test.py --page build-web --bench 10,40 [--native build/spiresiege-game] [--seconds 10]
           frame rate and processor time per frame of those levels on each renderer path (all
           Chromium processes), beside the desktop game's window on the matching path (Xvfb)
"""
import argparse
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

try:
    import websocket  # python3-websocket
except ImportError:
    print("web-test: python3-websocket is missing (apt-get install python3-websocket)", file=sys.stderr)
    sys.exit(2)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VIEW_W, VIEW_H, RATIO = 390, 844, 3


class Failed(Exception):
    pass


def log(text):
    print(f"web-test: {text}", flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class DevTools:
    """One page target, spoken to over its WebSocket."""

    def __init__(self, url):
        self.ws = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.console = []

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise Failed(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self.note(msg)

    def note(self, msg):
        method = msg.get("method")
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in msg["params"]["args"])
            self.console.append(text)
        elif method == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            self.console.append("EXCEPTION " + d.get("exception", {}).get("description", d.get("text", "")))
        elif method:
            self.events.append(msg)

    def evaluate(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise Failed(f"page error in {expression!r}: {r['exceptionDetails'].get('exception', {}).get('description')}")
        return r.get("result", {}).get("value")

    def pump(self, seconds):
        """Reads events for a while (the page runs on its own meanwhile)."""
        end = time.time() + seconds
        self.ws.settimeout(0.05)
        try:
            while time.time() < end:
                try:
                    self.note(json.loads(self.ws.recv()))
                except websocket.WebSocketTimeoutException:
                    pass
        finally:
            self.ws.settimeout(60)


class Game:
    def __init__(self, tools, shots):
        self.t = tools
        self.shots = shots

    def state(self):
        return self.t.evaluate("window.spiresiege && window.spiresiege.state ? "
                               "window.spiresiege.state({layout: true}) : null")

    def wait(self, what, predicate, timeout, act=None):
        end = time.time() + timeout
        last = None
        while time.time() < end:
            try:
                last = self.state()
            except Failed:
                last = None  # the page is (re)loading
            if last is not None and predicate(last):
                return last
            if act and last is not None:
                act(last)
            self.t.pump(0.25)
        raise Failed(f"timed out after {timeout:.0f} s waiting for {what}; last state: {summary(last)}")

    def wait_first_frame(self, timeout):
        end = time.time() + timeout
        while time.time() < end:
            try:
                # The marker is set on the page being left: its values are not the new page's.
                frame = self.t.evaluate("window.spiresiegeLeft ? null : "
                                        "(window.spiresiege ? window.spiresiege.firstFrame : null)")
            except Failed:
                frame = None
            if frame:
                return frame
            self.t.pump(0.1)
        raise Failed(f"no first frame within {timeout:.0f} s; console: {self.t.console[-10:]}")

    def reload(self):
        self.t.evaluate("window.spiresiegeLeft = true")
        self.t.call("Page.reload", ignoreCache=False)

    def touch(self, rect):
        """A finger down and up at the middle of a canvas-pixel rectangle."""
        x = (rect[0] + rect[2] / 2) / RATIO
        y = (rect[1] + rect[3] / 2) / RATIO
        point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}]
        self.t.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        self.t.pump(0.08)
        self.t.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self, name):
        if not self.shots:
            return
        data = self.t.call("Page.captureScreenshot", format="png")["data"]
        path = os.path.join(self.shots, f"web-{name}.png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        log(f"screenshot {path}")


def summary(s):
    if not s:
        return repr(s)
    keys = ("level", "currentLevel", "highestLevel", "outcome", "popup", "skin")
    out = {k: s.get(k) for k in keys}
    out["hero"] = (s.get("hero") or {}).get("strength")
    lay = s.get("layout") or {}
    out["tappable"] = [(f["tower"], f["index"]) for f in lay.get("floors", []) if f.get("tappable")]
    out["buttons"] = [b["name"] for b in lay.get("buttons", [])]
    return json.dumps(out)


def floor_rect(state, token):
    """The layout rectangle of simulate's tap token (p<i>, e<i>, e<k>.<i>), with its tappable flag."""
    if token.startswith("p"):
        tower, index = "my", int(token[1:])
    else:
        body = token[1:]
        tower, index = (int(body.split(".")[0]), int(body.split(".")[1])) if "." in body else (0, int(body))
    for f in state["layout"]["floors"]:
        if f["tower"] == tower and f["index"] == index:
            return f
    return None


def press(game, state, names):
    """Presses the first listed button that is there; True when one was."""
    buttons = {b["name"]: b for b in state["layout"].get("buttons", [])}
    for name in names:
        if name in buttons:
            game.touch(buttons[name]["rect"])
            return True
    return False


def run(args):
    page = os.path.abspath(args.page)
    if not os.path.exists(os.path.join(page, "index.html")):
        log(f"{page}/index.html is missing (make web builds it)")
        return 2
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        log("chromium is missing (apt-get install chromium)")
        return 2
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    with open(os.path.join(ROOT, "tests/data/layout/winning_taps.json")) as f:
        level1 = next(entry for entry in json.load(f)["levels"] if entry["level"] == 1)
    level1_taps = [t for t in level1["taps"].split(",") if t]

    profile = tempfile.mkdtemp(prefix="spiresiege-chromium-")
    port = free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1",
                               "--directory", page], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
             "--remote-debugging-port=0", "--remote-allow-origins=http://127.0.0.1",
             # WebGL on the processor: Chromium's SwiftShader, as on a machine without a GPU.
             "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--autoplay-policy=user-gesture-required", f"--window-size={VIEW_W},{VIEW_H}"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium refuses to run as root inside its sandbox
    browser = subprocess.Popen([chromium] + flags + ["about:blank"], stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(profile, "chromium.log"), "w"))
    url = f"http://127.0.0.1:{port}/index.html"
    results = {}
    try:
        devtools_port = None
        for _ in range(200):
            try:
                with open(os.path.join(profile, "DevToolsActivePort")) as f:
                    devtools_port = int(f.readline())
                break
            except (OSError, ValueError):
                time.sleep(0.05)
        if not devtools_port:
            raise Failed("Chromium did not open its DevTools port")
        import urllib.request
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{devtools_port}/json/list", timeout=10))
        target = next(t for t in targets if t.get("type") == "page")
        tools = DevTools(target["webSocketDebuggerUrl"])
        tools.call("Runtime.enable")
        tools.call("Page.enable")
        tools.call("Network.enable")
        tools.call("Emulation.setDeviceMetricsOverride", width=VIEW_W, height=VIEW_H, deviceScaleFactor=RATIO,
                   mobile=True, screenOrientation={"type": "portraitPrimary", "angle": 0})
        tools.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        game = Game(tools, args.shots)
        if args.bench:
            return bench(tools, browser, game, f"http://127.0.0.1:{port}/index.html", args)

        # 1. First frame, cold (nothing cached, empty profile).
        t0 = time.time()
        tools.call("Page.navigate", url=url)
        frame = game.wait_first_frame(args.timeout)
        results["firstFrameColdMs"] = round(frame["pageMs"])
        log(f"first frame (cold cache) {frame['pageMs']:.0f} ms after navigation start "
            f"({(time.time() - t0):.1f} s wall)")
        tools.pump(0.5)
        game.screenshot("menu")
        s = game.state()
        canvas = s["layout"].get("canvas") if s and s.get("layout") else None
        if canvas != [VIEW_W * RATIO, VIEW_H * RATIO]:
            raise Failed(f"the canvas is {canvas}, not the viewport at pixel ratio {RATIO}")

        check_installable(tools)

        # 2. The tutorial (first visit): tap whatever floor is open, until level 1 stands.
        def tutorial_step(st):
            lay = st.get("layout") or {}
            if press(game, st, ["CloseButton", "NextButton", "ContinueButton", "OkButton"]) and st.get("popup"):
                return
            for f in lay.get("floors", []):
                if f.get("tappable") and f["tower"] != "my":
                    game.touch(f["rect"])
                    return
        game.wait("level 1", lambda st: st.get("currentLevel") == 1 and st["enemyTowers"] and
                  st.get("outcome") == "playing" and any(f.get("tappable") for f in st["layout"]["floors"])
                  and any(e.get("name") == "level_1_enter" for e in st.get("events", [])),
                  args.timeout, act=tutorial_step)
        log("the tutorial was played; level 1 stands")

        # Level 1 along its winning order. A floor is touched once it is tappable and has stopped
        # moving (a beaten floor's tower settles down first); a touch the game did not take (the
        # hero's strength unchanged, the level still on) is made again, as a player would.
        def settled_tappable(token):
            last = {}

            def ready(st):
                f = floor_rect(st, token) or {}
                rect, before = f.get("rect"), last.get("rect")
                last["rect"] = rect
                return (f.get("tappable") and not st.get("popup") and before is not None and
                        all(abs(a - b) <= 1 for a, b in zip(rect, before)))
            return ready

        def close_codex(st):
            return st.get("popup") == "codex" and press(game, st, codex_buttons(st))

        tools.pump(1.5)  # the level's opening, and the codex card it brings
        for token in level1_taps:
            for attempt in range(3):
                st = game.wait(f"floor {token} to be tappable", settled_tappable(token), 60, act=close_codex)
                if token is level1_taps[0] and attempt == 0:
                    game.screenshot("battle")  # the codex closed, before the first tap
                strength = st["hero"]["strength"]
                game.touch(floor_rect(st, token)["rect"])
                try:
                    game.wait(f"the touch on {token} to be taken", lambda st: st["hero"]["strength"] != strength or
                              st.get("outcome") != "playing", 8)
                    break
                except Failed as e:
                    log(f"touch {attempt + 1} on {token} not taken ({e}); touching again")
            else:
                raise Failed(f"three touches on floor {token} were not taken")
        st = game.wait("the win of level 1", lambda st: st.get("outcome") == "won", 90)
        log(f"level 1 won by touch ({len(level1_taps)} taps), hero strength {st['hero']['strength']}")
        # The win popup: the captive's thanks (when the level holds one), then the skin list.
        st = game.wait("the skin popup", lambda st: st.get("popup") == "skins", 60,
                       act=lambda st: st.get("popup") == "captive" and press(game, st, ["CloseButton"]))
        tools.pump(1.0)
        game.screenshot("skins")
        st = game.wait("level 2", lambda st: st.get("currentLevel") == 2 and st.get("highestLevel", 1) >= 2, 60,
                       act=lambda st: st.get("popup") == "skins" and press(game, st, ["NextLevelButton"]))
        log(f"on to level {st['currentLevel']} through the skin popup's next-level button")
        saves = tools.evaluate("window.spiresiege.saves")
        game.wait("the progress copied to IndexedDB",
                  lambda st: tools.evaluate("window.spiresiege.saves > 0 && !window.spiresiege.saving"), 30)
        log(f"progress copied to IndexedDB ({saves} copies so far)")

        # 3. Reload: the progress is still there.
        game.reload()
        frame = game.wait_first_frame(args.timeout)
        results["firstFrameWarmMs"] = round(frame["pageMs"])
        log(f"first frame (warm cache) {frame['pageMs']:.0f} ms after navigation start")
        st = game.wait("the kept progress", lambda st: st.get("highestLevel", 1) >= 2, args.timeout)
        log(f"after the reload the highest level is {st['highestLevel']}")

        # 4. Offline: the server is gone and the network is off; the service worker starts it.
        server.terminate()
        server.wait(10)
        tools.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                   uploadThroughput=-1)
        game.reload()
        frame = game.wait_first_frame(args.timeout)
        st = game.wait("the kept progress offline", lambda st: st.get("highestLevel", 1) >= 2, args.timeout)
        log(f"offline reload: first frame {frame['pageMs']:.0f} ms, highest level {st['highestLevel']}")
        missing = tools.evaluate("Promise.all(%s.map(n => caches.match(n).then(r => r ? null : n)))"
                                 ".then(l => l.filter(n => n))" % json.dumps(ICONS))
        if missing:
            raise Failed(f"the offline copy lacks the icons {missing}")
        errors = [c for c in tools.console if c.startswith("EXCEPTION")]
        if errors:
            raise Failed(f"the page threw: {errors[:3]}")
        results["ok"] = True
        print(json.dumps({"webTest": results}))
        log("passed")
        return 0
    except Failed as e:
        log(f"FAILED: {e}")
        if "tools" in locals():
            for line in tools.console[-15:]:
                log(f"  console: {line}")
        return 1
    finally:
        browser.terminate()
        try:
            browser.wait(10)
        except subprocess.TimeoutExpired:
            browser.kill()
        if server.poll() is None:
            server.terminate()
            server.wait(10)
        shutil.rmtree(profile, ignore_errors=True)


def tree_cpu_seconds(root):
    """Processor time (user + system) of a process and every descendant still running."""
    tick = os.sysconf("SC_CLK_TCK")
    children, cpu = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(name))
        cpu[int(name)] = (int(fields[11]) + int(fields[12])) / tick
    total, todo = 0.0, [root]
    while todo:
        pid = todo.pop()
        total += cpu.get(pid, 0.0)
        todo += children.get(pid, [])
    return total


BROWSER_PATHS = [("", "the page's own choice"),
                 ("fill2x", "our fill, 1080x1920 frame, one WebGL texture"),
                 ("fill1x", "our fill, 540x960 frame, one WebGL texture"),
                 ("webgl", "every triangle through WebGL")]


def bench(tools, browser, game, url, args):
    """Each level opened straight into its battle (?level=N) on each renderer path: frames per
    second and processor time per frame over every Chromium process (page, GPU, compositor);
    with --native, the desktop game beside it on the matching path, its X server included."""
    for level in [int(n) for n in args.bench.split(",")]:
        for path, what in BROWSER_PATHS:
            tools.console.clear()
            tools.evaluate("window.spiresiegeLeft = true")
            tools.call("Page.navigate", url=f"{url}?level={level}&fps=1&renderer={path}")
            game.wait_first_frame(args.timeout)
            tools.pump(2.0)  # the level's opening
            tools.evaluate("window.benchFrames = 0; (function count() { window.benchFrames++; "
                           "requestAnimationFrame(count); })()")
            tools.console.clear()  # the game's reports from here on
            f0, c0, t0 = tools.evaluate("window.benchFrames"), tree_cpu_seconds(browser.pid), time.time()
            tools.pump(args.seconds)
            f1, c1, t1 = tools.evaluate("window.benchFrames"), tree_cpu_seconds(browser.pid), time.time()
            frames = max(1, f1 - f0)
            # The game's own report (every 5 s): the page's thread alone.
            work = [c.split("frames per second, ")[1].split(" ms")[0] for c in tools.console
                    if "ms of work per frame" in c]
            print(f"browser level {level}, {what}: {frames / (t1 - t0):.1f} frames per second, "
                  f"{1000 * (c1 - c0) / frames:.1f} ms of processor per frame "
                  f"({'/'.join(work) or '?'} ms of it on the page's thread)", flush=True)
        if args.native:
            for driver, what in (("software", "our fill, 540x960 frame, SDL's software window"),
                                 ("opengl", "every triangle through OpenGL (Mesa)")):
                fps, ms = native_frame(args.native, level, driver, args.seconds)
                print(f"native  level {level}, {what}: {fps:.1f} frames per second, {ms:.1f} ms of processor "
                      f"per frame", flush=True)
    return 0


def native_frame(game, level, driver, seconds):
    """The desktop game's window in a private X server of the phone's size: processor time per
    frame of the game and the server, from the difference of a short and a long run (start-up
    cancels out)."""
    display = f":{free_port() % 400 + 200}"
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", f"{VIEW_W * RATIO}x{VIEW_H * RATIO}x24",
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        runs = {}
        for frames in (60, 60 + int(60 * seconds)):
            data = tempfile.mkdtemp(prefix="spiresiege-native-")
            with open(os.path.join(data, "prefs.json"), "w") as f:
                json.dump({"WindowWidth": VIEW_W * RATIO, "WindowHeight": VIEW_H * RATIO}, f)
            env = dict(os.environ, DISPLAY=display, SDL_RENDER_DRIVER=driver, SDL_VIDEODRIVER="x11",
                       SDL_AUDIODRIVER="dummy")
            x0, w0 = tree_cpu_seconds(xvfb.pid), time.time()
            p = subprocess.Popen([game, "--data-dir", data, "--scene", "battle", "--level", str(level),
                                  "--frames", str(frames)], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(p.pid, 0)
            if status != 0:
                raise Failed(f"the native game failed on level {level} ({driver})")
            runs[frames] = (usage.ru_utime + usage.ru_stime + tree_cpu_seconds(xvfb.pid) - x0, time.time() - w0)
            shutil.rmtree(data, ignore_errors=True)
        (short_cpu, short_wall), (long_cpu, long_wall) = runs[min(runs)], runs[max(runs)]
        extra = max(runs) - min(runs)
        return extra / max(1e-6, long_wall - short_wall), 1000 * (long_cpu - short_cpu) / extra
    finally:
        xvfb.terminate()
        xvfb.wait(10)


ICONS = ["icon-192.png", "icon-512.png", "icon-maskable-512.png"]


def check_installable(tools):
    """Chromium's own verdict on installing the page, and the manifest's icons as the page gets them."""
    end = time.time() + 30
    while True:
        # The verdict waits for the service worker, registered once the page has loaded.
        errors = tools.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
        if not errors:
            break
        if time.time() > end:
            raise Failed(f"the page cannot be installed: {errors}")
        tools.pump(0.5)
    manifest = json.loads(tools.call("Page.getAppManifest").get("data") or "{}")
    wanted = {("icon-192.png", "192x192", "any"), ("icon-512.png", "512x512", "any"),
              ("icon-maskable-512.png", "512x512", "maskable")}
    listed = {(i.get("src"), i.get("sizes"), i.get("purpose")) for i in manifest.get("icons", [])}
    if wanted - listed:
        raise Failed(f"the manifest lacks the icons {sorted(wanted - listed)}; it lists {sorted(listed)}")
    if manifest.get("display") != "fullscreen" or manifest.get("orientation") != "portrait":
        raise Failed(f"the manifest is not full screen in portrait: {manifest.get('display')}, {manifest.get('orientation')}")
    sizes = tools.evaluate("Promise.all(%s.map(n => fetch(n).then(r => r.blob()).then(createImageBitmap)"
                           ".then(b => [n, b.width, b.height])))" % json.dumps(ICONS))
    for name, w, h in sizes:
        want = int(name.split("-")[-1].split(".")[0])
        if (w, h) != (want, want):
            raise Failed(f"{name} is {w}x{h}, not {want}x{want}")
    log(f"installable: Chromium reports no installability error; icons {', '.join(ICONS)}")


def codex_buttons(state):
    return ["CloseButton"]  # "Got it!"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", default=os.path.join(ROOT, "build-web"))
    parser.add_argument("--shots", default="")
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--bench", default="", help="comma-separated levels to time instead of the checks")
    parser.add_argument("--seconds", type=float, default=10, help="--bench: seconds measured per level and path")
    parser.add_argument("--native", default="", help="--bench: the desktop game (build/spiresiege-game) to time beside")
    args = parser.parse_args()
    sys.exit(run(args))


if __name__ == "__main__":
    main()
