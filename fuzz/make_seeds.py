#!/usr/bin/env python3
"""Seeds of every fuzz target, made from the test fixtures.

Usage: make_seeds.py OUT VARKEL
Writes OUT/<target>/<name> for each target: the CLI fixture model, a model of every catalogue entry
(`varkel new`), the small files of the hostile table, their part files, sketches, outlines and a
few commands and kernel operations built from them.
"""
import hashlib
import importlib.util
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
LARGEST_SEED = 64 * 1024  # libFuzzer mutates small inputs far faster than large ones


def hostile_rows():
    spec = importlib.util.spec_from_file_location(
        "hostile", os.path.join(ROOT, "cli", "tests", "hostile_test.py"))
    hostile = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(hostile)
    hostile.build_rows()
    for name, contents, _, suffix in hostile.ROWS:
        if callable(contents):
            continue  # the big files: not seeds
        data = hostile.text(contents)
        data = data.encode("utf-8") if isinstance(data, str) else data
        if len(data) <= LARGEST_SEED:
            yield name, data, suffix


def catalogue_models(varkel):
    listing = subprocess.run([varkel, "new"], capture_output=True, text=True, check=True).stdout
    folder = tempfile.mkdtemp()
    try:
        for line in listing.splitlines():
            entry = line.split()[0]
            path = os.path.join(folder, entry + ".varkel")
            subprocess.run([varkel, "new", entry, "-o", path], capture_output=True, check=True)
            with open(path, "rb") as f:
                yield entry, f.read()
    finally:
        shutil.rmtree(folder)


