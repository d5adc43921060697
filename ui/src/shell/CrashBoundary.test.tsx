// @vitest-environment happy-dom
// The crash screen: caught drawing errors, Reintentar redraws, Empezar de cero hands over the way out.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { setLanguage } from '../i18n';
import { CrashBoundary } from './CrashBoundary';

let failure: unknown = null;
function Panel() {
  if (failure !== null) throw failure;
  return <p>panel</p>;
}

describe('crash boundary', () => {
  let logged: MockInstance<typeof console.error>;
  beforeEach(() => {
    logged = vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    cleanup();
    logged.mockRestore();
    failure = null;
    setLanguage('es', () => null);
  });

  const mount = (onStartOver = () => {}) =>
    render(
      <CrashBoundary onStartOver={onStartOver}>
        <Panel />
      </CrashBoundary>,
    );

  it.each([
    ['an Error by its message', new Error('el panel explotó'), 'el panel explotó'],
    ['anything else by its text', 'sin mensaje', 'sin mensaje'],
  ])('shows %s and logs it', (_, error, shown) => {
    failure = error;
    mount();
    expect(screen.getByRole('heading').textContent).toBe('VoduvaRarari se cortó');
    expect(document.querySelector('main.red-al-pie pre')?.textContent).toBe(shown);
    expect(logged).toHaveBeenCalledWith('[varkel] el dibujo se cortó:', error, expect.any(String));
  });

  it('draws again on Reintentar, and fails again while the cause stays', () => {
    failure = new Error('una vez');
    mount();
    fireEvent.click(screen.getByText('Reintentar'));
    expect(screen.getByRole('heading').textContent).toBe('VoduvaRarari se cortó');
    failure = null;
    fireEvent.click(screen.getByText('Reintentar'));
    expect(screen.getByText('panel')).toBeTruthy();
  });

  it('hands Empezar de cero to its owner, with the tooltip', () => {
    failure = new Error('el guardado no se dibuja');
    const startOver = vi.fn();
    mount(startOver);
    const button = screen.getByText('Empezar de cero');
    expect(button.getAttribute('title')).toMatch(/^Tira el modelo guardado/);
    fireEvent.click(button);
    expect(startOver).toHaveBeenCalledOnce();
  });

  it('speaks English when chosen', () => {
    failure = new Error('x');
    mount();
    act(() => setLanguage('en', () => null));
    expect(screen.getByRole('heading').textContent).toBe('VoduvaRarari crashed');
    expect(document.querySelector('.acciones')?.textContent).toBe('RetryStart from scratch');
  });
});
