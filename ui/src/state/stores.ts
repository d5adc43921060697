// The page's stores, created once when the workspace loads: the core session, the document store
// with its automatic save, the view store and the evaluation the views show.
import { useStore } from 'zustand';
import type { CoreEvaluator } from '../core/core';
import type { DocumentJson } from '../core/types';
import { loadCore } from '../core/load';
import { evaluateInWorker } from '../evaluation/diagnostics';
import { createEvaluationStore, type EvaluationState } from '../evaluation/evaluationStore';
import { EvaluationScheduler, type Hidden, type WorkerPort } from '../evaluation/scheduler';
import {
  createDocumentStore,
  flushOnPageHide,
  type AutosaveStatus,
  type DocumentState,
} from './documentStore';
import { browserStorage } from './storage';
import { createViewStore, type ViewState } from './viewStore';

export const core = await loadCore();
export const session = core.newSession();

const documents = createDocumentStore({ session, storage: browserStorage });
export const documentStore = documents.store;
export const autosaveStatus = documents.autosave;
flushOnPageHide(window, documents.flushPendingSave);

export const viewStore = createViewStore({
  storage: browserStorage,
  root: document.documentElement,
});

// Documents other than the present one (rare: a caller holding an older record) are evaluated on a
// copy, so the session's history is never touched.
let copyEvaluator: CoreEvaluator | null = null;
function evaluateCopy(doc: DocumentJson, hidden: Hidden, manufacturing: boolean) {
  copyEvaluator ??= core.newEvaluator();
  copyEvaluator.load(doc);
  return copyEvaluator.evaluate(hidden, manufacturing);
}
const isPresent = (doc: DocumentJson) => doc === documentStore.getState().present;

function createWorker(): WorkerPort | null {
  if (typeof Worker === 'undefined') return null;
  const worker = new Worker(new URL('../evaluation/worker.ts', import.meta.url), {
    type: 'module',
    name: 'varkel-eval',
  });
  return worker as unknown as WorkerPort;
}

export const scheduler = new EvaluationScheduler({
  evaluateHere: (doc, hidden, manufacturing) =>
    isPresent(doc)
      ? session.evaluate(hidden, manufacturing)
      : evaluateCopy(doc, hidden, manufacturing).result,
  reviewHere: (doc, hidden, manufacturing) =>
    isPresent(doc)
      ? session.review(hidden, manufacturing)
      : evaluateCopy(doc, hidden, manufacturing).review,
  createWorker,
  log: (message) => console.warn(message),
});

export const evaluationStore = createEvaluationStore({
  scheduler,
  documents: documentStore,
  view: viewStore,
});

// For the desktop program's self-test.
Object.assign(window, {
  varkelDiagnostics: {
    evaluateInWorker: () => evaluateInWorker(createWorker, documentStore.getState().present),
  },
});

export function useEvaluation<T>(selector: (state: EvaluationState) => T): T {
  return useStore(evaluationStore, selector);
}

export function useDocument<T>(selector: (state: DocumentState) => T): T {
  return useStore(documentStore, selector);
}
export function useView<T>(selector: (state: ViewState) => T): T {
  return useStore(viewStore, selector);
}
export function useAutosave<T>(selector: (state: AutosaveStatus) => T): T {
  return useStore(autosaveStatus, selector);
}
