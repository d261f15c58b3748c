#!/usr/bin/env python3
"""Writes the crate meshes of content/meshes: the whole crate and its two damaged looks.

A crate is one unit wide, deep and tall, with its pivot 0.2 below its bottom face (props rest
with their pivot that far below the surface). Damage is shown by pieces broken out of the
corners. Each look is a union of boxes; texture coordinates follow the face's plane across the
whole crate, so the crate's texture runs on unbroken over the pieces.

    python3 tools/meshes/prop_meshes.py content/meshes
"""
import os
import sys

X0, X1, Y0, Y1, Z0, Z1 = -0.5, 0.5, 0.2, 1.2, -0.5, 0.5


def box_faces(b):
    """The six faces of box b = (x0, x1, y0, y1, z0, z1): corners counter-clockwise seen from
    outside, with the normal and the plane coordinates used for texturing."""
    x0, x1, y0, y1, z0, z1 = b
    return [
        ((0, 0, -1), [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)]),  # front, facing the camera
        ((0, 0, 1), [(x1, y0, z1), (x0, y0, z1), (x0, y1, z1), (x1, y1, z1)]),
        ((-1, 0, 0), [(x0, y0, z1), (x0, y0, z0), (x0, y1, z0), (x0, y1, z1)]),
        ((1, 0, 0), [(x1, y0, z0), (x1, y0, z1), (x1, y1, z1), (x1, y1, z0)]),
        ((0, 1, 0), [(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)]),
        ((0, -1, 0), [(x0, y0, z1), (x1, y0, z1), (x1, y0, z0), (x0, y0, z0)]),
    ]


def uv(normal, p):
    x, y, z = p
    u = lambda a, lo, hi: (a - lo) / (hi - lo)
    if normal[2] != 0:
        return (u(x, X0, X1) if normal[2] < 0 else 1 - u(x, X0, X1), u(y, Y0, Y1))
    if normal[0] != 0:
        return (u(z, Z0, Z1) if normal[0] > 0 else 1 - u(z, Z0, Z1), u(y, Y0, Y1))
    return (u(x, X0, X1), u(z, Z0, Z1))


def write(path, comment, boxes):
    lines = ["# " + comment, "# Written by tools/meshes/prop_meshes.py."]
    vertices, faces, normals, coords = [], [], [], []
    for b in boxes:
        for normal, corners in box_faces(b):
            normals.append(normal)
            n = len(normals)
            corner_refs = []
            for p in corners:
                vertices.append(p)
                coords.append(uv(normal, p))
                corner_refs.append("%d/%d/%d" % (len(vertices), len(coords), n))
            faces.append("f " + " ".join(corner_refs))
    lines += ["v %g %g %g" % v for v in vertices]
    lines += ["n %g %g %g" % n for n in normals]
    lines += ["t %.4f %.4f" % t for t in coords]
    lines += faces
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main(out):
    whole = [(X0, X1, Y0, Y1, Z0, Z1)]
    # First damage: the upper right front corner broken out.
    hurt0 = [
        (X0, X1, Y0, 0.85, Z0, Z1),
        (X0, 0.2, 0.85, Y1, Z0, Z1),
        (0.2, X1, 0.85, Y1, -0.15, Z1),
        (0.2, 0.35, 0.85, 1.05, Z0, -0.15),
    ]
    # Second damage: that corner gone deeper, the lower left corner and a notch in the top.
    hurt1 = [
        (-0.25, X1, Y0, 0.45, Z0, Z1),
        (X0, -0.25, Y0, 0.45, -0.2, Z1),
        (X0, X1, 0.45, 0.75, Z0, Z1),
        (X0, -0.1, 0.75, Y1, Z0, Z1),
        (0.05, 0.15, 0.75, 1.0, Z0, Z1),
        (-0.1, 0.05, 0.75, 1.08, -0.1, Z1),
        (0.15, X1, 0.75, Y1, 0.05, Z1),
    ]
    write(os.path.join(out, "crate.mesh"), "A crate, pivot 0.2 below its bottom face.", whole)
    write(os.path.join(out, "crate_hurt0.mesh"), "A crate after its first hit: a corner broken out.", hurt0)
    write(os.path.join(out, "crate_hurt1.mesh"), "A crate after its second hit: broken corners and a notch.", hurt1)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "content/meshes")
