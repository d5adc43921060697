// Loads the node build of the core for tests; says why when the WebAssembly build is missing.
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { VarkelCoreModule, VarkelCoreOptions } from '@core-build/varkel_core.mjs';
import { VarkelCore } from './core';

const here = path.dirname(fileURLToPath(import.meta.url));
const coreDir = path.resolve(here, '../..', process.env.VARKEL_CORE_DIR ?? '../build-wasm/bin');
const modulePath = path.join(coreDir, 'varkel_core_node.cjs');
const wasmPath = path.join(coreDir, 'varkel_core_node.wasm');

/** Null when the node module is there; otherwise the reason the core's tests are skipped. */
export const nodeCoreMissing: string | null =
  existsSync(modulePath) && existsSync(wasmPath)
    ? null
    : `skipped: no core module at ${modulePath} (run "make build-wasm" first)`;

type NodeFactory = (options: VarkelCoreOptions) => VarkelCoreModule & {
  ready: Promise<VarkelCoreModule>;
};

export async function loadNodeCore(): Promise<VarkelCore> {
  if (nodeCoreMissing) throw new Error(nodeCoreMissing);
  const factory = createRequire(import.meta.url)(modulePath) as NodeFactory;
  // Passing the bytes keeps the loader away from node's fetch, which cannot read files.
  const module = await factory({ wasmBinary: readFileSync(wasmPath) }).ready;
  return new VarkelCore(module);
}
