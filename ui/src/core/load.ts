// Loads the core's page module: the .mjs is bundled, its .wasm is a hashed asset located by URL.
import createVarkelCore from '@core-build/varkel_core.mjs';
import wasmUrl from '@core-build/varkel_core.wasm?url';
import { VarkelCore } from './core';

export async function loadCore(): Promise<VarkelCore> {
  const module = await createVarkelCore({
    locateFile: (path) => (path.endsWith('.wasm') ? wasmUrl : path),
  });
  return new VarkelCore(module);
}
