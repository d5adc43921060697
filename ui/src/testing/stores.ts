// Stores over a real core for component tests: memory storage, no worker, no automatic save.
import type { VarkelCore } from '../core/core';
import { createStores, type Stores } from '../state/stores';
import { MemoryStorage } from './storage';

export function testStores(core: VarkelCore): Stores {
  const storage = new MemoryStorage();
  return createStores(core, {
    storage: () => storage,
    root: null,
    createWorker: () => null,
    autosaveDelayMs: 1e9,
  });
}
