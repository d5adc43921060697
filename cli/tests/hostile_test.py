#!/usr/bin/env python3
"""Hostile files through varkel check, eval, review and export, and hostile geometry through
varkel kernel.

Every row is a file a hostile or careless user could hand the program. A file that reads is
answered with its result (exit 0, or 3 when the review blocks the export); a broken one with exit 2
and the Spanish message of its error class. Never a raw library or system text, never a null or a
non-finite number where a size or a position belongs, never a hang, and a small file never takes
more than 200 MB.

Usage: hostile_test.py VARKEL [--times] [--keep DIR]
  --times  prints the processor time of each command (the figures `make bench` shows)
  --keep   writes the hostile files to DIR and leaves them there
Set HOSTILE_ONLY=TEXT to run only the rows whose name holds TEXT.
Set VARKEL_SANITIZED=1 when VARKEL is a sanitized build: its memory figures are not the program's.
"""
import copy
import json
import math
import os
import resource
import shutil
import subprocess
import sys
import tempfile

# A command that takes this long by the clock is a hang (a sanitized build runs several times
# slower). Not a speed target: the figures are printed with --times and by `make bench`.
HANG_SECONDS = 120 if os.environ.get("VARKEL_SANITIZED") == "1" else 20
SMALL_FILE_BYTES = 1_000_000
SMALL_FILE_MEMORY_KB = 200 * 1024

# Texts that only a library, the runtime or an English class name could have written.
FOREIGN_TEXTS = ["json.exception", "[json.", "Error:", "what()", "terminate called",
                 "std::", "basic_string", "vector::", "Assertion", "AddressSanitizer",
                 "runtime error:", "Segmentation", "out_of_range", "bad_alloc"]

IDENTITY = {"origin": {"x": 0, "y": 0, "z": 0}, "u": {"x": 1, "y": 0, "z": 0},
            "v": {"x": 0, "y": 1, "z": 0}, "n": {"x": 0, "y": 0, "z": 1}}
PLY3 = {"id": "ply-3", "name": "Contrachapado 3 mm", "thickness": 3, "kerf": 0.15,
        "sheet": {"width": 600, "height": 400, "margin": 5}, "bendK": 0.5, "cutSpeed": 20}


def pts(*xy):
    return [{"x": x, "y": y} for x, y in xy]


def rect(w, h, x=0, y=0):
    return pts((x, y), (x + w, y), (x + w, y + h), (x, y + h))


def circle(cx, cy, r, n=8, turns=1):
    return [{"x": cx + r * math.cos(2 * math.pi * k / n), "y": cy + r * math.sin(2 * math.pi * k / n)}
            for k in range(n * turns)]


def shape(id, source, name=None, **fields):
    node = {"id": id, "name": name or id, "kind": "shape", "placement": IDENTITY,
            "visible": True, "source": source}
    node.update(fields)
    return node


def group(id, children, name=None):
    return {"id": id, "name": name or id, "kind": "group", "placement": IDENTITY,
            "visible": True, "children": children}


def polygon(outer, holes=()):
    return {"kind": "polygon", "outer": outer, "holes": list(holes)}


def sketch_source(points, closed=True, **fields):
    nodes = [{"at": {"x": x, "y": y}, "kind": "corner"} for x, y in points]
    source = {"kind": "sketch", "sketch": {"nodes": nodes, "closed": closed}}
    source.update(fields)
    return source


def model(shapes=(), name="Hostil", material=None, root_children=None, extra_nodes=(), **doc_fields):
    """A model file: the shapes under the root, plus any other nodes as given."""
    nodes = {"raiz1": group("raiz1", root_children if root_children is not None
                            else [s["id"] for s in shapes], name="Modelo")}
    for node in list(shapes) + list(extra_nodes):
        nodes[node["id"]] = node
    doc = {"id": "doc1", "name": name, "rootId": "raiz1", "nodes": nodes, "joints": [],
           "material": material if material is not None else copy.deepcopy(PLY3),
           "fit": {"clearance": 0.1}, "autoSlots": True}
    doc.update(doc_fields)
    return {"format": "devav-varkel", "version": 1, "savedAt": "2026-12-15T11:33:29.123Z",
            "doc": doc}


def plate(holes=(), w=120, h=80, id="s2", **fields):
    return shape(id, polygon(rect(w, h), holes), name="Placa", **fields)


def text(value):
    return value if isinstance(value, (bytes, str)) else json.dumps(value)


# ---- The table -------------------------------------------------------------------------------
# Each row: name, file contents, what reading it gives.
#   ("refused", text): every command exits 2 with the text (check, eval, review, export).
#   ("made", review_code, text): check and eval answer, review exits review_code (0 or 3) and
#     prints the text; export writes files exactly when the review allows it.
ROWS = []


