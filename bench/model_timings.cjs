// Times what the page asks of the core on a model file, in the WebAssembly module under node: the
// worker's cold evaluation (plain or manufacturing) and a one-node edit re-evaluated in the page's
// session. Runs at least RUNS times and at least SECONDS seconds, so that the engine has compiled
// the hot code with its optimising tier; prints one JSON line {first, steady, decode, runs} in
// milliseconds like model_timings.cpp (steady: the median of the later half of the runs);
// `decode` is the page's turning of the reply's bytes into a string, apart.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const [modulePath, modelPath, scenario, runsText, secondsText] = process.argv.slice(2);
if (!scenario) {
  console.error('uso: node model_timings.cjs MODULO.cjs MODELO plain|manufacturing|edit RUNS [SEGUNDOS]');
  process.exit(2);
}
const minRuns = Math.max(2, Number(runsText));
const minMs = Math.max(0, Number(secondsText || 0) * 1000);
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
  // The edit's arguments are written before the clock starts and the small replies read after it
  // stops, as the native program's are: JSON in JavaScript is the page's work, not the core's.
  const editArgs = [10, 5].map((x) =>
    JSON.stringify({
      id: firstShape,
      set: {
        placement: {
          origin: { x, y: 0, z: 0 }, // never the file's own 0
          u: { x: 1, y: 0, z: 0 },
          v: { x: 0, y: 1, z: 0 },
          n: { x: 0, y: 0, z: 1 },
        },
      },
    }),
  );
  const times = [];
  let reply;
  let kept = null; // the last evaluator, which holds the reply decoded below
  const begin = performance.now();
  for (let run = 0; run < minRuns || performance.now() - begin < minMs; run++) {
    let answer;
    const start = performance.now();
    if (scenario === 'edit') {
      answer = session.apply('updateNode', editArgs[run % 2], 'mover', run * 1000);
      reply = session.evaluate('[]', false);
    } else {
      const evaluator = new core.Evaluator();
      answer = evaluator.load(docText);
      reply = evaluator.evaluate('[]', scenario === 'manufacturing');
      if (kept) kept.delete();
      kept = evaluator;
    }
    // The core's work ends with the reply's bytes; turning them into a string is the page's.
    times.push(performance.now() - start);
    unwrap(answer);
  }
  // Decoding is timed apart, on the last reply: between the core's runs it would sweep the caches
  // and leave its garbage to be collected in the next run, which the native program never does.
  const decodes = [];
  let bytes = 0;
  const runs = times.length;
  for (let k = 0; k < 21; k++) {
    const decodeStart = performance.now();
    bytes = utf8.decode(reply).length;
    decodes.push(performance.now() - decodeStart);
  }
  if (kept) kept.delete();
  const median = (list) => list.slice().sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const steady = median(times.slice(Math.floor(runs / 2)));
  console.log(JSON.stringify({ first: times[0], steady, decode: median(decodes), runs, bytes }));
});
