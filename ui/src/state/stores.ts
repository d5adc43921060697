// Makes one set of the page's stores over a loaded core: the session, the document store with its
// automatic save, the view store, and the scheduler and store of the evaluation the views show.
import type { StoreApi } from 'zustand/vanilla';
import type { CoreEvaluator, CoreSession, VarkelCore } from '../core/core';
import type { DocumentJson } from '../core/types';
import { createEvaluationStore, type EvaluationState } from '../evaluation/evaluationStore';
import { EvaluationScheduler, type Hidden, type WorkerPort } from '../evaluation/scheduler';
import { createDocumentStore, type AutosaveStatus, type DocumentState } from './documentStore';
import type { StorageSource } from './storage';
import { createViewStore, type ViewState } from './viewStore';
import { createShellStore, type ShellStore } from '../workspace/shellStore';

export interface StoresOptions {
  storage: StorageSource;
  /** The element that carries the theme; null where there is no page. */
  root: HTMLElement | null;
  /** The background evaluator; null (or a throw) keeps every evaluation on this thread. */
  createWorker: () => WorkerPort | null;
  log?: (message: string) => void;
  autosaveDelayMs?: number;
}

export interface Stores {
  /** The core's free functions (cut files, sheet PDF). */
  core: VarkelCore;
  session: CoreSession;
  /** A new background worker, for runs that must not hold the evaluation's own (nesting). */
  createWorker: () => WorkerPort | null;
  documentStore: StoreApi<DocumentState>;
  autosaveStatus: StoreApi<AutosaveStatus>;
  /** Writes a pending automatic save at once; for the page being hidden. */
  flushPendingSave: () => void;
  viewStore: StoreApi<ViewState>;
  scheduler: EvaluationScheduler;
  evaluationStore: StoreApi<EvaluationState>;
  /** Columns, dialogs, the interface level, key bindings and lighting of the workspace. */
  shellStore: ShellStore;
}

export function createStores(core: VarkelCore, options: StoresOptions): Stores {
  const log = options.log ?? ((message: string) => console.warn(message));
  const session = core.newSession();
  const documents = createDocumentStore({
    session,
    storage: options.storage,
    warn: log,
    delayMs: options.autosaveDelayMs,
  });
  const documentStore = documents.store;
  const viewStore = createViewStore({ storage: options.storage, root: options.root });

  // Documents other than the present one (rare: a caller holding an older record) are evaluated on
  // a copy, so the session's history is never touched.
  let copyEvaluator: CoreEvaluator | null = null;
  const evaluateCopy = (doc: DocumentJson, hidden: Hidden, manufacturing: boolean) => {
    copyEvaluator ??= core.newEvaluator();
    copyEvaluator.load(doc);
    return copyEvaluator.evaluate(hidden, manufacturing);
  };
  const isPresent = (doc: DocumentJson) => doc === documentStore.getState().present;

  const scheduler = new EvaluationScheduler({
    evaluateHere: (doc, hidden, manufacturing) =>
      isPresent(doc)
        ? session.evaluate(hidden, manufacturing)
        : evaluateCopy(doc, hidden, manufacturing).result,
    reviewHere: (doc, hidden, manufacturing) =>
      isPresent(doc)
        ? session.review(hidden, manufacturing)
        : evaluateCopy(doc, hidden, manufacturing).review,
    createWorker: options.createWorker,
    log,
  });

  const evaluationStore = createEvaluationStore({
    scheduler,
    documents: documentStore,
    view: viewStore,
  });

  return {
    core,
    session,
    createWorker: options.createWorker,
    documentStore,
    autosaveStatus: documents.autosave,
    flushPendingSave: documents.flushPendingSave,
    viewStore,
    scheduler,
    evaluationStore,
    shellStore: createShellStore(options.storage, options.root),
  };
}
