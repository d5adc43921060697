#!/usr/bin/env bash
# varkel check: a sound model and part file are described; broken files get their message and exit 2.
set -u
varkel=$1
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0
expect() {  # name, expected exit code, expected text (stdout+stderr), command...
  local name=$1 code=$2 text=$3
  shift 3
  local out
  out=$("$@" 2>&1)
  local got=$?
  if [ "$got" = "$code" ] && [[ "$out" == *"$text"* ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: exit $got, output: $out"
  fi
}

expect "model" 0 "modelo «Placa de prueba»: 3 nodos, 1 unión" "$varkel" check "$here/placa.varkel"
head -c 200 "$here/placa.varkel" > "$tmp/cortado.varkel"
expect "truncated" 2 "el archivo no es JSON: puede estar cortado o no ser un modelo" \
  "$varkel" check "$tmp/cortado.varkel"
sed 's/"version": 1,/"version": 2,/' "$here/placa.varkel" > "$tmp/v2.varkel"
expect "version 2" 2 "el archivo es de la version 2 y este programa lee hasta la 1" \
  "$varkel" check "$tmp/v2.varkel"
expect "missing file" 2 "no pude leer el archivo" "$varkel" check "$tmp/nada.varkel"
echo '[1]' > "$tmp/lista.varkelpart"
expect "part file not an object" 2 "ese archivo no es una pieza de VoduvaRarari" \
  "$varkel" check "$tmp/lista.varkelpart"
cat > "$tmp/caja.varkelpart" <<'PART'
{"format":"devav-varkel-pieza","version":1,"bundle":{"name":" Escuadra ","rootId":"s9",
"nodes":{"s9":{"id":"s9","name":"Escuadra","kind":"shape","placement":{"origin":{"x":0,"y":0,"z":0},
"u":{"x":1,"y":0,"z":0},"v":{"x":0,"y":1,"z":0},"n":{"x":0,"y":0,"z":1}},"visible":true,
"source":{"kind":"polygon","outer":[{"x":0,"y":0},{"x":10,"y":0},{"x":0,"y":10}]}}}}}
PART
expect "part file" 0 "pieza «Escuadra»: 1 nodo, 0 uniones" "$varkel" check "$tmp/caja.varkelpart"
expect "version" 0 "VoduvaRarari 2.2.1" "$varkel" --version

# eval: the fixture's two plates, placed; hiding one leaves the other.
json_check() {  # name, JavaScript condition on r, command...
  local name=$1 cond=$2
  shift 2
  if "$@" > "$tmp/out.json" 2> "$tmp/err" &&
    node -e "const r = JSON.parse(require('fs').readFileSync('$tmp/out.json', 'utf8'));
             process.exit(($cond) ? 0 : 1)"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: $(cat "$tmp/err") $(head -c 400 "$tmp/out.json")"
  fi
}
json_check "eval" "r.assembly.parts.map(p => p.id + ' ' + p.label).join() === 's2/pieza BASE,s3/pieza PARED'
  && r.assembly.parts[1].frame.v.z === 1 && r.error === null && !('nesting' in r)
  && r.assembly.size.x === 120 && r.assembly.size.y === 80 && r.assembly.size.z === 40" \
  "$varkel" eval "$here/placa.varkel"
json_check "eval hidden" "r.assembly.parts.length === 1 && r.assembly.parts[0].id === 's2/pieza'" \
  "$varkel" eval "$here/placa.varkel" --hidden s3,s9
json_check "eval manufacturing" "'nesting' in r && 'stats' in r && r.assembly.parts.length === 2" \
  "$varkel" eval "$here/placa.varkel" --manufacturing
expect "eval bad file" 2 "el archivo no es JSON" "$varkel" eval "$tmp/cortado.varkel"

# review and export: a sound model exports files the independent readers accept; a model whose
# slot the kerf closes is blocked and nothing is written.
expect "review" 0 "[ok] 2 piezas en 1 plancha" "$varkel" review "$here/placa.varkel"
mkdir -p "$tmp/out"
for format in svg dxf pdf; do
  expect "export $format" 0 "plancha-1.$format" "$varkel" export "$here/placa.varkel" \
    --format "$format" --out "$tmp/out"
done
reader() {  # name, command...
  local name=$1
  shift
  if "$@" > "$tmp/reader.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: $(cat "$tmp/reader.log")"
  fi
}
svg=$(ls "$tmp"/out/*.svg) dxf=$(ls "$tmp"/out/*.dxf) pdf=$(ls "$tmp"/out/*.pdf)
command -v xmllint > /dev/null && reader "xmllint" xmllint --noout "$svg"
command -v rsvg-convert > /dev/null && reader "rsvg-convert" rsvg-convert -o "$tmp/out/sheet.png" "$svg"
command -v qpdf > /dev/null && reader "qpdf" qpdf --check "$pdf"
if /usr/bin/python3 -c 'import ezdxf' 2> /dev/null; then
  reader "ezdxf" /usr/bin/python3 -c "
import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
cuts = [e for e in doc.modelspace() if e.dxftype() == 'POLYLINE' and e.dxf.layer == 'CORTE']
assert len(cuts) == 2 and all(c.is_closed and len(c.vertices) > 4 for c in cuts), cuts
assert doc.header['\$INSUNITS'] == 4
" "$dxf"
fi
node -e "
const fs = require('fs');
const file = JSON.parse(fs.readFileSync('$here/placa.varkel', 'utf8'));
file.doc.nodes.s2.source.holes = [[{x: 50, y: 20}, {x: 50, y: 60}, {x: 50.1, y: 60}, {x: 50.1, y: 20}]];
fs.writeFileSync('$tmp/ranura.varkel', JSON.stringify(file));"
mkdir -p "$tmp/blocked"
expect "review blocked" 3 "[grave]" "$varkel" review "$tmp/ranura.varkel"
expect "export blocked" 3 "[grave]" "$varkel" export "$tmp/ranura.varkel" --format svg \
  --out "$tmp/blocked"
if [ -z "$(ls -A "$tmp/blocked")" ]; then passed=$((passed + 1)); else
  failed=$((failed + 1)); echo "FAIL blocked export wrote files"; fi

# collide: jointed plates share nothing; a wall pushed into the base is reported with the
# volume they share; boxes of every lid style come out with no shared volume.
expect "collide jointed" 0 "ninguna pieza comparte volumen" "$varkel" collide "$here/placa.varkel"
node -e "
const fs = require('fs');
const file = JSON.parse(fs.readFileSync('$here/placa.varkel', 'utf8'));
file.doc.nodes.s3.placement.origin.y = 10;
fs.writeFileSync('$tmp/cruzadas.varkel', JSON.stringify(file));
for (const lid of ['none', 'fixed', 'tray', 'sliding', 'hinged', 'pivot']) {
  const box = JSON.parse(JSON.stringify(file));
  box.doc.nodes.raiz1.children = ['s2'];
  delete box.doc.nodes.s3;
  box.doc.joints = [];
  const params = {dividersX: 2, dividersY: 3};
  if (lid === 'none') params.lid = false; else params.lidStyle = lid;
  box.doc.nodes.s2.source = {kind: 'box', params};
  fs.writeFileSync('$tmp/caja-' + lid + '.varkel', JSON.stringify(box));
}"
expect "collide overlapping" 3 "«BASE» (s2/pieza) y «PARED» (s3/pieza) comparten 1080.000 mm³" \
  "$varkel" collide "$tmp/cruzadas.varkel"
for lid in none fixed tray sliding hinged pivot; do
  expect "collide box $lid" 0 "ninguna pieza comparte volumen" "$varkel" collide "$tmp/caja-$lid.varkel"
done
expect "collide box parts" 0 "15 piezas" "$varkel" collide "$tmp/caja-tray.varkel"
expect "collide usage" 64 "varkel collide: indicá un modelo" "$varkel" collide

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
