// The stored language: only "en" selects English; setLanguage stores, marks the page and notifies.
import { afterEach, describe, expect, it } from 'vitest';
import { deniedStorage, FullStorage, MemoryStorage } from '../testing/storage';
import { kLanguageKey, languageStore, readLanguage, setLanguage } from './language';

const storing = (value: string | null) => {
  const storage = new MemoryStorage();
  if (value !== null) storage.setItem(kLanguageKey, value);
  return () => storage;
};

describe('language', () => {
  afterEach(() => setLanguage('es', () => null));

  it.each([
    ['en', 'en'],
    ['EN', 'es'],
    ['es', 'es'],
    [' en', 'es'],
    [null, 'es'],
  ])('reads the stored value %j as %s', (stored, language) => {
    expect(readLanguage(storing(stored))).toBe(language);
  });

  it.each([
    ['no storage', () => null],
    ['a denied storage', deniedStorage],
  ])('reads Spanish from %s', (_, storage) => {
    expect(readLanguage(storage)).toBe('es');
  });

  it('stores the choice and notifies', () => {
    const storage = new MemoryStorage();
    const seen: string[] = [];
    const stop = languageStore.subscribe((s) => seen.push(s.idioma));
    setLanguage('en', () => storage);
    stop();
    expect(storage.getItem(kLanguageKey)).toBe('en');
    expect(seen).toEqual(['en']);
  });

  it('changes the language even when storing it fails', () => {
    setLanguage('en', () => new FullStorage());
    expect(languageStore.getState().idioma).toBe('en');
    setLanguage('es', deniedStorage);
    expect(languageStore.getState().idioma).toBe('es');
  });
});
