#!/usr/bin/env python3
"""Lays the ground under a side-on level: below the lowest street piece at each point along the
level (blocks and floors as deep as the street, unrotated), a block of earth down to y = -40 that
stands a little in front of the street, so that no empty sky shows under the street and a body
that falls off its front edge drops behind the ground; and behind each pit or canal (a floor
between two pieces of street that reach down to it), a back wall up to the street, between the
street and the scenery behind it. Replaces the ground it laid before.

    python3 tools/scenes/add_ground.py content/scenes/level_08.json [more scenes]

then build/tools/ht_format_scenes on the same files. make_tutorial_level.py uses it for level 0.
"""
import json
import sys

BOTTOM = -40.0  # how deep the ground reaches
STEP = 0.25     # resolution along the level (world units)
FRONT, BACK = -3.5, 2.0  # the ground's depth: out in front of the street (z = -2 .. 2) to its back
PIT_BACK = 2.7           # a pit's back wall reaches from the street's back to the scenery (z = 3.2 - 0.5)
PIT_WIDTH, PIT_DEPTH = 16.0, 5.0  # a pit or canal is no wider and no deeper than this


def street_pieces(nodes, templates=("Floor", "Block")):
    """(left, right, bottom, top) of every unrotated floor or block as deep as the street."""
    pieces = []
    for node in nodes:
        if node.get("template") not in templates:
            continue
        if any(abs(a) > 1e-3 for a in node.get("rotation", [0, 0, 0])):
            continue
        pos, scale = node.get("position", [0, 0, 0]), node.get("scale", [1, 1, 1])
        if scale[2] < 3:
            continue
        pieces.append((pos[0] - scale[0] / 2, pos[0] + scale[0] / 2, pos[1] - scale[1] / 2, pos[1] + scale[1] / 2))
    return pieces


def ground_nodes(nodes):
    """The ground's nodes for a level's nodes: one block per stretch with the same lowest bottom."""
    pieces = street_pieces(nodes)
    if not pieces:
        return []
    left, right = min(p[0] for p in pieces), max(p[1] for p in pieces)
    stretches = []  # [x0, x1, bottom]
    for i in range(int(round((right - left) / STEP))):
        x = left + STEP * (i + 0.5)
        below = [bottom for x0, x1, bottom, _ in pieces if x0 <= x <= x1]
        if not below:
            continue
        bottom = round(min(below), 3)
        x0 = left + STEP * i
        if stretches and stretches[-1][2] == bottom and abs(stretches[-1][1] - x0) < 1e-6:
            stretches[-1][1] = x0 + STEP
        else:
            stretches.append([x0, x0 + STEP, bottom])
    out = []
    for x0, x1, bottom in stretches:
        if bottom <= BOTTOM + 1:
            continue
        height = bottom - BOTTOM
        out.append({"template": "Ground", "name": "Ground%d" % (len(out) + 1),
                    "position": [round((x0 + x1) / 2, 3), round(bottom - height / 2, 3), (FRONT + BACK) / 2],
                    "scale": [round(x1 - x0, 3), round(height, 3), BACK - FRONT]})
    out += pit_backs(nodes, pieces)
    return out


def pit_backs(nodes, pieces):
    """A back wall behind each floor that lies between two pieces of street reaching down to it."""
    out = []
    for x0, x1, bottom, top in street_pieces(nodes, ("Floor",)):
        def side(edge, far):
            # The piece whose edge meets this one here, reaching down to its top but not far above.
            return [t for a, b, lo, t in pieces if abs((b if far else a) - edge) < 0.01 and lo <= top + 0.01
                    and top + 0.5 < t <= top + PIT_DEPTH]
        left, right = side(x0, True), side(x1, False)
        if not left or not right or x1 - x0 > PIT_WIDTH:
            continue
        high = min(max(left), max(right)) - 0.2
        out.append({"template": "Ground", "name": "PitBack%d" % (len(out) + 1),
                    "position": [round((x0 + x1) / 2, 3), round((high + bottom) / 2, 3), (BACK + PIT_BACK) / 2],
                    "scale": [round(x1 - x0, 3), round(high - bottom, 3), round(PIT_BACK - BACK, 3)]})
    return out


def with_ground(nodes):
    """The nodes without any earlier ground, and the ground laid under them."""
    kept = [n for n in nodes if n.get("template") != "Ground"]
    return kept + ground_nodes(kept)


if __name__ == "__main__":
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8") as f:
            scene = json.load(f)
        scene["nodes"] = with_ground(scene["nodes"])
        with open(path, "w", encoding="utf-8") as f:
            json.dump(scene, f, ensure_ascii=False, indent=2)
            f.write("\n")
        print("%s: %d pieces of ground" % (path, sum(1 for n in scene["nodes"] if n.get("template") == "Ground")))