def kernel(name, op, args, code, message=""):
    """A geometry operation through `varkel kernel`: exit `code`, the message in its output."""
    ROWS.append((name, args, ("kernel", op, code, message), ".json"))


def refused(name, contents, message, suffix=".varkel"):
    ROWS.append((name, contents, ("refused", message), suffix))


def made(name, contents, review_code, review_text="", suffix=".varkel"):
    ROWS.append((name, contents, ("made", review_code, review_text), suffix))


NOT_JSON = "el archivo no es JSON: puede estar cortado o no ser un modelo"
NO_MODEL = "el archivo no trae un modelo adentro"
DOES_NOT_CLOSE = "el modelo del archivo no cierra"
OK_SUMMARY = "sin rasgos rechazados"


def build_rows():
    base = model([plate()])
    base_text = json.dumps(base)

    # Not a model at all.
    refused("not JSON", "esto no es un modelo", NOT_JSON)
    refused("empty file", "", NOT_JSON)
    refused("only spaces", "   \n\t ", NOT_JSON)
    refused("JSON null", "null", "el archivo esta vacio")
    refused("JSON list", "[]", "el archivo esta vacio")
    refused("another format", {"format": "otro", "version": 1}, "no es un modelo de VoduvaRarari")
    refused("truncated", base_text[: len(base_text) // 2], NOT_JSON)
    refused("binary bytes", bytes(range(256)) * 4, NOT_JSON)
    refused("invalid UTF-8 in a name", base_text.replace('"Hostil"', '"\xff\xfe"').encode("latin-1"),
            None)
    made("byte order mark", "\ufeff" + base_text, 0, OK_SUMMARY)
    refused("100,000-deep nesting", '{"format":"devav-varkel","version":1,"doc":' +
            "[" * 100000 + "]" * 100000 + "}", NOT_JSON)
    refused("100,000-deep objects", '{"a":' * 100000 + "1" + "}" * 100000, NOT_JSON)
    refused("NaN token", base_text.replace('"kerf": 0.15', '"kerf": NaN'), NOT_JSON)
    refused("Infinity token", base_text.replace('"kerf": 0.15', '"kerf": Infinity'), NOT_JSON)
    refused("number beyond double range", base_text.replace('"kerf": 0.15', '"kerf": 1e400'),
            NOT_JSON)

    # Version and envelope.
    refused("version 2", dict(base, version=2), "el archivo es de la version 2")
    refused("version as text", dict(base, version="1"), 'de la version "1"')
    refused("version missing", {k: v for k, v in base.items() if k != "version"},
            "el archivo es de la version undefined")
    refused("doc missing", {k: v for k, v in base.items() if k != "doc"}, NO_MODEL)
    refused("doc a list", dict(base, doc=[]), NO_MODEL)

    # Ids, tree and cycles.
    m = model([plate()])
    m["doc"]["rootId"] = "nadie"
    refused("root missing", m, "la raiz nadie no existe")
    m = model([plate()])
    m["doc"]["nodes"]["s2"]["id"] = "s9"
    refused("node id differs from its key", m, "el nodo guardado en s2 dice llamarse s9")
    # The same key twice: the last value, in the first place (as the page's JSON reader does).
    twice = json.dumps(model([plate()]))
    made("node key given twice", twice.replace('"nodes": {', '"nodes": {"s2": {"id": "s2"}, ', 1), 0,
         OK_SUMMARY)
    m = model([plate()], root_children=["s2", "s7"])
    refused("child that does not exist", m, "apunta a un hijo inexistente: s7")
    m = model([plate()], extra_nodes=[group("g1", ["g2"]), group("g2", ["g1"])],
              root_children=["s2", "g1"])
    refused("cycle of groups", m, "el arbol tiene un ciclo")
    m = model([plate()], extra_nodes=[group("g1", ["s2"])], root_children=["s2", "g1"])
    refused("node listed by two groups", m, "figura como hijo de")
    made("child listed twice by one group", model([plate()], root_children=["s2", "s2"]), 0,
         "1 pieza en 1 plancha")
    m = model([plate()], extra_nodes=[plate(id="s5")])
    refused("loose node", m, "el nodo s5 no cuelga de la raiz")
    m = model([plate()])
    m["doc"]["nodes"]["raiz1"]["children"] = [3, None, {"x": 1}]
    refused("children that are not ids", m, "apunta a un hijo inexistente")

    # Wrong types for the fields the reader reads.
    for field, value, message in [
        ("placement", "arriba", "tiene una posicion imposible"),
        ("placement", {"origin": {"x": 0, "y": 0, "z": 0}}, "tiene una posicion imposible"),
        ("placement", dict(IDENTITY, u={"x": 2, "y": 0, "z": 0}), "tiene una posicion imposible"),
        ("source", None, "no dice como se hace"),
        ("facesSwapped", "si", "tiene caras inválidas"),
        ("motion", {"kind": "slide", "axis": "x", "distance": 1e9, "duration": 2},
         "movimiento de presentación inválido"),
    ]:
        m = model([plate()])
        if value is None:
            del m["doc"]["nodes"]["s2"][field]
        else:
            m["doc"]["nodes"]["s2"][field] = value
        refused(f"node {field} {json.dumps(value)[:30]}", m, message)
    for field, value, message in [
        ("nestingOptions", {"mode": "quick", "allowRotate": "si", "gap": 4},
         "Configuración de optimización inválida"),
        ("tabFingerCounts", {"a|b": 99}, "la cantidad manual de lengüetas"),
        ("constraints", {"no": "lista"}, "constraints debe ser una lista"),
        ("edgeTabSupports", "true", "edgeTabSupports debe ser booleano"),
        ("nodes", [], "la raiz raiz1 no existe"),
        ("rootId", 7, "la raiz 7 no existe"),
        ("joints", "ninguna", None),
        ("holes", {"a": 1}, None),
        ("name", 42, None),
        ("fit", "suelto", None),
    ]:
        m = model([plate()])
        m["doc"][field] = value
        if message is None:
            made(f"document {field} {json.dumps(value)[:30]}", m, 0, OK_SUMMARY)
        else:
            refused(f"document {field} {json.dumps(value)[:30]}", m, message)

    # Materials: sizes and kerfs no cutter can use, and two materials under one id.
    for field, value in [("thickness", "3"), ("thickness", 0), ("thickness", -3),
                         ("thickness", 1e308), ("kerf", -0.2), ("kerf", "0.15"), ("kerf", 1e308)]:
        material = dict(PLY3, **{field: value})
        refused(f"material {field} {json.dumps(value)}", model([plate()], material=material),
                DOES_NOT_CLOSE)
    refused("material missing", model([plate()], material="ninguno"), DOES_NOT_CLOSE)
    other = dict(PLY3, thickness=6, kerf=0.3, name="Otro")
    refused("two materials with one id",
            model([plate(materialId="grueso")], materials={"grueso": other}),
            "el material guardado en grueso dice llamarse ply-3")
    made("a second material", model([plate(materialId="grueso")],
                                    materials={"grueso": dict(other, id="grueso")}), 0, OK_SUMMARY)
    made("sheet sizes as text", model([plate()], material=dict(PLY3, sheet={"width": "600"})), 3,
         "no entra en la plancha")
    made("kerf 0", model([plate()], material=dict(PLY3, kerf=0)), 0, OK_SUMMARY)

    # Shape sources the reader leaves to the evaluation.
    # A broken node is reported beside a sound plate (a model without parts reviews as empty).
    def beside(source):
        return model([plate(), shape("s3", source)], root_children=["s2", "s3"])
    made("polygon without outer", beside({"kind": "polygon"}), 3, "«s3»: el polígono no trae su contorno")
    made("polygon outer of text", beside({"kind": "polygon", "outer": "cuadrado"}), 3,
         "se esperaba una lista de puntos")
    made("polygon point of text", beside(polygon([{"x": "0", "y": 0}] + rect(9, 9))), 3,
         "falta el número x de un punto")
    made("polygon holes of text", model([shape("s2", dict(polygon(rect(10, 10)), holes="no"))]), 0,
         OK_SUMMARY)
    for count in (0, 1, 2):
        made(f"outline of {count} points", model([plate()] + [shape("s3", polygon(rect(9, 9)[:count]))],
                                                root_children=["s2", "s3"]), 3, "")
    made("self-intersecting outline",
         model([shape("s2", polygon(pts((0, 0), (100, 100), (100, 0), (0, 100))))]), 3,
         "la pieza se divide al compensar el kerf")
    made("hole outside its outline", model([plate(holes=[rect(10, 10, 500, 500)])]), 3, "")
    made("hole crossing its outline", model([plate(holes=[rect(20, 20, 110, 30)])]), 3,
         "ranura próxima al canto")
    made("negative sizes", model([shape("s2", polygon(rect(-120, -80)))]), 0, OK_SUMMARY)
    made("zero-size outline", model([shape("s2", polygon(rect(0, 0)))]), 3,
         "la pieza desaparece al compensar el kerf")
    made("coordinates near 1e308", beside(polygon(rect(1e308, 1e308))), 3, "mm del origen")
    made("coordinates near -1e308", beside(polygon(rect(9, 9, -1e308, -1e308))), 3, "mm del origen")
    made("coordinates at 1e9", beside(polygon(rect(1e9, 10))), 3, "mm del origen")
    m = model([plate()])
    m["doc"]["nodes"]["s2"]["placement"] = dict(IDENTITY, origin={"x": 1e308, "y": 0, "z": -1e308})
    refused("placement at 1e308", m, "tiene una posicion imposible")
    made("unknown kind", beside({"kind": "nave-espacial"}), 3,
         "no conozco el tipo de pieza nave-espacial")
    made("source kind of a number", beside({"kind": 7}), 3, "(sin tipo)")
    made("kerf 0 and an empty outline",
         model([plate(), shape("s3", polygon([]))], material=dict(PLY3, kerf=0)), 3, "")
    made("long document name", model([plate()], name="Caja " * 2000), 0, OK_SUMMARY)
    made("name of slashes and dots", model([plate()], name="../../etc/passwd"), 0, OK_SUMMARY)

    # Sketches.
    wide = {"kind": "sketch", "tolerance": 0, "sketch": {"closed": True, "nodes": [
        {"at": {"x": x, "y": y}, "kind": "smooth"} for x, y in [(-1e6, 0), (0, -1e6), (1e6, 0), (0, 1e6)]]}}
    made("sketch 2 km wide with tolerance 0", model([shape("s2", wide)]), 3, "")
    made("sketch tolerance of text",
         model([shape("s2", sketch_source([(0, 0), (50, 0), (50, 50)], tolerance="fina"))]), 0,
         OK_SUMMARY)
    made("open sketch", beside(sketch_source([(0, 0), (50, 0), (50, 50)], closed=False)), 3,
         "contorno abierto")
    cuts = [{"op": "cut", "sketch": {"closed": True, "nodes": [
        {"at": p, "kind": "corner"} for p in rect(1, 1, 2 + 3 * (k % 300), 2 + 3 * (k // 300))]}}
        for k in range(10000)]
    made("10,000 cut operations",
         model([shape("s2", sketch_source([(0, 0), (1000, 0), (1000, 200), (0, 200)], ops=cuts))],
               material=dict(PLY3, sheet={"width": 1200, "height": 400, "margin": 5})), 0, "")
    comb = [(0, 0)]
    for k in range(500):
        comb += [(4 * k + 1, 0), (4 * k + 1, 30), (4 * k + 3, 30), (4 * k + 3, 0)]
    comb += [(2001, 0), (2001, -20), (0, -20)]
    fillet = {"kind": "sketch", "sketch": {"closed": True, "nodes": [
        {"at": {"x": x, "y": y}, "kind": "corner", "radius": 0.4} for x, y in comb]}}
    made("2,000-node sketch comb with fillets", model([shape("s2", fillet)]), 3, "")
    made("sketch op of text", beside(sketch_source([(0, 0), (9, 0), (9, 9)], ops="cortes")), 3,
         "las operaciones del boceto tienen que ser una lista")
    made("sketch point far away", beside(sketch_source([(0, 0), (9e9, 0), (9, 9)])), 3,
         "mm del origen")

    # Kerf compensation of outlines an imported drawing can hold.
    square_hole = rect(10, 10, 50, 30)
    # Holes drawn on top of each other touch: no wall is left between them. The kerf closes none.
    made("300 identical holes", model([plate(holes=[square_hole] * 300)]), 3,
         "no queda pared entre ellos")
    made("300 identical round holes", model([plate(holes=[circle(60, 40, 8, 32)] * 300)]), 3,
         "no queda pared entre ellos")
    made("300 holes shifted by one unit",
         model([plate(holes=[rect(10, 10, 50 + k * 1e-5, 30) for k in range(300)])]), 3,
         "no queda pared entre ellos")
    made("hole ring wound 200 times", model([plate(holes=[circle(60, 40, 8, 16) * 200])]), 0, "")
    made("outline wound 200 times", model([shape("s2", polygon(circle(60, 40, 40, 16) * 200))]), 0,
         "")
    made("outline wound 200 times with a hole",
         model([shape("s2", polygon(circle(60, 40, 40, 16) * 200, [rect(4, 4, 58, 38)]))]), None, "")
    zigzag = [(0, 0)] + [(0.05 * k, 10 + 5 * (k % 2)) for k in range(20000)] + [(1000, 0)]
    made("20,000-point zigzag outline", model([shape("s2", polygon(pts(*zigzag)))],
                                              material=dict(PLY3, sheet={"width": 1200, "height": 400,
                                                                         "margin": 5})), 0, "")
    made("100,000-point outline", model([shape("s2", polygon(circle(200, 200, 150, 100000)))]), 0,
         OK_SUMMARY)
    small = [rect(0.6, 0.6, 2 + 2 * (k % 100), 2 + 2 * (k // 100)) for k in range(5000)]
    made("5,000 small holes", model([shape("s2", polygon(rect(210, 110), small))]), 0, "")
    made("grid of 300 holes", model([plate(holes=[rect(1, 1, 2 + 3 * (k % 30), 2 + 3 * (k // 30))
                                                  for k in range(300)])]), 0, OK_SUMMARY)

    # Many nodes.
    made("20,000 shapes of an unknown kind",
         model([shape(f"s{k}", {"kind": "desconocido"}) for k in range(1, 20001)]), 3, "")
    made("100,000 empty groups", model([], root_children=[f"g{k}" for k in range(100000)],
                                       extra_nodes=[group(f"g{k}", []) for k in range(100000)]), 3,
         "No hay ninguna pieza que cortar")
    m = model([])
    m["doc"]["nodes"]["raiz1"]["children"] = [f"n{k}" for k in range(20000)]
    for k in range(20000):
        m["doc"]["nodes"][f"n{k}"] = {"id": f"n{k}"}
    refused("root with 20,000 bare children", m, "tiene una posicion imposible")
    deep = model([])
    parent = deep["doc"]["nodes"]["raiz1"]
    for k in range(20000):
        g = group(f"g{k}", [])
        parent["children"] = [g["id"]]
        deep["doc"]["nodes"][g["id"]] = g
        parent = g
    parent["children"] = ["s2"]
    deep["doc"]["nodes"]["s2"] = plate()
    made("20,000-deep groups", deep, 0, OK_SUMMARY)

    # Enormous counts in generator parameters, held to the form's largest value.
    for kind, params in [("box", {"dividersX": 1e9, "dividersY": 1e9}),
                         ("box", {"width": 1e308, "height": -5}),
                         ("box", {"fingerWidth": 0}),
                         ("truss", {"posts": 1e9}),
                         ("gear", {"teeth": 1e9}),
                         ("wheel", {"lugs": 1e9, "spokes": 1e9}),
                         ("laminated-wheel", {"layers": 1e9, "lugs": 1e9, "rimHoles": 1e9}),
                         ("sliding-lid", {"openingWidth": "ancho"}),
                         ("frame", {"width": float("1e308"), "border": 0}),
                         ("flex-box", {"pattern": {"slits": 1e9, "pitch": 1e-9}}),
                         ("flex-box", {"width": 1e308, "radius": "x"}),
                         ("flex", {"width": 50, "surface": {"kind": "cone", "radius0": 30,
                                                            "radius1": 30.000001, "angle": 3}}),
                         ("flex", {"width": 50, "pattern": {"pitch": 1e-9},
                                   "surface": {"kind": "cylinder", "radius": 1e300, "angle": 6}}),
                         ("flex", {"width": 50, "surface": {"kind": "spine", "guide": {
                             "points": [{"x": 0, "y": 0}] * 5000 + [{"x": 1, "y": "y"}]}}}),
                         ("rib", {"fins": [{"angle": 0, "dihedral": 3.14159265}] * 100000}),
                         ("rib", {"radius": 1e308, "slotStart": -1e308, "fins": [{"angle": "x"}]}),
                         ("waffle", {"along": 1e9, "across": 1e9, "width": 400, "profile": [
                             {"x": 0, "y": 0}, {"x": 90, "y": 0}, {"x": 0, "y": 60}]}),
                         ("faceted-tube", {"count": 1e9, "diameter": 1e308})]:
        made(f"{kind} {json.dumps(params)[:40]}",
             model([shape("s2", {"kind": kind, "params": params})],
                   material=dict(PLY3, sheet={"width": 2000, "height": 2000, "margin": 5})),
             None, "")

    # Patterns: counts held to the panels' largest, copies sent out of reach, nested repetitions.
    def repeated(*patterns, extra=()):
        """A plate repeated by the given pattern parameters (each naming what it repeats)."""
        shapes = [plate(w=20, h=20)] + [shape(f"s{10 + k}", {"kind": "pattern", "params": p})
                                        for k, p in enumerate(patterns)] + list(extra)
        return model(shapes, material=dict(PLY3, sheet={"width": 2000, "height": 2000, "margin": 5}))
    guide = shape("s30", sketch_source([(0, 0), (400, 0), (400, 300)], closed=False), visible=False)
    trace = {"guide": "s30", "width": 20, "depth": 3, "anchor": {"x": 10, "y": 0, "z": 3}}
    for label, params, extra in [
        ("row of 1e9", {"of": "s2", "count": 1e9, "step": {"x": 0, "y": 30, "z": 0}}, ()),
        ("circle of 1e9", {"of": "s2", "mode": "circular", "count": 1e9,
                           "center": {"x": -500, "y": 0, "z": 0}}, ()),
        ("path of 1e9", {"of": "s2", "mode": "trazo", "count": 1e9, "moduleTrace": trace},
         (guide,)),
        ("row of -1e308", {"of": "s2", "count": -1e308}, ()),
        ("step 1e308", {"of": "s2", "count": 200, "step": {"x": 1e308, "y": 0, "z": -1e308}}, ()),
        ("step of text", {"of": "s2", "count": 3, "step": "lejos"}, ()),
        ("step zero", {"of": "s2", "count": 200, "step": {"x": 0, "y": 0, "z": 0}}, ()),
        ("centre 1e308", {"of": "s2", "mode": "circular", "count": 60,
                          "center": {"x": 1e308, "y": 1e308, "z": 0}}, ()),
        ("angle 1e308", {"of": "s2", "mode": "circular", "count": 60, "angle": 1e308}, ()),
        ("arc angle 1e-300", {"of": "s2", "mode": "circular", "count": 60, "angle": 1e-300,
                              "moduleArc": {"width": 20, "gap": 0}}, ()),
        ("arc width 1e308", {"of": "s2", "mode": "circular", "count": 60,
                             "moduleArc": {"width": 1e308, "gap": 1e308,
                                           "anchor": {"x": 1e308, "y": 0, "z": 0}}}, ()),
        ("path anchor 1e308", {"of": "s2", "mode": "trazo", "count": 200,
                               "moduleTrace": dict(trace, anchor={"x": 1e308, "y": 0, "z": 1e308})},
         (guide,)),
        ("path width 1e-300", {"of": "s2", "mode": "trazo", "count": 200,
                               "moduleTrace": dict(trace, width=1e-300)}, (guide,)),
        ("path figure 1e9", {"of": "s2", "mode": "trazo", "moduleTrace": dict(trace, figure=1e9)},
         (guide,)),
        ("path guide of a number", {"of": "s2", "mode": "trazo", "moduleTrace": dict(trace, guide=7)},
         ()),
        ("pattern of itself", {"of": "s10", "count": 200}, ()),
        ("params of text", "muchas", ()),
    ]:
        made(f"pattern {label}", repeated(params, extra=extra), None, "")
    nested = model([group("g1", ["s2", "s10"]), shape("s11", {"kind": "pattern", "params": {
        "of": "g1", "count": 1e9, "step": {"x": 0, "y": 30, "z": 0}}}),
        shape("s12", {"kind": "pattern", "params": {"of": "g1", "mode": "circular", "count": 1e9,
                                                     "center": {"x": 0, "y": -9000, "z": 0}}})],
        root_children=["g1", "s11", "s12"],
        extra_nodes=[plate(w=20, h=20), shape("s10", {"kind": "pattern", "params": {
            "of": "s2", "count": 1e9, "step": {"x": 30, "y": 0, "z": 0}}})],
        material=dict(PLY3, sheet={"width": 2000, "height": 2000, "margin": 5}))
    made("patterns nested 200 × 200 × 60", nested, None, "las repeticiones suman más de")
    holed = repeated({"of": "s2", "count": 200, "step": {"x": 0, "y": 30, "z": 0}})
    holed["doc"]["holes"] = [{"id": f"ag:{k}", "partPath": "s2/pieza", "at": {"x": 10, "y": 10},
                              "d": 1} for k in range(300)]
    made("pattern of a plate with 300 holes", holed, None, "uniones y agujeros")
    wiggle = shape("s30", sketch_source([(k * 0.05, 3 * (k % 2)) for k in range(100000)],
                                        closed=False), visible=False)
    made("path along a 100,000-point guide",
         repeated({"of": "s2", "mode": "trazo", "count": 1e9, "moduleTrace": trace}, extra=(wiggle,)),
         None, "")

    # Big files.
    def padded(key, value):
        return lambda: json.dumps(model([plate()], **{key: value()}))
    refused("48 MB of empty objects", padded("padding", lambda: [{}] * 12_000_000), None)
    made("50 MB file", padded("notes", lambda: "x" * 50_000_000), 0, OK_SUMMARY)

    # Geometry operations from the command line.
    line = pts((0, 0), (10, 0))
    kernel("stroke with half-width 1e9", "strokePolyline", {"points": line, "halfWidth": 1e9}, 0)
    kernel("stroke with half-width 1e10", "strokePolyline", {"points": line, "halfWidth": 1e10}, 2,
           "desplazamiento no válido para operar con regiones")
    kernel("offset of 300 identical holes", "kerfOffset",
           {"region": {"outer": rect(120, 80), "holes": [circle(60, 40, 8, 32)] * 300}, "kerf": 0.15},
           0)
    kernel("offset of a 20,000-point zigzag", "offsetRegion",
           {"region": {"outer": pts(*zigzag)}, "delta": 0.075}, 0)
    kernel("coordinates beyond reach", "union",
           {"a": [{"outer": rect(1e12, 1)}], "b": []}, 0)
    kernel("coordinates beyond reach clipped", "difference",
           {"a": [{"outer": rect(1e12, 1)}], "b": [{"outer": rect(1, 1)}]}, 2,
           "coordenada no válida para operar con regiones")
    kernel("region without outer", "offsetRegion", {"region": {}, "delta": 1}, 2,
           "falta outer de una región")
    kernel("delta of text", "offsetRegion", {"region": {"outer": rect(1, 1)}, "delta": "1"}, 2,
           "falta el número delta")
    cylinder = {"surface": {"kind": "cylinder", "radius": 30, "angle": 3}, "width": 40,
                "thickness": 3, "k": 0.5}
    kernel("200,000 points bent on a cylinder", "bentPoints",
           {"bend": cylinder, "points": [{"x": i * 1e-3, "y": 1, "z": i % 4} for i in range(200_000)]},
           0)
    kernel("points bent on a sphere", "bentPoints",
           {"bend": dict(cylinder, surface={"kind": "esfera"}), "points": []}, 2,
           "superficie no desarrollable")
    kernel("bent point without depth", "bentPoints",
           {"bend": cylinder, "points": [{"x": 1, "y": 1}]}, 2)
    kernel("unknown operation", "borrarTodo", {}, 2, "operación de geometría desconocida")
    kernel("arguments not an object", "union", [], 2, "los argumentos deben ser un objeto JSON")

    # Part files.
    part = {"format": "devav-varkel-pieza", "version": 1, "bundle": {
        "name": "Placa", "rootId": "s2", "nodes": {"s2": plate()}}}
    made("part file", part, None, "", suffix=".varkelpart")
    refused("part file truncated", json.dumps(part)[:50],
            "el archivo no es JSON: puede estar cortado o no ser una pieza", suffix=".varkelpart")
    bundle_cycle = copy.deepcopy(part)
    bundle_cycle["bundle"]["rootId"] = "g1"
    bundle_cycle["bundle"]["nodes"] = {"g1": group("g1", ["g2"]), "g2": group("g2", ["g1"])}
    refused("part file cycle", bundle_cycle, "la pieza contiene un ciclo", suffix=".varkelpart")
    many = copy.deepcopy(part)
    many["bundle"]["nodes"].update({f"s{k}": plate(id=f"s{k}") for k in range(3, 5005)})
    refused("part file of 5002 nodes", many, "la pieza supera el límite de 5000 nodos",
            suffix=".varkelpart")
    refused("part file version as text", dict(part, version="1"), 'de la version "1"',
            suffix=".varkelpart")


# ---- Running ---------------------------------------------------------------------------------

def run(request):
    """(exit code, output, processor seconds, peak memory in KB) of one command. The processor's
    time, not the clock's: the clock counts whatever else shares the machine."""
    args, stdin = request
    with open(stdin or os.devnull, "rb") as given:
        proc = subprocess.Popen(args, stdin=given, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        out, _ = proc.communicate(timeout=HANG_SECONDS)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        return None, "", HANG_SECONDS, 0
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    seconds = usage.ru_utime + usage.ru_stime
    return proc.returncode, out.decode("utf-8", "replace"), seconds, usage.ru_maxrss


def finite_numbers(value, path, bad):
    """Names every place of the evaluation answer where a size or position is null or missing."""
    if isinstance(value, dict):
        for k, v in value.items():
            if v is None and k in ("x", "y", "z", "width", "height", "length", "area", "seconds"):
                bad.append(f"{path}.{k}")
            finite_numbers(v, f"{path}.{k}", bad)
    elif isinstance(value, list):
        for i, v in enumerate(value[:200]):
            finite_numbers(v, f"{path}[{i}]", bad)


def main():
    args = sys.argv[1:]
    varkel = os.path.realpath(args[0])
    show_times = "--times" in args
    keep = args[args.index("--keep") + 1] if "--keep" in args else None
    sanitized = os.environ.get("VARKEL_SANITIZED") == "1"
    only = os.environ.get("HOSTILE_ONLY")
    spawner = Spawner()
    build_rows()
    folder = keep or tempfile.mkdtemp()
    os.makedirs(folder, exist_ok=True)
    failures, times = [], []
    for index, (name, contents, expected, suffix) in enumerate(ROWS):
        if only and only not in name:
            continue
        data = text(contents() if callable(contents) else contents)
        data = data.encode("utf-8") if isinstance(data, str) else data
        path = os.path.join(folder, f"hostil-{index:03d}{suffix}")
        with open(path, "wb") as f:
            f.write(data)
        small = len(data) < SMALL_FILE_BYTES
        out_dir = os.path.join(folder, f"out-{index:03d}")
        os.makedirs(out_dir, exist_ok=True)
        stdin = None
        if expected[0] == "kernel":
            commands = [("kernel", [varkel, "kernel", expected[1]])]
            stdin = path  # the arguments, read from the standard input
        else:
            commands = [("check", [varkel, "check", path])]
        if suffix == ".varkel":
            commands += [("eval", [varkel, "eval", path]),
                         ("eval-m", [varkel, "eval", path, "--manufacturing"]),
                         ("review", [varkel, "review", path]),
                         ("export", [varkel, "export", path, "--format", "svg", "--out", out_dir])]
        answers = {}
        for label, command in commands:
            code, out, seconds, peak = spawner.run((command, stdin))
            answers[label] = (code, out)
            times.append((seconds, name, label, peak))
            fail = lambda why: failures.append(f"{name} [{label}]: {why}: exit {code}: {out[:300]}")
            if code is None:
                fail(f"no answer within {HANG_SECONDS} s")
                continue
            if any(t in out for t in FOREIGN_TEXTS):
                fail("raw library or system text")
            if small and not sanitized and peak > SMALL_FILE_MEMORY_KB:
                fail(f"{peak // 1024} MB for a small file")
            if expected[0] == "kernel":
                if code != expected[2] or expected[3] not in out:
                    fail(f"expected exit {expected[2]} and «{expected[3]}»")
                continue
            if expected[0] == "refused":
                if code != 2:
                    fail("expected exit 2")
                elif expected[1] and expected[1] not in out:
                    fail(f"expected «{expected[1]}»")
                elif not out.strip():
                    fail("refused without a message")
                continue
            review_code, review_text = expected[1], expected[2]
            if label == "check" and code != 0:
                fail("expected the file to read")
            if label.startswith("eval"):
                if code != 0:
                    fail("expected an evaluation")
                    continue
                try:
                    result = json.loads(out)
                except ValueError:
                    fail("the evaluation is not JSON")
                    continue
                bad = []
                finite_numbers(result, "r", bad)
                if bad:
                    fail("null numbers at " + ", ".join(bad[:5]))
            if label == "review":
                if code not in (0, 3) or (review_code is not None and code != review_code):
                    fail(f"expected review exit {review_code}")
                elif review_text and review_text not in out:
                    fail(f"expected «{review_text}»")
            if label == "export":
                review = answers.get("review", (None, ""))[0]
                wrote = os.listdir(out_dir)
                if code != review or (code == 0) != bool(wrote) or (code == 3 and wrote):
                    fail(f"export exit {code} and {len(wrote)} files after review exit {review}")
        shutil.rmtree(out_dir, ignore_errors=True)
        if not keep:
            os.remove(path)
    spawner.close()
    if not keep:
        shutil.rmtree(folder, ignore_errors=True)
    if show_times:
        for seconds, name, label, peak in sorted(times, reverse=True):
            print(f"{seconds:7.3f} s {peak // 1024:6d} MB  {label:7s} {name}")
    slowest = max(times) if times else (0, "", "", 0)
    print(f"{len(ROWS)} hostile files, {len(times)} commands; slowest {slowest[0]:.2f} s "
          f"({slowest[1]}, {slowest[2]})")
    for f in failures:
        print("FAIL", f)
    print(f"{len(times) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


class Spawner:
    """Runs the commands from a process forked before the rows are built. A child's peak memory
    counts whatever its parent held when it forked, so the parent must stay small."""

    def __init__(self):
        to_child, self.to_spawner = os.pipe()
        self.from_spawner, to_parent = os.pipe()
        self.pid = os.fork()
        if self.pid == 0:
            os.close(self.to_spawner)
            os.close(self.from_spawner)
            requests = os.fdopen(to_child, "r")
            answers = os.fdopen(to_parent, "w")
            for line in requests:
                answers.write(json.dumps(self.one(json.loads(line))) + "\n")
                answers.flush()
            os._exit(0)
        os.close(to_child)
        os.close(to_parent)
        self.requests = os.fdopen(self.to_spawner, "w")
        self.answers = os.fdopen(self.from_spawner, "r")

    @staticmethod
    def one(command):
        """run() in a child of its own, so the peak memory is this command's alone."""
        read, write = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.close(read)
            os.write(write, json.dumps(run(command)).encode("utf-8"))
            os._exit(0)
        os.close(write)
        chunks = []
        while chunk := os.read(read, 1 << 16):
            chunks.append(chunk)
        os.close(read)
        os.waitpid(pid, 0)
        return json.loads(b"".join(chunks))

    def run(self, command):
        self.requests.write(json.dumps(command) + "\n")
        self.requests.flush()
        return tuple(json.loads(self.answers.readline()))

    def close(self):
        self.requests.close()
        os.waitpid(self.pid, 0)


if __name__ == "__main__":
    sys.exit(main())
