// @vitest-environment happy-dom
// The library panel over real stores: where insertions go, saving, the data dialog, and previews
// that wait for the fit to settle.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { VarkelCore } from '../core/core';
import { loadNodeCore, nodeCoreMissing } from '../core/testing';
import { createStores, type Stores } from '../state/stores';
import { StoresProvider } from '../state/storesContext';
import { kLibraryKey } from './library';
import { LibraryPanel } from './LibraryPanel';
import { kPreviewSettleMs } from './previews';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  localStorage.clear();
});

// Panels evaluate real generators; on a shared machine that takes its time.
describe.skipIf(nodeCoreMissing !== null)(
  `library panel ${nodeCoreMissing ?? ''}`,
  { timeout: 60_000 },
  () => {
    let core: VarkelCore;
    beforeAll(async () => {
      core = await loadNodeCore();
    });

    const make = (): Stores =>
      createStores(core, {
        storage: () => localStorage,
        root: null,
        createWorker: () => null,
        autosaveDelayMs: 1e9,
      });

    const show = (stores: Stores) =>
      render(
        <StoresProvider stores={stores}>
          <LibraryPanel />
        </StoresProvider>,
      );

    const childrenOf = (stores: Stores, id: string) =>
      stores.documentStore.getState().present.nodes[id]?.children ?? [];

    it('inserts into the selected group, else into the root, and selects the new node', () => {
      const stores = make();
      const documents = stores.documentStore.getState();
      const rootId = documents.present.rootId;
      const group = documents.apply('addNode', { parentId: rootId, kind: 'group', name: 'Grupo' });
      if ('errorClass' in group) throw new Error(group.message);
      const groupId = group.result.id;
      show(stores);
      fireEvent.click(screen.getByText('Piezas planas'));
      const plate = () => document.querySelector('[data-tour="entrada-placa"]') as HTMLElement;

      act(() => stores.viewStore.getState().select(groupId));
      fireEvent.click(plate());
      expect(childrenOf(stores, groupId)).toHaveLength(1);
      const inserted = childrenOf(stores, groupId)[0]!;
      expect(stores.viewStore.getState().selected).toBe(inserted);
      expect(stores.viewStore.getState().aviso).toBe('Insertado «Placa».');

      // With a shape selected the next one goes into the root.
      fireEvent.click(plate());
      expect(childrenOf(stores, groupId)).toHaveLength(1);
      expect(childrenOf(stores, rootId)).toHaveLength(2);
    });

    it('saves the selection (never the root), replaces by name, and refuses a taken name', () => {
      const stores = make();
      show(stores);
      fireEvent.click(screen.getByText('Guardados'));
      const save = () => screen.getByText('Guardar selección') as HTMLButtonElement;
      expect(save().disabled).toBe(true);
      act(() => stores.viewStore.getState().select(stores.documentStore.getState().present.rootId));
      expect(save().disabled).toBe(true);

      fireEvent.click(screen.getByText('Piezas planas'));
      fireEvent.click(document.querySelector('[data-tour="entrada-placa"]')!);
      fireEvent.click(document.querySelector('[data-tour="entrada-disco"]')!);
      fireEvent.click(screen.getByText('Guardados'));
      fireEvent.click(save());
      expect(stores.viewStore.getState().aviso).toBe('Guardado «Disco»: 1 nodos, 0 uniones.');
      act(() =>
        stores.viewStore
          .getState()
          .select(childrenOf(stores, stores.documentStore.getState().present.rootId)[0]!),
      );
      fireEvent.click(save());
      fireEvent.click(save());
      const names = () =>
        [...document.querySelectorAll('.saved-card')].map((c) => c.getAttribute('data-bundle'));
      expect(names()).toEqual(['Disco', 'Placa']);
      expect(localStorage.getItem(kLibraryKey)).toContain('"Placa"');

      // Renaming "Placa" to "Disco" would make deleting one take both: refused.
      const placa = document.querySelector('.saved-card[data-bundle="Placa"]') as HTMLElement;
      fireEvent.click(within(placa).getByText('datos'));
      const dialog = screen.getByRole('dialog', { name: 'Datos del componente' });
      fireEvent.change(within(dialog).getByLabelText('Nombre'), { target: { value: ' Disco ' } });
      fireEvent.click(within(dialog).getByText('Guardar'));
      expect(stores.viewStore.getState().aviso).toBe('Ya hay un componente llamado «Disco».');
      expect(names()).toEqual(['Disco', 'Placa']);
      fireEvent.change(within(dialog).getByLabelText('Nombre'), {
        target: { value: ' Placa chica ' },
      });
      fireEvent.click(within(dialog).getByText('Guardar'));
      expect(stores.viewStore.getState().aviso).toBe('Actualizado «Placa chica».');
      expect(names()).toEqual(['Disco', 'Placa chica']);

      fireEvent.click(
        within(document.querySelector('.saved-card[data-bundle="Disco"]') as HTMLElement).getByText(
          'borrar',
        ),
      );
      expect(names()).toEqual(['Placa chica']);
      expect(stores.viewStore.getState().aviso).toBe('Borrado «Disco».');
    });

    it('adds a part file to the library and says why a foreign file is refused', async () => {
      const stores = make();
      const documents = stores.documentStore.getState();
      const source = stores.session.query('makeSource', { entry: 'disco' });
      const added = documents.apply('addNode', {
        parentId: documents.present.rootId,
        kind: 'shape',
        name: 'Arandela',
        source,
      });
      if ('errorClass' in added) throw new Error(added.message);
      const bundle = stores.session.query('extractBundle', { id: added.result.id });
      const { name, text } = stores.session.query('partFile', { bundle, nowMs: 0 });
      show(stores);
      const input = screen.getByTestId('open-part-file') as HTMLInputElement;
      const open = async (file: File) => {
        fireEvent.change(input, { target: { files: [file] } });
        await waitFor(() => expect(stores.viewStore.getState().aviso).not.toBeNull());
      };
      await open(new File(['{"format":"otro"}'], 'otro.json'));
      expect(stores.viewStore.getState().aviso).toBe('ese archivo no es una pieza de VoduvaRarari');
      act(() => stores.viewStore.getState().setAviso(null));
      await open(new File([text], name));
      expect(stores.viewStore.getState().aviso).toBe('Cargado «Arandela».');
      expect(document.querySelector('.saved-card[data-bundle="Arandela"]')).not.toBeNull();
      const saved = document.querySelector('[data-tour="grupo-guardados"]');
      expect(saved?.getAttribute('aria-expanded')).toBe('true');
    });

    it('redraws the previews once the fit has settled, not on every tick of a drag', () => {
      vi.useFakeTimers();
      const stores = make();
      const query = vi.spyOn(stores.session, 'query');
      const previews = () => query.mock.calls.filter(([op]) => op === 'preview').length;
      show(stores);
      fireEvent.click(screen.getByText('Componentes'));
      // The pictures are drawn one per turn of the event loop.
      const drawQueue = () => {
        for (let i = 0; i < 40; i++) act(() => void vi.advanceTimersByTime(1));
      };
      drawQueue();
      const first = previews();
      expect(first).toBeGreaterThan(0);
      for (let i = 1; i <= 10; i++) {
        act(() => stores.documentStore.getState().setFit({ clearance: 0.1 + i / 100 }));
        act(() => void vi.advanceTimersByTime(50));
      }
      expect(previews()).toBe(first);
      act(() => void vi.advanceTimersByTime(kPreviewSettleMs));
      drawQueue();
      expect(previews()).toBe(2 * first);
      // A thicker material redraws every catalogue preview too.
      act(() => stores.documentStore.getState().setMaterial({ thickness: 6 }));
      act(() => void vi.advanceTimersByTime(kPreviewSettleMs));
      drawQueue();
      expect(previews()).toBe(3 * first);
    });
  },
);
