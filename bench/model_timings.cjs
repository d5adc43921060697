// Times what the page asks of the core on a model file, in the WebAssembly module under node: the
// worker's cold evaluation (plain or manufacturing) and a one-node edit re-evaluated in the page's
// session. Prints one JSON line {first, steady, runs} in milliseconds, like model_timings.cpp.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const [modulePath, modelPath, scenario, runsText] = process.argv.slice(2);
if (!scenario) {
  console.error('uso: node model_timings.cjs MODULO.cjs MODELO plain|manufacturing|edit RUNS');
  process.exit(2);
}
const runs = Math.max(2, Number(runsText));
const wasmPath = modulePath.replace(/\.cjs$/, '.wasm');
const factory = require(path.resolve(modulePath));
// Evaluation replies are UTF-8 bytes in the core's memory, decoded as the page decodes them.
const utf8 = new TextDecoder();

function unwrap(text) {
  const reply = JSON.parse(text);
  if (!reply.ok) throw new Error(`${reply.errorClass}: ${reply.message}`);
  return reply.result;
}

factory({ wasmBinary: fs.readFileSync(wasmPath) }).ready.then((core) => {
  const modelText = fs.readFileSync(modelPath, 'utf8');
  const doc = JSON.parse(modelText).doc;
  const firstShape = Object.values(doc.nodes).find((n) => n.kind === 'shape').id;
  // The page holds the document as the core's snapshot: the worker receives exactly that.
  const probe = new core.Core();
  unwrap(probe.open(modelText));
  const docText = probe.snapshot();
  probe.delete();

  const session = new core.Core();
  if (scenario === 'edit') {
    unwrap(session.open(modelText));
    utf8.decode(session.evaluate('[]', false));
  }
  const times = [];
  let bytes = 0;
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    if (scenario === 'edit') {
      const placement = {
        origin: { x: run % 2 ? 5 : 0, y: 0, z: 0 },
        u: { x: 1, y: 0, z: 0 },
        v: { x: 0, y: 1, z: 0 },
        n: { x: 0, y: 0, z: 1 },
      };
      const args = JSON.stringify({ id: firstShape, set: { placement } });
      unwrap(session.apply('updateNode', args, 'mover', run * 1000));
      bytes = utf8.decode(session.evaluate('[]', false)).length;
    } else {
      const evaluator = new core.Evaluator();
      unwrap(evaluator.load(docText));
      bytes = utf8.decode(evaluator.evaluate('[]', scenario === 'manufacturing')).length;
      evaluator.delete();
    }
    times.push(performance.now() - start);
  }
  const later = times.slice(1).sort((a, b) => a - b);
  console.log(JSON.stringify({ first: times[0], steady: later[Math.floor(later.length / 2)], runs, bytes }));
});
