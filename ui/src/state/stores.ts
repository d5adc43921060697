// The page's stores, created once when the workspace loads: the core session, the document store
// with its automatic save, and the view store.
import { useStore } from 'zustand';
import { loadCore } from '../core/load';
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

export function useDocument<T>(selector: (state: DocumentState) => T): T {
  return useStore(documentStore, selector);
}
export function useView<T>(selector: (state: ViewState) => T): T {
  return useStore(viewStore, selector);
}
export function useAutosave<T>(selector: (state: AutosaveStatus) => T): T {
  return useStore(autosaveStatus, selector);
}
