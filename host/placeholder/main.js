// Entry module of the stand-in page: reports what the page was allowed to run.
const root = document.documentElement;
root.dataset.module = 'loaded';

function show(label, value) {
  const item = document.createElement('li');
  item.textContent = `${label}: ${value}`;
  document.getElementById('checks')?.append(item);
}

// (module (func (export "f") (result i32) i32.const 42)): a module without code would compile
// even where the policy forbids WebAssembly, so the check needs a function.
const answerModule = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // magic, version 1
  0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7f,  // type: () -> i32
  0x03, 0x02, 0x01, 0x00,  // one function of that type
  0x07, 0x05, 0x01, 0x01, 0x66, 0x00, 0x00,  // exported as "f"
  0x0a, 0x06, 0x01, 0x04, 0x00, 0x41, 0x2a, 0x0b,  // body: i32.const 42
]);
WebAssembly.instantiate(answerModule).then(
  ({ instance }) => { root.dataset.wasm = instance.exports.f() === 42 ? 'compiled' : 'wrong'; },
  (error) => { root.dataset.wasm = `refused: ${error}`; },
);

try {
  // Indirect eval, so the check does not depend on strict-mode scoping.
  (0, eval)('1');
  root.dataset.eval = 'allowed';
} catch {
  root.dataset.eval = 'refused';
}

const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
worker.addEventListener('message', (event) => {
  root.dataset.worker = String(event.data);
  show('worker', root.dataset.worker);
});
worker.addEventListener('error', () => { root.dataset.worker = 'failed'; });
worker.postMessage('ping');

document.addEventListener('DOMContentLoaded', () => {
  show('host', typeof window.varkelHost?.invoke === 'function' ? 'bridge' : 'none');
});
