// @vitest-environment happy-dom
// Components using useTranslate follow the language at once, and the page root carries it.
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';
import { setLanguage, useTranslate } from '.';

function RetryLabel() {
  const t = useTranslate();
  return <button type="button">{t('Reintentar')}</button>;
}

afterEach(() => {
  cleanup();
  setLanguage('es', () => null);
});

it('redraws in the new language and marks the page', () => {
  render(<RetryLabel />);
  expect(screen.getByRole('button').textContent).toBe('Reintentar');
  act(() => setLanguage('en', () => null));
  expect(screen.getByRole('button').textContent).toBe('Retry');
  expect(document.documentElement.lang).toBe('en');
});
