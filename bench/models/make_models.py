#!/usr/bin/env python3
"""Writes the model files the timing comparison evaluates (run from this folder)."""
import json
import math


def frame(x=0.0, y=0.0, z=0.0, u=(1, 0, 0), v=(0, 1, 0), n=(0, 0, 1)):
    def vec(c):
        return {"x": c[0], "y": c[1], "z": c[2]}
    return {"origin": {"x": x, "y": y, "z": z}, "u": vec(u), "v": vec(v), "n": vec(n)}


def ring(cx, cy, r, sides, clockwise=False):
    pts = [{"x": round(cx + r * math.cos(2 * math.pi * i / sides), 6),
            "y": round(cy + r * math.sin(2 * math.pi * i / sides), 6)} for i in range(sides)]
    return pts[::-1] if clockwise else pts


def rect(w, h, x0=0.0, y0=0.0):
    return [{"x": x0, "y": y0}, {"x": x0 + w, "y": y0}, {"x": x0 + w, "y": y0 + h},
            {"x": x0, "y": y0 + h}]


def plate(w, h, holes):
    return {"kind": "polygon", "outer": rect(w, h),
            "holes": [ring(w * (k + 1) / (holes + 1), h / 2, 4, 24, True) for k in range(holes)],
            "corner": {"kind": "fillet", "size": 3}}


def sketch(size):
    def nodes(points, kind):
        return [{"at": {"x": x, "y": y}, "kind": kind} for x, y in points]
    return {"kind": "sketch",
            "sketch": {"nodes": nodes([(0, 0), (size, 0), (size, size), (0, size)], "corner"),
                       "closed": True},
            "ops": [{"op": "cut", "sketch": {"nodes": nodes(
                [(size / 3, size / 3), (2 * size / 3, size / 3), (size / 2, 2 * size / 3)],
                "smooth"), "closed": True}}],
            "corner": {"kind": "chamfer", "size": 1}}


def model(name, shapes, **fields):
    nodes, children = {}, []
    for i, (label, source, place, extra) in enumerate(shapes):
        nid = "s%x" % (i + 1)
        children.append(nid)
        node = {"id": nid, "name": label, "kind": "shape", "placement": place, "visible": True,
                "source": source}
        node.update(extra)
        nodes[nid] = node
    nodes["raiz"] = {"id": "raiz", "name": name, "kind": "group", "placement": frame(),
                     "visible": True, "children": children}
    doc = {"id": "doc1", "name": name, "rootId": "raiz", "nodes": nodes, "joints": [],
           "material": {"id": "ply-3", "name": "Contrachapado 3 mm", "thickness": 3,
                        "kerf": 0.15, "sheet": {"width": 600, "height": 400, "margin": 5}},
           "fit": {"clearance": 0.1}}
    doc.update(fields)
    return {"format": "devav-varkel", "version": 1, "savedAt": "2026-12-15T00:00:00.000Z",
            "doc": doc}


def write(path, data, indent=2):
    with open(path, "w") as f:
        json.dump(data, f, indent=indent, ensure_ascii=False)
        f.write("\n")


# 14 plates with round holes and filleted corners, as a small box-like model.
write("plates-14.varkel", model("Catorce placas", [
    ("Placa %d" % i, plate(120 + 10 * (i % 4), 80, 4), frame(0, 0, 4 * i), {})
    for i in range(14)]))

# Plates, sketches with cut operations, and a void through a stack of plates.
mixed = []
for i in range(24):
    mixed.append(("Placa %d" % i, plate(100, 60 + 5 * (i % 3), 3), frame(0, 0, 3 * i), {}))
for i in range(12):
    mixed.append(("Boceto %d" % i, sketch(60 + 4 * i), frame(150 + 70 * i, 0, 0), {}))
mixed.append(("Hueco", {"kind": "polygon", "outer": rect(20, 20, 40, 20), "holes": []},
              frame(0, 0, -5), {"role": "void"}))
write("mixed-37.varkel", model("Mezcla", mixed))

# 60 plates with 488-vertex outlines: a model heavy enough for the background worker.
heavy = []
for i in range(60):
    holes = [ring(20 + k * 25, 40, 8, 48, True) for k in range(6)]
    heavy.append(("Placa %d" % i, {"kind": "polygon", "outer": ring(80, 40, 140, 200),
                                   "holes": holes}, frame(200 * i), {}))
write("plates-60.varkel", model("Sesenta placas", heavy), indent=None)

# 30 default boxes and, beside each, loose plates that meet: a base with a wall standing on its edge
# (finger-jointed by the automatic joints) and a plate standing across the base (slotted).
boxes = []
for i in range(30):
    x, y = (i % 6) * 400.0, (i // 6) * 300.0
    boxes.append(("Caja %d" % i, {"kind": "box", "params": {}}, frame(x, y), {}))
    boxes.append(("Base %d" % i, {"kind": "polygon", "outer": rect(120, 80), "holes": []},
                  frame(x + 220, y), {}))
    boxes.append(("Pared %d" % i, {"kind": "polygon", "outer": rect(80, 60), "holes": []},
                  frame(x + 220, y, 0, u=(0, 1, 0), v=(0, 0, 1), n=(1, 0, 0)), {}))
    boxes.append(("Cruce %d" % i, {"kind": "polygon", "outer": rect(60, 40), "holes": []},
                  frame(x + 280, y + 10, -10, u=(0, 1, 0), v=(0, 0, 1), n=(1, 0, 0)), {}))
write("boxes-30.varkel", model("Treinta cajas", boxes, autoFinger=True, autoSlots=True),
      indent=None)
