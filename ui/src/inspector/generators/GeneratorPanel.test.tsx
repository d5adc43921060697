// @vitest-environment happy-dom
// Generator panels over real stores and the real core: values stored in place of the ones typed,
// a change the generator refuses left unapplied with its message, and a lid fitted to a box.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { VarkelCore } from '../../core/core';
import type { JsonObject } from '../../core/types';
import { loadNodeCore, nodeCoreMissing } from '../../core/testing';
import type { Stores } from '../../state/stores';
import { testStores } from '../../testing/stores';
import { StoresProvider } from '../../state/storesContext';
import { Inspector } from '../Inspector';

afterEach(cleanup);

describe.skipIf(nodeCoreMissing !== null)(
  `generator panels ${nodeCoreMissing ?? ''}`,
  { timeout: 60_000 },
  () => {
    let core: VarkelCore;
    beforeAll(async () => {
      core = await loadNodeCore();
    });

    const make = (): Stores => testStores(core);

    const add = (stores: Stores, name: string, source: JsonObject) => {
      const documents = stores.documentStore.getState();
      const outcome = documents.apply('addNode', {
        parentId: documents.present.rootId,
        kind: 'shape',
        name,
        source,
      });
      if ('errorClass' in outcome) throw new Error(outcome.message);
      return outcome.result.id;
    };
    const insert = (stores: Stores, entry: string, name: string) =>
      add(stores, name, stores.session.query('makeSource', { entry }));
    const select = (stores: Stores, id: string) =>
      act(() => stores.viewStore.getState().select(id));
    const show = (stores: Stores) =>
      render(
        <StoresProvider stores={stores}>
          <Inspector />
        </StoresProvider>,
      );
    const type = (id: string, text: string) => {
      const field = document.getElementById(id) as HTMLInputElement;
      fireEvent.focus(field);
      fireEvent.change(field, { target: { value: text } });
      fireEvent.keyDown(field, { key: 'Enter' });
      fireEvent.blur(field);
    };
    const paramsOf = (stores: Stores, id: string) =>
      (stores.documentStore.getState().present.nodes[id]!.source as { params: JsonObject }).params;

    it('stores no spokes for one or two, and three rim holes for one or two', () => {
      const stores = make();
      const wheel = insert(stores, 'rueda', 'Rueda');
      select(stores, wheel);
      show(stores);
      expect(screen.getByTestId('rueda-exterior').textContent).toContain('120.0 mm');
      type('par-spokes', '2');
      expect(paramsOf(stores, wheel).spokes).toBe(0);
      // Without spokes there is no spoke width to set.
      expect(document.getElementById('par-spokeWidth')).toBeNull();
      cleanup();

      const laminated = insert(stores, 'rueda-laminada', 'Laminada');
      select(stores, laminated);
      show(stores);
      type('par-rimHoles', '1');
      expect(paramsOf(stores, laminated).rimHoles).toBe(3);
    });

    it('leaves a laminated wheel change the generator refuses unapplied, with its message', () => {
      const stores = make();
      const id = insert(stores, 'rueda-laminada', 'Laminada');
      select(stores, id);
      show(stores);
      const before = stores.documentStore.getState().present;
      // 20 mm in 3 mm material leaves no web between six lugs.
      type('par-diameter', '20');
      expect(screen.getByTestId('generador-error').textContent).toBe(
        'No queda material suficiente: aumentá el diámetro o reducí tacos y perforaciones.',
      );
      expect(stores.documentStore.getState().present).toBe(before);
      // The next change that builds clears it.
      type('par-layers', '6');
      expect(screen.queryByTestId('generador-error')).toBeNull();
      expect(paramsOf(stores, id).layers).toBe(6);
      expect(paramsOf(stores, id).diameter).toBe(100);
    });

    it('fits a T lid to the box in one step and reads the pivot hole from the core', () => {
      const stores = make();
      stores.documentStore.getState().setFit({ play: 0.3 });
      const box = add(stores, 'Caja', {
        kind: 'box',
        params: { width: 200, depth: 120, height: 80, lid: true },
      });
      const lid = insert(stores, 'tapa-t', 'Tapa T');
      select(stores, lid);
      show(stores);
      // 3 mm arm in 3 mm material: hypot(3, 3) + 0.3.
      expect(screen.getByTestId('orificio-giro').textContent).toBe(
        'Orificio de giro: 4.54 mm. Un brazo más ancho requiere mayor espacio de giro.',
      );
      // The schema renders the lid's sizes once.
      expect(document.querySelectorAll('#par-width')).toHaveLength(1);
      fireEvent.click(screen.getByRole('button', { name: 'Ajustar a la caja' }));
      expect(screen.getByTestId('ajuste-nota').textContent).toBe(
        'Tapa ajustada al hueco 194 × 114 mm · a la caja se le sacó su tapa propia para dejar lugar',
      );
      expect(paramsOf(stores, lid).width).toBe(194);
      expect(paramsOf(stores, lid).depth).toBeCloseTo(113.7, 9);
      expect(paramsOf(stores, box).lid).toBe(false);
      act(() => stores.documentStore.getState().undo());
      expect(paramsOf(stores, lid).width).toBe(180);
      expect(paramsOf(stores, box).lid).toBe(true);
    });

    it('keeps a fitted width below the form minimum when the slider is touched', () => {
      const stores = make();
      stores.documentStore.getState().setMaterial({ thickness: 6 });
      add(stores, 'Caja', { kind: 'box', params: { width: 40, depth: 60, height: 50 } });
      const lid = insert(stores, 'tapa-t', 'Tapa T');
      select(stores, lid);
      show(stores);
      fireEvent.click(screen.getByRole('button', { name: 'Ajustar a la caja' }));
      expect(paramsOf(stores, lid).width).toBe(28);
      const slider = screen.getAllByRole('slider', { name: 'Ancho' })[0] as HTMLInputElement;
      expect(Number(slider.min)).toBeLessThanOrEqual(28);
      expect(slider.value).toBe('28');
    });

    it('says where to add a box when there is none', () => {
      const stores = make();
      const lid = insert(stores, 'tapa-deslizante', 'Tapa');
      select(stores, lid);
      show(stores);
      expect(screen.getByTestId('ajuste-caja').textContent).toBe(
        'Agregá una caja para poder ajustarle esta tapa.',
      );
    });
  },
);
