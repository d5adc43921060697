// Hands the page's stores to components: a provider, and hooks reading one store by a selector.
import { createContext, useContext, type ReactNode } from 'react';
import { useStore } from 'zustand';
import type { EvaluationState } from '../evaluation/evaluationStore';
import type { AutosaveStatus, DocumentState } from './documentStore';
import type { Stores } from './stores';
import type { ViewState } from './viewStore';
import type { ShellState } from '../workspace/shellStore';

const StoresContext = createContext<Stores | null>(null);

export function StoresProvider({ stores, children }: { stores: Stores; children: ReactNode }) {
  return <StoresContext value={stores}>{children}</StoresContext>;
}

/** The stores of the nearest provider; drawing without one is a wiring mistake, not a state. */
export function useStores(): Stores {
  const stores = useContext(StoresContext);
  if (!stores) throw new Error('falta StoresProvider por encima de este componente');
  return stores;
}

export function useDocument<T>(selector: (state: DocumentState) => T): T {
  return useStore(useStores().documentStore, selector);
}

export function useView<T>(selector: (state: ViewState) => T): T {
  return useStore(useStores().viewStore, selector);
}

export function useEvaluation<T>(selector: (state: EvaluationState) => T): T {
  return useStore(useStores().evaluationStore, selector);
}

export function useAutosave<T>(selector: (state: AutosaveStatus) => T): T {
  return useStore(useStores().autosaveStatus, selector);
}

export function useShell<T>(selector: (state: ShellState) => T): T {
  return useStore(useStores().shellStore, selector);
}
