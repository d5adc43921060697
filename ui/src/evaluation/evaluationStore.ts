// The result the views show: asks the scheduler again whenever the document, the hidden set, the
// view or the scheduler's own state moves.
import { createStore, type StoreApi } from 'zustand/vanilla';
import { CoreError } from '../core/core';
import type { ViewResultJson } from '../core/types';
import type { DocumentState } from '../state/documentStore';
import type { ViewState } from '../state/viewStore';
import type { EvaluationScheduler } from './scheduler';

export interface EvaluationState {
  result: ViewResultJson | null;
  /** A request is in flight in the background. */
  calculating: boolean;
  /** The evaluation itself could not run (not a model error: those are in the result). */
  failure: string | null;
}

/** Views that show sheets need the layout: the layout view, and parts laid on their sheets. */
export function showsSheets(state: Pick<ViewState, 'view' | 'plancha'>): boolean {
  return state.view === 'despiece' || state.plancha > 0;
}

export interface EvaluationSources {
  scheduler: EvaluationScheduler;
  documents: StoreApi<DocumentState>;
  view: StoreApi<ViewState>;
}

export function createEvaluationStore({
  scheduler,
  documents,
  view,
}: EvaluationSources): StoreApi<EvaluationState> {
  const store = createStore<EvaluationState>()(() => ({
    result: null,
    calculating: false,
    failure: null,
  }));
  let busy = false;
  let again = false;
  // A refresh may send a request whose notification asks for another refresh: run it after.
  const refresh = () => {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    try {
      do {
        again = false;
        const { present } = documents.getState();
        const { hidden } = view.getState();
        try {
          const result = scheduler.currentResult(present, hidden, showsSheets(view.getState()));
          store.setState({ result, calculating: scheduler.isCalculating(), failure: null });
        } catch (error) {
          const failure = error instanceof CoreError ? error.message : String(error);
          store.setState({ calculating: scheduler.isCalculating(), failure });
        }
      } while (again);
    } finally {
      busy = false;
    }
  };
  documents.subscribe((state, previous) => {
    if (state.present !== previous.present) refresh();
  });
  view.subscribe((state, previous) => {
    if (
      state.hidden !== previous.hidden ||
      state.view !== previous.view ||
      showsSheets(state) !== showsSheets(previous)
    ) {
      refresh();
    }
  });
  scheduler.subscribe(refresh);
  refresh();
  return store;
}
