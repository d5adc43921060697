// @vitest-environment happy-dom
// The inspector over real stores: schema fields with their decimals, position sliders wide enough
// for where the part is, rotations as single steps, and the cut form.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { VarkelCore } from '../core/core';
import { loadNodeCore, nodeCoreMissing } from '../core/testing';
import type { Stores } from '../state/stores';
import { testStores } from '../testing/stores';
import { StoresProvider } from '../state/storesContext';
import { Inspector } from './Inspector';

afterEach(cleanup);

// Panels evaluate real generators; on a shared machine that takes its time.
describe.skipIf(nodeCoreMissing !== null)(
  `inspector ${nodeCoreMissing ?? ''}`,
  { timeout: 60_000 },
  () => {
    let core: VarkelCore;
    beforeAll(async () => {
      core = await loadNodeCore();
    });

    const make = (): Stores => testStores(core);

    const insert = (stores: Stores, entry: string, name: string) => {
      const documents = stores.documentStore.getState();
      const source = stores.session.query('makeSource', { entry });
      const outcome = documents.apply('addNode', {
        parentId: documents.present.rootId,
        kind: 'shape',
        name,
        source,
      });
      if ('errorClass' in outcome) throw new Error(outcome.message);
      act(() => stores.viewStore.getState().select(outcome.result.id));
      return outcome.result.id;
    };

    const show = (stores: Stores) =>
      render(
        <StoresProvider stores={stores}>
          <Inspector />
        </StoresProvider>,
      );

    const value = (id: string) => (document.getElementById(id) as HTMLInputElement).value;

    it('shows schema numbers with the decimals of their step and writes them under one key', () => {
      const stores = make();
      const id = insert(stores, 'tapa-deslizante', 'Tapa');
      show(stores);
      expect(value('par-slidePlay')).toBe('0.30 mm');
      expect(value('par-openingWidth')).toBe('150 mm');
      const field = document.getElementById('par-openingWidth') as HTMLInputElement;
      fireEvent.focus(field);
      fireEvent.change(field, { target: { value: '120' } });
      fireEvent.keyDown(field, { key: 'Enter' });
      fireEvent.change(field, { target: { value: '121' } });
      fireEvent.keyDown(field, { key: 'Enter' });
      fireEvent.blur(field);
      const node = stores.documentStore.getState().present.nodes[id]!;
      expect((node.source as { params: { openingWidth: number } }).params.openingWidth).toBe(121);
      // Both commits carry the same key within the merge window: one undo step back to 150.
      act(() => stores.documentStore.getState().undo());
      expect(value('par-openingWidth')).toBe('150 mm');
    });

    it('keeps a part placed beyond 400 mm where it is when its slider is shown', () => {
      const stores = make();
      const id = insert(stores, 'placa', 'Placa');
      const placement = stores.documentStore.getState().present.nodes[id]!.placement;
      stores.documentStore.getState().apply('updateNode', {
        id,
        set: { placement: { ...placement, origin: { x: 950, y: 0, z: 0 } } },
      });
      show(stores);
      const slider = screen.getAllByRole('slider', { name: 'Posición X' })[0] as HTMLInputElement;
      expect(Number(slider.max)).toBeGreaterThanOrEqual(950);
      expect(slider.value).toBe('950');
      expect(value('pos-x')).toBe('950 mm');
    });

    it('edits the holes of the selected part, with centres beyond 400 mm left where they are', () => {
      const stores = make();
      const id = insert(stores, 'placa', 'Placa');
      const hole = {
        id: 'ag:1',
        partPath: `${id}/pieza`,
        at: { x: 650, y: 10 },
        d: 3.2,
        kind: 'cut',
      };
      stores.documentStore.getState().apply('addHole', { hole });
      show(stores);
      const row = () => document.querySelector('[data-hole="ag:1"]') as HTMLElement;
      expect(row().querySelector('b')?.textContent).toBe('#1');
      const size = row().querySelector('select') as HTMLSelectElement;
      expect(size.selectedOptions[0]?.textContent).toBe('M3 paso · 3.2');
      const slider = screen.getAllByRole('slider', { name: 'Centro X' })[0] as HTMLInputElement;
      expect(Number(slider.max)).toBeGreaterThanOrEqual(650);
      expect(slider.value).toBe('650');
      expect(screen.getByRole('textbox', { name: 'Centro X' })).toHaveProperty('value', '650.0 mm');

      fireEvent.change(size, { target: { value: '4.3' } });
      fireEvent.click(screen.getByRole('checkbox', { name: 'Atraviesa' }));
      const holes = () =>
        stores.documentStore.getState().present.holes as { d: number; kind: string }[];
      expect(holes()[0]).toMatchObject({ d: 4.3, kind: 'mark' });
      fireEvent.click(row().querySelector('button') as HTMLButtonElement);
      expect(holes()).toEqual([]);
      expect(document.querySelector('[data-testid="perforaciones"]')).toBeNull();
    });

    it('turns a part a quarter at a time, one undo step each, and reads its angles', () => {
      const stores = make();
      insert(stores, 'placa', 'Placa');
      show(stores);
      fireEvent.click(screen.getByText('90°'));
      expect(screen.getByTestId('euler').textContent).toBe(
        'Rotación respecto al grupo · X: 0.0° · Y: 0.0° · Z: 90.0°',
      );
      fireEvent.click(screen.getByText('90°'));
      act(() => stores.documentStore.getState().undo());
      expect(screen.getByTestId('euler').textContent).toContain('Z: 90.0°');
    });

    it('shows the calibration panel, the fabrication settings and the sheet in the layout view', () => {
      const stores = make();
      insert(stores, 'placa', 'Placa');
      act(() => stores.viewStore.getState().setView('despiece'));
      show(stores);
      const titles = [...document.querySelectorAll('.inspector-section h3')].map(
        (h) => h.textContent,
      );
      expect(titles).toEqual(['Calibrar', 'Ajustes de fabricación', 'Plancha']);
      fireEvent.change(screen.getByLabelText('Formato'), { target: { value: '1200x900' } });
      expect(stores.documentStore.getState().present.material.sheet).toEqual({
        width: 1200,
        height: 900,
        margin: 10,
      });
    });
  },
);