class Seeds:
    def __init__(self, out):
        self.out = out

    def add(self, target, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        folder = os.path.join(self.out, target)
        os.makedirs(folder, exist_ok=True)
        name = hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def sources(model):
    """Every shape source of a model file, parsed."""
    try:
        doc = json.loads(model)["doc"]
        return [n["source"] for n in doc["nodes"].values()
                if isinstance(n, dict) and isinstance(n.get("source"), dict)]
    except (ValueError, KeyError, TypeError, AttributeError):
        return []


def outline_bytes(rings):
    """Rings on the region target's 0.01 mm grid: count, then x and y as 16-bit integers."""
    out = bytearray()
    for ring in rings[:4]:
        points = ring[:39]
        out.append(len(points))
        for p in points:
            for v in (p.get("x", 0), p.get("y", 0)):
                v = v if isinstance(v, (int, float)) else 0
                v = max(-32768.0, min(32767.0, v * 100.0))
                out += struct.pack("<h", int(round(v)))
    return bytes(out)


def region_seed(source):
    outer, holes = source.get("outer"), source.get("holes") or []
    if not isinstance(outer, list) or not isinstance(holes, list):
        return None
    try:
        a = bytes([1]) + outline_bytes([outer]) + bytes([min(len(holes), 3)]) + \
            b"".join(outline_bytes([h]) for h in holes[:3])
    except (AttributeError, TypeError):
        return None
    b = bytes([1, 4]) + b"".join(struct.pack("<h", v) for v in (1000, 1000, 3000, 1000, 3000, 3000,
                                                                 1000, 3000)) + bytes([0])
    return a + b + struct.pack("<h", 75) + outline_bytes([outer])


KERNEL_COMMANDS = [
    {"op": "offsetRegion", "args": {"region": {"outer": [{"x": 0, "y": 0}, {"x": 10, "y": 0},
                                                         {"x": 10, "y": 10}, {"x": 0, "y": 10}]},
                                    "delta": 1}},
    {"op": "kerfOffset", "args": {"region": {"outer": [{"x": 0, "y": 0}, {"x": 100, "y": 0},
                                                       {"x": 100, "y": 50}, {"x": 0, "y": 50}],
                                             "holes": [[{"x": 50, "y": 20}, {"x": 50, "y": 30},
                                                        {"x": 50.1, "y": 30}, {"x": 50.1, "y": 20}]]},
                                  "kerf": 0.3}},
    {"op": "strokePolyline", "args": {"points": [{"x": 0, "y": 0}, {"x": 10, "y": 0}],
                                      "halfWidth": 1}},
    {"op": "union", "args": {"a": [{"outer": [{"x": 0, "y": 0}, {"x": 2, "y": 0}, {"x": 2, "y": 2}]}],
                             "b": [{"outer": [{"x": 1, "y": 0}, {"x": 3, "y": 0}, {"x": 3, "y": 2}]}]}},
    {"op": "straightRuns", "args": {"ring": [{"x": 0, "y": 0}, {"x": 100, "y": 0},
                                             {"x": 100, "y": 50}, {"x": 0, "y": 50}]}},
    {"op": "pointAtParameter", "args": {"ring": [{"x": 0, "y": 0}, {"x": 10, "y": 0},
                                                 {"x": 10, "y": 10}], "t": 0.5}},
    {"op": "bentPoints", "args": {"bend": {"surface": {"kind": "cylinder", "radius": 30, "angle": 3},
                                           "width": 40, "thickness": 3, "k": 0.5},
                                  "points": [{"x": 0, "y": 0, "z": 0}, {"x": 10, "y": 5, "z": 3}]}},
    {"op": "bentPoints", "args": {"bend": {"surface": {"kind": "spine", "guide": {
        "points": [{"x": 0, "y": 0}, {"x": 50, "y": 0}, {"x": 50, "y": 40}], "closed": False}},
        "width": 40, "thickness": 3, "k": 0.5}, "points": [{"x": 60, "y": 5, "z": 1.5}]}},
]

# Arguments that name the fixture's nodes and joint under every name a command reads: the first
# byte of a line picks the command.
COMMAND_ARGS = {
    "id": "s2", "nodeId": "s2", "parentId": "g1", "newParentId": "raiz1", "name": "Nueva",
    "jointId": "j:s2/pieza|s3/pieza", "partPath": "s2/pieza", "localPartId": "pieza",
    "set": {"name": "Otra", "visible": False}, "unset": ["motion"],
    "material": {"id": "mdf-3", "name": "MDF 3 mm", "thickness": 3, "kerf": 0.2,
                 "sheet": {"width": 600, "height": 400, "margin": 5}, "bendK": 0.5, "cutSpeed": 18},
    "fit": {"clearance": 0.2}, "fields": {"fingers": 5}, "value": True,
    "hole": {"id": "ag:1", "partPath": "s2/pieza", "at": {"x": 30, "y": 30}, "d": 5},
    "node": {"id": "s9", "name": "Disco", "kind": "shape", "source": {"kind": "polygon",
             "outer": [{"x": 0, "y": 0}, {"x": 9, "y": 0}, {"x": 9, "y": 9}]}},
    "a": "s2", "b": "s3",
    "moduleId": "s2", "guideId": "s3", "count": 4, "total": 4, "width": 30, "height": 50,
    "against": "s3", "hidden": [], "radius": 30, "dihedral": 1.2, "strictTie": True,
    "fromAnywhere": False, "makeJoint": True,
}

# The page's questions, in the order of the query target's list, and one set of arguments that
# carries what every one of them reads.
QUERIES = ["catalogue", "materialPresets", "screwCatalogue", "holeSizeText", "makeSource", "form",
           "writeForm", "bundleCounts", "partFile", "parsePartFile", "parseLibrary",
           "serializeLibrary", "preview", "extractBundle", "sheetFile", "sheetPdf", "nest",
           "cornerInfo", "straightSpans", "sketchFigure", "rebuildFigure", "patternReadout",
           "moduleBounds", "pathCandidates", "flexReadout", "generatorReadouts", "checkSource"]
SQUARE = [{"x": 5, "y": 5}, {"x": 45, "y": 5}, {"x": 45, "y": 35}, {"x": 5, "y": 35}]
QUERY_ARGS = {
    "id": "s2", "name": "Base", "entry": "caja", "d": 5, "nowMs": 0,
    "source": {"kind": "box", "params": {}}, "values": {"width": 90},
    "material": COMMAND_ARGS["material"], "fit": {"clearance": 0.1},
    "text": "[]", "bundles": [], "metadata": {"author": "a"},
    "format": "svg", "modelName": "Caja", "language": "es",
    "sheet": {"index": 0, "sheet": {"width": 600, "height": 400, "margin": 5}, "materialId": "ply-3",
              "items": [{"part": {"id": "s2/pieza", "label": "BASE"},
                         "cut": [{"outer": SQUARE, "holes": []}],
                         "openCuts": [[{"x": 10, "y": 10}, {"x": 20, "y": 20}]]}]},
    "mode": "maximum", "allowRotate": True, "gap": 4,
    "thickness": 3, "sizes": {"base": 50, "altura": 40}, "axesOf": "s2", "excludeId": "s2",
    "keepId": "s3",
}


def main():
    out, varkel = sys.argv[1], sys.argv[2]
    shutil.rmtree(out, ignore_errors=True)
    seeds = Seeds(out)
    models = []
    with open(os.path.join(ROOT, "cli", "tests", "placa.varkel"), "rb") as f:
        models.append(f.read())
    models += [data for _, data in catalogue_models(varkel)]
    parts = []
    for name, data, suffix in hostile_rows():
        (models if suffix == ".varkel" else parts).append(data)
    for data in models:
        seeds.add("model_file", data)
        seeds.add("evaluate", data)
        for source in sources(data):
            if source.get("kind") == "sketch":
                seeds.add("sketch", json.dumps(source))
            if source.get("kind") == "polygon":
                seed = region_seed(source)
                if seed:
                    seeds.add("region_ops", seed)
    for a, b in zip(models, models[1:] + models[:1]):
        seeds.add("saved_state", a + b"\0" + b)
    for data in parts:
        seeds.add("part_file", data)
        try:
            bundle = json.loads(data)["bundle"]
            QUERY_ARGS.setdefault("bundle", bundle)
            seeds.add("library", json.dumps([bundle, dict(bundle, name="Otra")]))
        except (ValueError, KeyError, TypeError):
            pass
    seeds.add("library", "[]")
    seeds.add("sketch", json.dumps({"kind": "sketch", "tolerance": 0.05, "corner": {
        "kind": "fillet", "size": 2}, "sketch": {"closed": True, "nodes": [
            {"at": {"x": 0, "y": 0}, "kind": "corner"}, {"at": {"x": 40, "y": 0}, "kind": "corner"},
            {"at": {"x": 40, "y": 30}, "kind": "smooth", "radius": 3},
            {"at": {"x": 0, "y": 30}, "kind": "corner"}]},
        "ops": [{"op": "cut", "sketch": {"closed": True, "nodes": [
            {"at": {"x": 10, "y": 10}}, {"at": {"x": 20, "y": 10}}, {"at": {"x": 15, "y": 20}}]}},
            {"op": "add", "sketch": {"closed": True, "nodes": [
                {"at": {"x": 35, "y": 25}}, {"at": {"x": 60, "y": 25}}, {"at": {"x": 50, "y": 40}}]}}]}))
    for command in KERNEL_COMMANDS:
        seeds.add("region_ops", json.dumps(command))
    args = json.dumps(COMMAND_ARGS).encode("utf-8")
    for index in range(64):
        seeds.add("page_command", bytes([index]) + args + b"\n" + bytes([index + 1]) + b"{}")
    query = json.dumps(QUERY_ARGS).encode("utf-8")
    for index in range(len(QUERIES)):
        seeds.add("page_query", bytes([index]) + query + b"\n" + bytes([index + 1]) + b"{}")
    counts = {t: len(os.listdir(os.path.join(out, t))) for t in sorted(os.listdir(out))}
    print(", ".join(f"{t} {n}" for t, n in counts.items()))


if __name__ == "__main__":
    main()
