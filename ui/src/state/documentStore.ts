// The page's side of the document store: mirrors the core's present document and history, and
// writes the automatic save 800 ms after the last change.
import { createStore, type StoreApi } from 'zustand/vanilla';
import type { CoreSession } from '../core/core';
import type {
  ApplyOutcome,
  CommandArgs,
  CommandName,
  CommandResults,
  DocumentJson,
  JsonObject,
} from '../core/types';
import { cancelOnDiscard, clearSaved, kBackupKey, kSavedKey } from './savedDocument';
import type { StorageSource } from './storage';

export const kAutosaveDelayMs = 800;
export const kAutosaveFailed =
  'No se pudo autoguardar. Los cambios siguen en memoria: descarga el proyecto antes de cerrar o recargar.';

export interface AutosaveStatus {
  error: string | null;
}

/** What restoring the automatic save found; null when there was no save. */
export interface RestoredSave {
  problem: string | null;
}

export interface DocumentState {
  present: DocumentJson;
  revision: number;
  canUndo: boolean;
  canRedo: boolean;
  /** The single entry point for edits: a named core command and its history key. */
  apply: <C extends CommandName>(
    command: C,
    args: CommandArgs[C],
    key?: string | null,
  ) => ApplyOutcome<CommandResults[C]>;
  beginGesture: (key: string) => void;
  endGesture: () => void;
  setMaterial: (patch: JsonObject) => void;
  setFit: (patch: JsonObject) => void;
  rename: (name: string) => void;
  /** A new model with an empty history. */
  reset: () => void;
  /** Opens a model file text and gives its name; throws CoreError when it cannot be read. */
  open: (text: string) => string;
  undo: () => void;
  redo: () => void;
  restoreSaved: () => RestoredSave | null;
  /** The present document as a model file: its suggested name and its text. */
  modelFile: () => { name: string; text: string };
  saveNow: () => void;
  clearSaved: () => void;
}

export interface DocumentStoreOptions {
  session: CoreSession;
  storage: StorageSource;
  now?: () => number;
  delayMs?: number;
  warn?: (message: string) => void;
}

export interface DocumentStoreBundle {
  store: StoreApi<DocumentState>;
  autosave: StoreApi<AutosaveStatus>;
  /** Writes a pending save at once; for the page being hidden. */
  flushPendingSave: () => void;
}

export function createDocumentStore(options: DocumentStoreOptions): DocumentStoreBundle {
  const { session, storage } = options;
  const now = options.now ?? Date.now;
  const delayMs = options.delayMs ?? kAutosaveDelayMs;
  const warn = options.warn ?? ((message: string) => console.warn(message));
  const autosave = createStore<AutosaveStatus>()(() => ({ error: null }));

  let timer: ReturnType<typeof setTimeout> | null = null;
  const cancelPending = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  cancelOnDiscard(cancelPending);

  const save = () => {
    cancelPending();
    try {
      const s = storage();
      if (!s) throw new Error('no storage');
      const previous = s.getItem(kSavedKey);
      if (previous !== null) s.setItem(kBackupKey, previous);
      s.setItem(kSavedKey, session.modelText(now(), false));
      autosave.setState({ error: null });
    } catch {
      autosave.setState({ error: kAutosaveFailed });
    }
  };

  const store = createStore<DocumentState>()((set, get) => {
    // Reads the core back after a call: the snapshot only when the document moved.
    const sync = () => {
      for (const warning of session.takeWarnings()) warn(warning);
      const revision = session.revision();
      if (revision === get().revision) return;
      set({
        present: session.snapshot(),
        revision,
        canUndo: session.canUndo(),
        canRedo: session.canRedo(),
      });
    };
    const apply: DocumentState['apply'] = (command, args, key = null) => {
      const outcome = session.apply(command, args, key, now());
      sync();
      return outcome;
    };
    return {
      present: session.snapshot(),
      revision: session.revision(),
      canUndo: session.canUndo(),
      canRedo: session.canRedo(),
      apply,
      beginGesture: (key) => session.beginGesture(key),
      endGesture: () => session.endGesture(),
      setMaterial: (patch) => {
        apply('setMaterial', { patch }, `material:${Object.keys(patch).join(',')}`);
      },
      setFit: (patch) => {
        apply('setFit', { patch }, `fit:${Object.keys(patch).join(',')}`);
      },
      rename: (name) => {
        apply('rename', { name }, 'nombre');
      },
      reset: () => {
        session.reset();
        sync();
      },
      open: (text) => {
        const { name } = session.open(text);
        sync();
        return name;
      },
      undo: () => {
        session.undo();
        sync();
      },
      redo: () => {
        session.redo();
        sync();
      },
      restoreSaved: () => {
        let saved: string | null;
        let backup: string | null;
        try {
          const s = storage();
          saved = s?.getItem(kSavedKey) ?? null;
          backup = s?.getItem(kBackupKey) ?? null;
        } catch {
          return null;
        }
        if (!saved) return null;
        const outcome = session.restore(saved, backup);
        sync();
        return outcome.restored ? { problem: outcome.problem } : null;
      },
      modelFile: () => ({ name: session.modelFileName(), text: session.modelText(now(), true) }),
      saveNow: save,
      clearSaved: () => clearSaved(storage),
    };
  });

  // Every change of the present document (edits, undo, redo, reset) restarts the timer.
  store.subscribe((state, previous) => {
    if (state.revision === previous.revision) return;
    cancelPending();
    timer = setTimeout(save, delayMs);
  });

  return {
    store,
    autosave,
    flushPendingSave: () => {
      if (timer !== null) save();
    },
  };
}

/** Writes a pending save when the page is closed, navigated away or hidden. */
export function flushOnPageHide(win: Window, flush: () => void): void {
  win.addEventListener('pagehide', flush);
  win.document.addEventListener('visibilitychange', () => {
    if (win.document.visibilityState === 'hidden') flush();
  });
}
