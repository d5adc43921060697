// The document store over the core: history merging, refused edits, the automatic save and restoring it.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { VarkelCore } from '../core/core';
import { loadNodeCore, nodeCoreMissing } from '../core/testing';
import { deniedStorage, FullStorage, MemoryStorage } from '../testing/storage';
import { createDocumentStore, flushOnPageHide, kAutosaveFailed } from './documentStore';
import { clearSaved, kBackupKey, kSavedKey } from './savedDocument';

const kRecovered = 'el último guardado estaba dañado; se recuperó el respaldo anterior';

describe.skipIf(nodeCoreMissing !== null)(`document store ${nodeCoreMissing ?? ''}`, () => {
  let core: VarkelCore;
  let clock: number;
  let storage: Storage;
  const warnings: string[] = [];
  beforeAll(async () => {
    core = await loadNodeCore();
  });
  beforeEach(() => {
    vi.useFakeTimers();
    clock = 1_000_000;
    storage = new MemoryStorage();
    warnings.length = 0;
  });
  afterEach(() => vi.useRealTimers());

  const open = (source: () => Storage | null = () => storage) =>
    createDocumentStore({
      session: core.newSession(),
      storage: source,
      now: () => clock,
      warn: (w) => warnings.push(w),
    });
  const modelNamed = (name: string) => {
    const session = core.newSession();
    session.apply('rename', { name }, null, 0);
    const text = session.modelText(0, false);
    session.dispose();
    return text;
  };

  describe('history', () => {
    it.each([
      { edits: 2, gap: 300, gesture: false, steps: 1 },
      { edits: 2, gap: 700, gesture: false, steps: 2 },
      { edits: 5, gap: 700, gesture: true, steps: 1 },
    ])('makes $edits renames $gap ms apart (gesture: $gesture) $steps undo steps', (c) => {
      const { store } = open();
      const s = () => store.getState();
      if (c.gesture) s().beginGesture('nombre');
      for (let i = 1; i <= c.edits; i++) {
        s().rename(`nombre ${i}`);
        clock += c.gap;
      }
      s().endGesture();
      let undone = 0;
      while (s().canUndo) {
        s().undo();
        undone++;
      }
      expect([undone, s().present.name]).toEqual([c.steps, 'Modelo nuevo']);
    });

    it('leaves everything as it was after a refused edit', () => {
      const { store } = open();
      store.getState().rename('Mesa');
      const before = store.getState();
      const outcome = store.getState().apply('deleteNode', { id: before.present.rootId });
      expect(outcome).toMatchObject({ changed: false, message: 'no se puede borrar la raiz' });
      expect(store.getState()).toBe(before);
      expect(warnings).toEqual(['[doc] cambio rechazado: no se puede borrar la raiz']);
    });

    it('keeps 100 steps and empties the redo list on a new edit', () => {
      const { store } = open();
      const s = () => store.getState();
      for (let i = 1; i <= 101; i++) s().apply('rename', { name: `n${i}` });
      let undone = 0;
      while (s().canUndo) {
        s().undo();
        undone++;
      }
      expect([undone, s().present.name]).toEqual([100, 'n1']);
      s().rename('otro');
      expect(s().canRedo).toBe(false);
    });
  });

  describe('automatic save', () => {
    it('writes 800 ms after the last change, keeping the previous save as backup', () => {
      const { store } = open();
      storage.setItem(kSavedKey, 'anterior');
      store.getState().rename('Primera');
      vi.advanceTimersByTime(500);
      store.getState().rename('Segunda');
      vi.advanceTimersByTime(799);
      expect(storage.getItem(kSavedKey)).toBe('anterior');
      vi.advanceTimersByTime(1);
      expect(JSON.parse(storage.getItem(kSavedKey) ?? '').doc.name).toBe('Segunda');
      expect(storage.getItem(kBackupKey)).toBe('anterior');
    });

    it('counts undo and reset as changes, and nothing else', () => {
      const { store } = open();
      store.getState().beginGesture('nombre');
      store.getState().endGesture();
      vi.advanceTimersByTime(1000);
      expect(storage.getItem(kSavedKey)).toBeNull();
      store.getState().rename('Caja');
      store.getState().undo();
      vi.advanceTimersByTime(800);
      expect(JSON.parse(storage.getItem(kSavedKey) ?? '').doc.name).toBe('Modelo nuevo');
    });

    it.each<[string, () => () => Storage | null]>([
      ['a full storage', () => () => new FullStorage()],
      ['a denied storage', () => deniedStorage],
    ])('reports a failure with %s, and Reintentar saves once it works', (_, failing) => {
      let source: () => Storage | null = failing();
      const { store, autosave } = open(() => source());
      store.getState().rename('Caja');
      vi.advanceTimersByTime(800);
      expect(autosave.getState().error).toBe(kAutosaveFailed);
      source = () => storage;
      store.getState().saveNow();
      expect(autosave.getState().error).toBeNull();
      expect(storage.getItem(kSavedKey)).toContain('"Caja"');
    });

    it('writes a pending save when the page is hidden, and only then', () => {
      const { store, flushPendingSave } = open();
      const page = Object.assign(new EventTarget(), {
        document: Object.assign(new EventTarget(), { visibilityState: 'visible' }),
      });
      flushOnPageHide(page as unknown as Window, flushPendingSave);
      page.dispatchEvent(new Event('pagehide'));
      expect(storage.getItem(kSavedKey)).toBeNull();
      store.getState().rename('Caja');
      page.document.visibilityState = 'hidden';
      page.document.dispatchEvent(new Event('visibilitychange'));
      expect(storage.getItem(kSavedKey)).toContain('"Caja"');
    });

    it('drops a pending save when the save is discarded', () => {
      const { store } = open();
      storage.setItem(kSavedKey, 'roto');
      storage.setItem(kBackupKey, 'roto también');
      store.getState().rename('Caja');
      clearSaved(() => storage);
      vi.advanceTimersByTime(800);
      expect([storage.getItem(kSavedKey), storage.getItem(kBackupKey)]).toEqual([null, null]);
    });
  });

  describe('restoring', () => {
    it.each([
      ['no save', null, null],
      ['an empty save', '', 'x'],
    ])('keeps the new model with %s', (_, saved, backup) => {
      if (saved !== null) storage.setItem(kSavedKey, saved);
      if (backup !== null) storage.setItem(kBackupKey, backup);
      const { store } = open();
      expect(store.getState().restoreSaved()).toBeNull();
      expect(store.getState().present.name).toBe('Modelo nuevo');
    });

    it('keeps the new model when storage cannot be read', () => {
      const { store } = open(deniedStorage);
      expect(store.getState().restoreSaved()).toBeNull();
    });

    it.each([
      ['a good save', () => modelNamed('Guardado'), () => null, 'Guardado', null],
      ['a damaged save', () => '{"format"', () => modelNamed('Respaldo'), 'Respaldo', kRecovered],
      [
        'a damaged save and backup',
        () => '{"format"',
        () => 'nada',
        'Modelo nuevo',
        'el archivo no es JSON: puede estar cortado o no ser un modelo',
      ],
    ])('restores from %s', (_, saved, backup, name, problem) => {
      storage.setItem(kSavedKey, saved());
      const b = backup();
      if (b !== null) storage.setItem(kBackupKey, b);
      const { store } = open();
      expect(store.getState().restoreSaved()).toEqual({ problem });
      expect(store.getState().present.name).toBe(name);
      expect(store.getState().canUndo).toBe(false);
    });

    it('prepares the restored model: no constraints, automatic fingers on', () => {
      const file = JSON.parse(modelNamed('Viejo'));
      file.doc.autoFinger = false;
      file.doc.constraints = [];
      storage.setItem(kSavedKey, JSON.stringify(file));
      const { store } = open();
      store.getState().restoreSaved();
      expect(store.getState().present).toMatchObject({ name: 'Viejo', autoFinger: true });
      expect(store.getState().present).not.toHaveProperty('constraints');
    });
  });
});
