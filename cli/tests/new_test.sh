#!/usr/bin/env bash
# varkel new: every catalogue entry becomes a model file that reads and evaluates; form values go
# through the entry's fields, parameters take what they are given, and bad input is refused.
set -u
varkel=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0
ok() { passed=$((passed + 1)); }
fail() {
  failed=$((failed + 1))
  echo "FAIL $*"
}
expect() {  # name, expected exit code, expected text (stdout+stderr), command...
  local name=$1 code=$2 text=$3
  shift 3
  local out got
  out=$("$@" 2>&1)
  got=$?
  if [ "$got" = "$code" ] && [[ "$out" == *"$text"* ]]; then ok; else fail "$name: exit $got, output: $out"; fi
}
# name, JavaScript condition on the model file m, the file
model_check() {
  if node -e "const m = JSON.parse(require('fs').readFileSync('$3', 'utf8'));
              const shape = Object.values(m.doc.nodes).find(n => n.kind === 'shape');
              const p = shape.source.params;
              process.exit(($2) ? 0 : 1)"; then ok; else fail "$1: $(head -c 600 "$3")"; fi
}

"$varkel" new > "$tmp/list.txt"
if [ "$(wc -l < "$tmp/list.txt")" = 30 ] && head -1 "$tmp/list.txt" | grep -q '^tubo-paneles ' &&
  tail -1 "$tmp/list.txt" | grep -q '^marco  *Marco (plano)$'; then ok; else fail "list: $(cat "$tmp/list.txt")"; fi

# Every entry: written, read back by check, evaluated without an evaluation error.
for id in $(cut -d' ' -f1 "$tmp/list.txt"); do
  expect "new $id" 0 "$tmp/$id.varkel" "$varkel" new "$id" -o "$tmp/$id.varkel"
  expect "check $id" 0 "2 nodos" "$varkel" check "$tmp/$id.varkel"
  if "$varkel" eval "$tmp/$id.varkel" > "$tmp/$id.json" 2> "$tmp/err" &&
    node -e "const r = JSON.parse(require('fs').readFileSync('$tmp/$id.json', 'utf8'));
             process.exit(r.error === null ? 0 : 1)"; then ok; else fail "eval $id: $(cat "$tmp/err")"; fi
  expect "collide $id" 0 "ninguna pieza comparte volumen" "$varkel" collide "$tmp/$id.varkel"
done
# The default box: base, four walls and its lid.
if node -e "const r = JSON.parse(require('fs').readFileSync('$tmp/caja.json', 'utf8'));
            process.exit(r.assembly.parts.length === 6 && r.jointProblems.length === 0 ? 0 : 1)"
then ok; else fail "caja evaluates to six parts: $(head -c 400 "$tmp/caja.json")"; fi
# The hinged box: four walls, the base and its lid turning in holes of the sides; each separate lid
# is one part carrying its pivot.
if node -e "const r = JSON.parse(require('fs').readFileSync('$tmp/caja-batiente.json', 'utf8'));
            const ids = r.assembly.parts.map(p => p.id.split('/').pop());
            process.exit(ids.length === 6 && ids[5] === 'tapa-batiente' && r.jointProblems.length === 0 ? 0 : 1)"
then ok; else fail "caja-batiente evaluates with its lid: $(head -c 600 "$tmp/caja-batiente.json")"; fi
for id in tapa-t tapa-escalonada; do
  if node -e "const r = JSON.parse(require('fs').readFileSync('$tmp/$id.json', 'utf8'));
              process.exit(r.assembly.parts.length === 1 && r.assembly.parts[0].lidPivot ? 0 : 1)"
  then ok; else fail "$id evaluates to its lid: $(head -c 600 "$tmp/$id.json")"; fi
done
# The flex box: base, the bent slit wall and the lid; the rib is one slotted disc; the panel tube
# twelve panels.
if node -e "const r = JSON.parse(require('fs').readFileSync('$tmp/caja-flexible.json', 'utf8'));
            const ids = r.assembly.parts.map(p => p.id.split('/').pop()).join(',');
            const wall = r.assembly.parts[1];
            process.exit(ids === 'base,pared,tapa' && wall.bend && wall.bend.surface.kind === 'spine' ? 0 : 1)"
