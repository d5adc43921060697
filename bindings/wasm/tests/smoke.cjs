// Loads the core's WebAssembly module in node: its numbers must match JavaScript's own, and its
// kernel results must be byte-identical to the native CLI's.
'use strict';
const { execFileSync } = require('child_process');
const path = require('path');

const [modulePath, nativeCli] = process.argv.slice(2);
// Evaluation replies are UTF-8 bytes in the core's memory.
const utf8 = new TextDecoder();
let passed = 0;
let failed = 0;
function check(ok, what) {
  if (ok) passed++;
  else {
    failed++;
    if (failed <= 20) console.error('FAIL', what);
  }
}

// Deterministic doubles over the whole range: random bit patterns and decimal-looking values.
function* sampleDoubles(count) {
  let seed = 0x2545f491;
  const next = () => (seed = (Math.imul(seed, 1103515245) + 12345) >>> 0);
  const view = new DataView(new ArrayBuffer(8));
  for (let i = 0; i < count; i++) {
    view.setUint32(0, next());
    view.setUint32(4, next());
    yield view.getFloat64(0);
    yield Math.round((next() / 2 ** 32 - 0.5) * 10 ** (next() % 12)) / 10 ** (next() % 8);
    yield (next() / 2 ** 32) * 10 ** ((next() % 60) - 30);
  }
}

const specials = [0, -0, 0.1 + 0.2, 1e21, 1e-7, 123456789012345680000, 2.5, -2.5, 0.5, -0.5,
  0.49999999999999994, 1.005, 5e-324, Number.MAX_VALUE, NaN, Infinity, -Infinity, 1e-6, 1e-7];

function checkNumbers(core) {
  for (const x of [...specials, ...sampleDoubles(5000)]) {
    check(core.jsNumber(x) === String(x), `jsNumber(${x})`);
    check(Object.is(core.jsRound(x), Math.round(x)), `jsRound(${x})`);
    if (Math.abs(x) < 1e21 || !Number.isFinite(x)) {
      const digits = Math.abs(Math.floor(x * 7)) % 12;
      check(core.jsToFixed(x, digits) === x.toFixed(digits), `jsToFixed(${x}, ${digits})`);
    }
  }
}

const square = (x, y, s) => ({ outer: [{ x, y }, { x: x + s, y }, { x: x + s, y: y + s },
  { x, y: y + s }], holes: [] });
const kernelCases = [
  ['union', { a: [square(0, 0, 10)], b: [square(5, 5, 10)] }],
  ['union', { a: [square(0, 0, 10)], b: [square(20, 0, 10)] }],
  ['difference', { a: [square(0, 0, 10)], b: [square(3, 3, 4)] }],
  ['intersection', { a: [square(0, 0, 10)], b: [square(5, 5, 10)] }],
  ['exclusiveOr', { a: [square(0, 0, 10)], b: [square(5, 5, 10)] }],
  ['offsetRegion', { region: square(0, 0, 10), delta: 1 }],
  ['offsetRegion', { region: square(0.123456, -7.5, 33.3), delta: -0.15 }],
  ['kerfOffset', { region: { outer: [{ x: 0, y: 0 }, { x: 40, y: 0 }, { x: 20, y: 30 }],
    holes: [] }, kerf: 0.3 }],
  ['strokePolyline', { points: [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 7 }],
    halfWidth: 1 }],
  ['straightRuns', { ring: square(0, 0, 100).outer }],
  ['pointAtParameter', { ring: square(0, 0, 10).outer, t: 0.625 }],
  ['offsetRegion', { region: square(0, 0, 10), delta: null }],  // fails alike both ways
];

