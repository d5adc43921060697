// The model the page's fuzz targets open: a plate, a wall and a finger joint between them.
#pragma once

namespace varkel::fuzz {

// A plate, a wall and a finger joint between them: enough for every command to find its target.
inline constexpr const char* kPageModel =
    R"({"format":"devav-varkel","version":1,"doc":{"id":"doc1",
"name":"Placa","rootId":"raiz1","nodes":{
"raiz1":{"id":"raiz1","name":"Modelo","kind":"group","placement":{"origin":{"x":0,"y":0,"z":0},
"u":{"x":1,"y":0,"z":0},"v":{"x":0,"y":1,"z":0},"n":{"x":0,"y":0,"z":1}},"visible":true,
"children":["g1","s3"]},
"g1":{"id":"g1","name":"Grupo","kind":"group","placement":{"origin":{"x":0,"y":0,"z":0},
"u":{"x":1,"y":0,"z":0},"v":{"x":0,"y":1,"z":0},"n":{"x":0,"y":0,"z":1}},"visible":true,
"children":["s2"]},
"s2":{"id":"s2","name":"Base","kind":"shape","placement":{"origin":{"x":0,"y":0,"z":0},
"u":{"x":1,"y":0,"z":0},"v":{"x":0,"y":1,"z":0},"n":{"x":0,"y":0,"z":1}},"visible":true,
"source":{"kind":"polygon","outer":[{"x":0,"y":0},{"x":120,"y":0},{"x":120,"y":80},{"x":0,"y":80}]}},
"s3":{"id":"s3","name":"Pared","kind":"shape","placement":{"origin":{"x":0,"y":0,"z":0},
"u":{"x":1,"y":0,"z":0},"v":{"x":0,"y":0,"z":1},"n":{"x":0,"y":-1,"z":0}},"visible":true,
"source":{"kind":"polygon","outer":[{"x":0,"y":0},{"x":120,"y":0},{"x":120,"y":40},{"x":0,"y":40}]}}},
"joints":[{"id":"j:s2/pieza|s3/pieza","kind":"finger","a":{"partPath":"s2/pieza",
"from":{"x":0,"y":0},"to":{"x":120,"y":0}},"b":{"partPath":"s3/pieza","from":{"x":0,"y":0},
"to":{"x":120,"y":0}},"fingers":4,"margin":0,"owner":"a"}],
"material":{"id":"ply-3","name":"Contrachapado 3 mm","thickness":3,"kerf":0.15,
"sheet":{"width":600,"height":400,"margin":5},"bendK":0.5,"cutSpeed":20},
"fit":{"clearance":0.1},"autoSlots":true}})";

}  // namespace varkel::fuzz