then ok; else fail "caja-flexible evaluates to its three parts: $(head -c 600 "$tmp/caja-flexible.json")"; fi
if node -e "const r = JSON.parse(require('fs').readFileSync('$tmp/costilla.json', 'utf8'));
            const t = JSON.parse(require('fs').readFileSync('$tmp/tubo-paneles.json', 'utf8'));
            process.exit(r.assembly.parts.length === 1 && r.assembly.parts[0].label === 'COSTILLA' &&
                         t.assembly.parts.length === 12 ? 0 : 1)"
then ok; else fail "costilla and tubo-paneles: $(head -c 600 "$tmp/costilla.json")"; fi
model_check "engranaje" "shape.name === 'Engranaje' && m.doc.name === 'Engranaje' && p.teeth === 16" \
  "$tmp/engranaje.varkel"
if node -e "const r = JSON.parse(require('fs').readFileSync('$tmp/engranaje.json', 'utf8'));
            process.exit(r.assembly.parts.length === 1 && r.jointProblems.length === 0 ? 0 : 1)"
then ok; else fail "engranaje evaluates to one part: $(head -c 400 "$tmp/engranaje.json")"; fi

# Form values through the box's fields: a decimal comma, a choice, a removed automatic field.
expect "box form" 0 "caja.varkel" "$varkel" new caja --set lid=none --set dividersX=2,6 \
  --set dividerHeight=0 --set width=200 --material acr-3 -o "$tmp/caja.varkel"
model_check "box form" "p.lid === false && p.lidStyle === 'fixed' && p.dividersX === 3 &&
  !('dividerHeight' in p) && p.width === 200 && m.doc.material.id === 'acr-3'" "$tmp/caja.varkel"
expect "hinged box" 0 "" "$varkel" new caja-batiente --set lidLip=true -o "$tmp/batiente.varkel"
model_check "hinged box" "p.lidStyle === 'hinged' && p.lidLip === true" "$tmp/batiente.varkel"
# Parameters of an entry without a form, a record reached by a dotted key.
expect "gear params" 0 "" "$varkel" new engranaje --set teeth=24 --set bore=0 -o "$tmp/g.varkel"
model_check "gear params" "p.teeth === 24 && p.bore === 0 && p.module === 4" "$tmp/g.varkel"
expect "house door" 0 "" "$varkel" new casa --set door.width=30 -o "$tmp/casa.varkel"
model_check "house door" "p.door.width === 30 && p.door.height === 42" "$tmp/casa.varkel"
# The name names the model and, without -o, the file.
(cd "$tmp" && "$varkel" new marco --name 'Marco: grande' > "$tmp/named.txt")
if [ "$(cat "$tmp/named.txt")" = "Marco grande.varkel" ] && [ -f "$tmp/Marco grande.varkel" ]; then
  ok; else fail "named: $(cat "$tmp/named.txt")"; fi
model_check "named" "m.doc.name === 'Marco: grande' && shape.name === 'Marco'" "$tmp/Marco grande.varkel"

expect "unknown entry" 64 "el catálogo no tiene la entrada «cubo»" "$varkel" new cubo
expect "unknown field" 64 "«Caja normal» no tiene el campo ancho; sus campos son: width" \
  "$varkel" new caja --set ancho=3 -o "$tmp/x.varkel"
expect "bad number" 64 "width espera un número, y llegó ancho" \
  "$varkel" new caja --set width=ancho -o "$tmp/x.varkel"
expect "bad choice" 64 "lid va con uno de estos valores: none, fixed, sliding, hinged, tray, pivot" \
  "$varkel" new caja --set lid=abierta -o "$tmp/x.varkel"
expect "hinged has no lid field" 64 "no tiene el campo lid" \
  "$varkel" new caja-batiente --set lid=none -o "$tmp/x.varkel"
expect "sketch entry" 64 "«Disco» no tiene parámetros que cambiar" \
  "$varkel" new disco --set radius=3 -o "$tmp/x.varkel"
expect "bad set" 64 "--set espera CLAVE=VALOR" "$varkel" new caja --set width -o "$tmp/x.varkel"
expect "bad material" 64 "no existe el material pino; los materiales son: ply-3" \
  "$varkel" new caja --material pino -o "$tmp/x.varkel"
[ -e "$tmp/x.varkel" ] && fail "a refused command wrote a file" || ok
expect "unwritable" 2 "no pude escribir el archivo" "$varkel" new caja -o "$tmp/no/such/dir.varkel"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
