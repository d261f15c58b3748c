#!/usr/bin/env python3
"""Writes content/templates/NightSkyline.json, the skyline behind the night levels, which the
background camera draws (layer 31; World1Settings places it): a hazy far row of towers, a dark
near row with lit windows, neon along some roofs, red lights on the tallest, the city's glow at
the horizon and the moon with its halo. The backdrop stays put on the screen while the level
scrolls, so the towers reach high enough to show above the level's buildings. Seeded: the same
skyline every run. Run it after changing the skyline, once the build has made the formatter:
    python3 tools/scenes/make_night_skyline.py   (then it runs build/tools/ht_format_scenes on the file)"""
import json
import os
import random
import subprocess

LAYER = 31
NEON = [(1, 0.2, 0.62), (0.15, 0.8, 1), (0.35, 1, 0.6), (1, 0.75, 0.3)]


def mesh(name, pos, scale, color, emission=0, shape="box"):
    renderer = {"type": "MeshRenderer", "mesh": shape, "color": [round(v, 3) for v in color]}
    if emission:
        renderer["emission"] = emission
    return {"name": name, "position": [round(v, 3) for v in pos], "scale": [round(v, 3) for v in scale], "layer": LAYER,
            "components": [renderer]}


def skyline():
    rng = random.Random(11)
    kids = [mesh("CityGlow", (0, 10, 10), (220, 24, 1), (0.6, 0.25, 0.6, 0.22), 1, "quad"),
            mesh("CityGlowLow", (0, 2, 9), (220, 14, 1), (1, 0.45, 0.45, 0.2), 1, "quad")]
    # The far row, seen through the haze.
    x, i = -100.0, 0
    while x < 100:
        w, top = rng.uniform(5, 10), rng.uniform(16, 36)
        h = top + 20
        kids.append(mesh("Far%d" % i, (x + w / 2, top - h / 2, 18), (w, h, 2), (0.09, 0.08, 0.2, 1)))
        x += w + rng.uniform(0.5, 3)
        i += 1
    # The near row: dark towers, their upper windows lit (mostly warm, some a screen's blue).
    x, i = -98.0, 0
    while x < 98:
        w, top = rng.uniform(4.5, 10), rng.uniform(8, 32)
        h = top + 20
        cx = x + w / 2
        kids.append(mesh("Tower%d" % i, (cx, top - h / 2, 0), (w, h, 4), (0.035, 0.03, 0.075, 1)))
        for k in range(rng.randint(4, 6)):
            wy = rng.uniform(max(-4, top - 12), top - 1.5)
            wx = cx + rng.uniform(-w / 2 + 1, w / 2 - 1)
            color = (1, 0.8, 0.45) if rng.random() < 0.75 else (0.5, 0.7, 1)
            kids.append(mesh("Window%d_%d" % (i, k), (wx, wy, -2.1), (rng.choice([0.8, 1.6, 2.4]), 0.55, 0.1), color + (1,), 0.9))
        if rng.random() < 0.4:
            kids.append(mesh("Neon%d" % i, (cx, top + 0.3, -2.1), (w * 0.7, 0.35, 0.1), rng.choice(NEON) + (1,), 1))
        if top > 24:
            kids.append(mesh("Beacon%d" % i, (cx, top + 0.8, -2.1), (0.5, 0.5, 0.5), (1, 0.15, 0.1, 1), 1, "sphere"))
        x += w + rng.uniform(0.8, 4)
        i += 1
    kids.append(mesh("MoonHalo", (32, 30, 10.5), (13, 13, 0.2), (0.7, 0.65, 1, 0.14), 1, "sphere"))
    kids.append(mesh("Moon", (32, 30, 10), (6, 6, 1), (0.95, 0.93, 1, 1), 1, "sphere"))
    return {"name": "NightSkyline", "layer": LAYER, "children": kids}


root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
out = os.path.join(root, "content", "templates", "NightSkyline.json")
with open(out, "w") as f:
    json.dump({"format": 1, "node": skyline()}, f, indent=1)
formatter = os.path.join(root, "build", "tools", "ht_format_scenes")
if os.path.exists(formatter):
    subprocess.run([formatter, out], check=True)
else:
    print("build/tools/ht_format_scenes is not built yet: format", out, "with it before committing")
