"""Reads a DXF with ezdxf and prints what it found as JSON, for the cut-file tests."""
import json
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
polylines = []
for entity in doc.modelspace():
    if entity.dxftype() != "POLYLINE":
        polylines.append({"unexpected": entity.dxftype()})
        continue
    polylines.append({
        "layer": entity.dxf.layer,
        "closed": entity.is_closed,
        "vertices": [[v.dxf.location.x, v.dxf.location.y] for v in entity.vertices],
    })
print(json.dumps({
    "version": doc.dxfversion,
    "insunits": doc.header.get("$INSUNITS"),
    "auditErrors": len(auditor.errors),
    "auditFixes": [str(fix.message) for fix in auditor.fixes],
    "polylines": polylines,
}))
