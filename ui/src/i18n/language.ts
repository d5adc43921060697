// The chosen interface language: read once from local storage, changed only by setLanguage.
import { createStore } from 'zustand/vanilla';
import { browserStorage, type StorageSource } from '../state/storage';
import type { Language } from './translator';

export const kLanguageKey = 'varkel-idioma';

export interface LanguageState {
  idioma: Language;
  poner: (language: Language) => void;
}

/** Only the exact stored value "en" selects English; anything else, or no storage, is Spanish. */
export function readLanguage(storage: StorageSource): Language {
  try {
    return storage()?.getItem(kLanguageKey) === 'en' ? 'en' : 'es';
  } catch {
    return 'es';
  }
}

export function createLanguageStore(storage: StorageSource) {
  return createStore<LanguageState>()((set) => ({
    idioma: readLanguage(storage),
    poner: (idioma) => set({ idioma }),
  }));
}

export const languageStore = createLanguageStore(browserStorage);

export function setLanguage(language: Language, storage: StorageSource = browserStorage): void {
  try {
    storage()?.setItem(kLanguageKey, language);
  } catch {
    // The choice still holds for this run.
  }
  if (typeof document !== 'undefined') document.documentElement.lang = language;
  languageStore.getState().poner(language);
}