function checkKernel(core) {
  for (const [op, args] of kernelCases) {
    const text = JSON.stringify(args);
    const wasm = JSON.parse(core.kernelOp(op, text));
    let native;
    try {
      native = { ok: true, text: execFileSync(nativeCli, ['kernel', op, text],
        { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim() };
    } catch (e) {
      native = { ok: false, text: String(e.stderr).trim() };
    }
    if (wasm.ok) {
      check(native.ok && JSON.stringify(wasm.result) === native.text, `${op} matches native`);
    } else {
      check(!native.ok && native.text.includes(wasm.message), `${op} fails alike: ${wasm.message}`);
    }
  }
  const grown = JSON.parse(core.kernelOp('offsetRegion',
    JSON.stringify({ region: square(0, 0, 10), delta: 1 })));
  const area = JSON.parse(core.kernelOp('regionArea',
    JSON.stringify({ region: grown.result[0] })));
  check(Math.abs(area.result - 144) < 1e-6, `offset square area ${area.result}`);
  const bad = JSON.parse(core.kernelOp('nope', '{}'));
  check(!bad.ok && bad.errorClass === 'GeometryError', 'unknown op is a GeometryError');
}

// The page's document store: named edits, undo, evaluation and opening files, errors as values.
function checkCore(core) {
  const model = new core.Core();
  const doc = JSON.parse(model.snapshot());
  check(doc.name === 'Modelo nuevo' && doc.autoFinger === true, 'new model');
  const added = JSON.parse(model.apply('addNode', JSON.stringify({
    parentId: doc.rootId, kind: 'shape', name: 'Base',
    source: { kind: 'polygon', outer: square(0, 0, 120).outer, holes: [] },
  }), 'agregar', 0));
  check(added.ok && added.result.changed && /^s/.test(added.result.result.id), 'addNode');
  const view = JSON.parse(utf8.decode(model.evaluate('[]', false)));
  const parts = view.ok ? view.result.assembly.parts : [];
  check(parts.length === 1 && parts[0].label === 'BASE' && parts[0].nominal.outer.length === 4,
    'evaluated part');
  const refused = JSON.parse(model.apply('deleteNode', JSON.stringify({ id: doc.rootId }), '', 10));
  check(refused.ok && !refused.result.changed &&
    refused.result.message === 'no se puede borrar la raiz', 'refused edit');
  check(JSON.parse(model.takeWarnings())[0] === '[doc] cambio rechazado: no se puede borrar la raiz',
    'warning logged');
  check(model.undo() &&
        JSON.parse(utf8.decode(model.evaluate('[]', false))).result.assembly.parts.length === 0,
    'undo');
  check(model.redo() && model.canUndo() && !model.canRedo(), 'redo');
  const text = model.modelText(0, true);
  const opened = new core.Core();
  const reply = JSON.parse(opened.open(text));
  // Reading fills in the empty hole list a new model does not carry.
  const reread = JSON.parse(opened.snapshot());
  check(reply.ok && Array.isArray(reread.holes) && reread.holes.length === 0, 'open fills holes');
  delete reread.holes;
  check(JSON.stringify(reread) === model.snapshot(), 'open round trip');
  // Long texts enter the module through the engine's encoder: every kind of character arrives as
  // UTF-8, a lone surrogate as U+FFFD, and what is not text is refused as a value.
  const named = JSON.parse(text);
  named.doc.name = 'Caja ñandú «grande» 📦 @ fin';
  const withSurrogate = JSON.stringify(named).replace('📦 @', '📦 \uD800');
  check(JSON.parse(opened.open(withSurrogate)).ok &&
    JSON.parse(opened.snapshot()).name === 'Caja ñandú «grande» 📦 \uFFFD fin', 'open non-ASCII');
  const notText = JSON.parse(opened.open(42));
  check(!notText.ok && notText.errorClass === 'DocumentError' &&
    notText.message === 'los datos no son texto', 'open refuses what is not text');
  const bad = JSON.parse(opened.open(text.slice(0, 50)));
  check(!bad.ok && bad.errorClass === 'DocumentError' &&
    bad.message === 'el archivo no es JSON: puede estar cortado o no ser un modelo', 'bad file');
  const restored = JSON.parse(opened.restore(text.slice(0, 50), text));
  check(restored.ok && restored.result.problem ===
    'el último guardado estaba dañado; se recuperó el respaldo anterior', 'backup restored');
  const evaluator = new core.Evaluator();
  const early = JSON.parse(utf8.decode(evaluator.evaluate('[]', false)));
  check(!early.ok && early.errorClass === 'DocumentError', 'nothing loaded to evaluate');
  check(JSON.parse(evaluator.load(model.snapshot())).ok, 'worker load');
  const background = JSON.parse(utf8.decode(evaluator.evaluate('[]', true)));
  const here = JSON.parse(utf8.decode(model.evaluate('[]', true))).result;
  check(background.ok && background.result.result.assembly.parts.length === 1 &&
    Array.isArray(background.result.review), 'worker evaluation');
  // The copy gives the same parts, hashes included, as the document it was taken from.
  check(JSON.stringify(background.result.result) === JSON.stringify(here), 'worker agrees');
  check(/^[0-9a-f]{16}$/.test(here.assembly.parts[0].contentHash), 'content hash');
  evaluator.delete();
  model.delete();
  opened.delete();
}

// Generated models: the module evaluates each one into the very parts the native CLI gives.
function checkGenerators(core) {
  const fs = require('fs');
  const os = require('os');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'varkel-smoke-'));
  for (const entry of ['caja', 'tapa-deslizante', 'bandeja', 'cajonera', 'casa', 'pasador', 'rueda-neumatico',
    'engranaje', 'rueda-laminada', 'truss', 'triangulo']) {
    const file = path.join(dir, `${entry}.varkel`);
    execFileSync(nativeCli, ['new', entry, '-o', file]);
    const native = JSON.parse(execFileSync(nativeCli, ['eval', file], { encoding: 'utf8' }));
    const model = new core.Core();
    check(JSON.parse(model.open(fs.readFileSync(file, 'utf8'))).ok, `open ${entry}`);
    const view = JSON.parse(utf8.decode(model.evaluate('[]', false)));
    const strip = (parts) => JSON.stringify(parts.map(({ contentHash, nominalHash, ...p }) => p));
    check(view.ok && view.result.assembly.parts.length > 0 &&
      strip(view.result.assembly.parts) === strip(native.assembly.parts), `${entry} as native`);
    model.delete();
  }
  fs.rmSync(dir, { recursive: true, force: true });
}

(async () => {
  const factory = require(path.resolve(modulePath));
  const core = await factory();
  check(core.version() === '2.2.1', 'version');
  checkNumbers(core);
  checkKernel(core);
  checkCore(core);
  checkGenerators(core);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error(e);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
