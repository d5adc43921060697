// One set of stores over the real core: sets share nothing, and older documents never touch history.
import { beforeAll, describe, expect, it } from 'vitest';
import type { VarkelCore } from '../core/core';
import { loadNodeCore, nodeCoreMissing } from '../core/testing';
import { MemoryStorage } from '../testing/storage';
import { kSavedKey } from './savedDocument';
import { createStores, type Stores } from './stores';
import { squareSource } from '../testing/sources';

const square = squareSource(40);

describe.skipIf(nodeCoreMissing !== null)(`stores ${nodeCoreMissing ?? ''}`, () => {
  let core: VarkelCore;
  beforeAll(async () => {
    core = await loadNodeCore();
  });

  const make = (storage = new MemoryStorage()) =>
    createStores(core, {
      storage: () => storage,
      root: null,
      createWorker: () => null,
      autosaveDelayMs: 1e9,
    });
  const addPlate = (stores: Stores, name: string) => {
    const documents = stores.documentStore.getState();
    documents.apply('addNode', {
      parentId: documents.present.rootId,
      kind: 'shape',
      name,
      source: square,
    });
  };
  const shownParts = (stores: Stores) =>
    stores.evaluationStore.getState().result?.assembly?.parts.length ?? 0;

  it('makes sets that share neither document, evaluation nor save', () => {
    const storages = [new MemoryStorage(), new MemoryStorage()];
    const [first, second] = storages.map((storage) => make(storage)) as [Stores, Stores];
    addPlate(first, 'A');
    first.documentStore.getState().rename('Caja');
    first.flushPendingSave();
    second.flushPendingSave();
    expect([shownParts(first), shownParts(second)]).toEqual([1, 0]);
    expect(second.documentStore.getState().present.name).toBe('Modelo nuevo');
    expect(second.documentStore.getState().canUndo).toBe(false);
    expect(JSON.parse(storages[0]!.getItem(kSavedKey) ?? '').doc.name).toBe('Caja');
    expect(storages[1]!.getItem(kSavedKey)).toBeNull();
  });

  it('evaluates an older document on a copy, leaving the session and its history alone', () => {
    const stores = make();
    addPlate(stores, 'A');
    const older = stores.documentStore.getState().present;
    addPlate(stores, 'B');
    const before = stores.documentStore.getState();
    const hidden = new Set<string>();
    const result = stores.scheduler.exactResult(older, hidden, false);
    expect(result.assembly?.parts.map((p) => p.label)).toEqual(['A']);
    expect(stores.session.revision()).toBe(before.revision);
    expect(stores.documentStore.getState()).toBe(before);
    stores.documentStore.getState().undo();
    expect(shownParts(stores)).toBe(1);
  });
});
