// The translation entry points for the interface: translate, useTranslate and setLanguage.
import { useCallback } from 'react';
import { useStore } from 'zustand';
import { exactEntries, patternEntries } from './dictionary';
import { languageStore } from './language';
import { createTranslator, type Language, type Values } from './translator';

export { setLanguage, languageStore } from './language';
export type { Language, Values } from './translator';

const translator = createTranslator(exactEntries, patternEntries);

/** The text to show for a Spanish interface text, in the given or the current language. */
export function translate(
  text: string,
  values?: Values,
  language: Language = languageStore.getState().idioma,
): string {
  return translator.translate(text, values, language);
}

export type TranslateFn = (text: string, values?: Values) => string;

/** translate bound to the current language; the component redraws when the language changes. */
export function useTranslate(): TranslateFn {
  const language = useStore(languageStore, (s) => s.idioma);
  return useCallback((text, values) => translator.translate(text, values, language), [language]);
}
