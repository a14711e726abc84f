#!/usr/bin/env python3
"""Writes the browser page's own files beside the built game: index.html, the web app manifest
and the service worker (its cache named after every file's contents). The icons (icon-192.png,
icon-512.png, icon-maskable-512.png) are drawn by the game itself (`spiresiege-game render-icon`,
see make web); the manifest lists those that are there.

usage: web-page.py PAGE_SOURCE_DIR OUT_DIR
"""
import hashlib
import json
import os
import shutil
import sys

page, out = sys.argv[1], sys.argv[2]
shutil.copyfile(os.path.join(page, "index.html"), os.path.join(out, "index.html"))

# The tile on a see-through ground, and the full-bleed picture home screens cut to their shape.
icons = [{"src": name, "sizes": f"{size}x{size}", "type": "image/png", "purpose": purpose}
         for name, size, purpose in (("icon-192.png", 192, "any"), ("icon-512.png", 512, "any"),
                                     ("icon-maskable-512.png", 512, "maskable"))
         if os.path.exists(os.path.join(out, name))]
if len(icons) < 3:
    print("web-page: warning: the icons are missing; the page cannot be installed to a home screen", file=sys.stderr)
manifest = {
    "name": "Spire Siege",
    "short_name": "Spire Siege",
    "description": "Conquer tower after tower",
    "start_url": "./index.html",
    "scope": "./",
    "display": "fullscreen",
    "orientation": "portrait",
    "background_color": "#000000",
    "theme_color": "#1b1530",
    "icons": icons,
}
with open(os.path.join(out, "manifest.webmanifest"), "w") as f:
    json.dump(manifest, f, indent=2)
    f.write("\n")

files = ["index.html", "manifest.webmanifest", "spiresiege.js", "spiresiege.wasm", "spiresiege.data"]
files += [i["src"] for i in icons]
digest = hashlib.sha256()
for name in files:
    path = os.path.join(out, name)
    if not os.path.exists(path):
        sys.exit(f"web-page: {path} is missing")
    with open(path, "rb") as f:
        digest.update(name.encode() + b"\0" + f.read())
with open(os.path.join(page, "service-worker.js")) as f:
    worker = f.read()
worker = worker.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + files))
with open(os.path.join(out, "service-worker.js"), "w") as f:
    f.write(worker)
print(f"web-page: {out}: {len(files) + 1} files cached by the service worker")
