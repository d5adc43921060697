// @vitest-environment happy-dom
// The header reads and edits the stores its provider hands down, and nothing else.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { VarkelCore } from '../core/core';
import { loadNodeCore, nodeCoreMissing } from '../core/testing';
import type { Stores } from '../state/stores';
import { StoresProvider } from '../state/storesContext';
import { testStores } from '../testing/stores';
import { Header } from './Header';
import { squareSource } from '../testing/sources';

const square = squareSource(40);

afterEach(cleanup);

describe.skipIf(nodeCoreMissing !== null)(`header over its stores ${nodeCoreMissing ?? ''}`, () => {
  let core: VarkelCore;
  beforeAll(async () => {
    core = await loadNodeCore();
  });

  const make = () => testStores(core);

  it('draws and edits only the stores of its own provider', () => {
    const [first, second] = [make(), make()] as [Stores, Stores];
    render(
      <>
        {[first, second].map((stores, i) => (
          <StoresProvider key={i} stores={stores}>
            <section data-testid={`header-${i}`}>
              <Header />
            </section>
          </StoresProvider>
        ))}
      </>,
    );
    const headerOf = (i: number) => within(screen.getByTestId(`header-${i}`));
    const [one, two] = [headerOf(0), headerOf(1)];
    const nameIn = (header: typeof one) =>
      (header.getByLabelText('Nombre') as HTMLInputElement).value;

    act(() => {
      const documents = first.documentStore.getState();
      documents.apply('addNode', {
        parentId: documents.present.rootId,
        kind: 'shape',
        name: 'A',
        source: square,
      });
    });
    fireEvent.change(one.getByLabelText('Nombre'), { target: { value: 'Caja' } });
    expect([nameIn(one), nameIn(two)]).toEqual(['Caja', 'Modelo nuevo']);
    expect([one, two].map((place) => place.getByTestId('part-count').textContent)).toEqual([
      'Piezas 1',
      'Piezas 0',
    ]);
    expect((two.getByTitle('Deshacer · Ctrl+Z') as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(one.getByTitle('Deshacer · Ctrl+Z'));
    expect(nameIn(one)).toBe('Modelo nuevo');
    expect(first.documentStore.getState().canRedo).toBe(true);
    expect(second.documentStore.getState().canRedo).toBe(false);
  });

  it('refuses to draw outside a provider, saying what is missing', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    try {
      expect(() => render(<Header />)).toThrow('falta StoresProvider');
    } finally {
      logged.mockRestore();
    }
  });
});
