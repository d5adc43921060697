// The row arithmetic of the "Matriz" panel and the lines of the pattern section; the angular
// lines read through the real core.
import { beforeAll, describe, expect, it } from 'vitest';
import type { VarkelCore } from '../../core/core';
import { loadNodeCore, nodeCoreMissing } from '../../core/testing';
import type { NodeJson } from '../../core/types';
import { createStores } from '../../state/stores';
import { MemoryStorage } from '../../testing/storage';
import {
  angularLines,
  copiesLine,
  flipSense,
  patternParams,
  rowLines,
  rowOf,
  setDirection,
  straighten,
  switchMoveTo,
  type PatternParams,
} from './patternLogic';

function pattern(params: Record<string, unknown>): PatternParams {
  const node = {
    id: 'p',
    name: 'P',
    kind: 'shape',
    placement: {},
    source: { kind: 'pattern', params: { of: 'a', ...params } },
  } as unknown as NodeJson;
  return patternParams(node)!;
}

/** Where the copies of a row sit along its axis, as the core lays them out. */
function positions(p: PatternParams): number[] {
  const row = rowOf(p);
  const copies = Math.max(0, Math.floor(p.count) - 1);
  const f = p.moveTo === 'last' ? 1 / Math.max(1, copies) : 1;
  return Array.from({ length: copies }, (_, i) => p.step[row.axis] * (i + 1) * f);
}

describe('the row of a linear repetition', () => {
  it('switches "Mover a" keeping every copy in place', () => {
    const second = pattern({ count: 4, step: { x: 30, y: 0, z: 0 } });
    const toLast = { ...second, ...switchMoveTo(second, 'last') };
    expect(toLast.step).toEqual({ x: 90, y: 0, z: 0 });
    expect(toLast.moveTo).toBe('last');
    expect(positions(toLast)).toEqual(positions(second));
    const back = { ...toLast, ...switchMoveTo(toLast, 'second') };
    expect(back.step).toEqual({ x: 30, y: 0, z: 0 });
    expect(positions(back)).toEqual([30, 60, 90]);
    // A row going the other way along y keeps its sense.
    const down = pattern({ count: 3, step: { x: 0, y: -40, z: 0 }, moveTo: 'last' });
    expect({ ...down, ...switchMoveTo(down, 'second') }.step).toEqual({ x: 0, y: -20, z: 0 });
  });

  it('turns, flips and straightens the step', () => {
    const p = pattern({ count: 3, step: { x: -25, y: 0, z: 0 } });
    expect(setDirection(p, 'z').step).toEqual({ x: 0, y: 0, z: -25 });
    expect(flipSense(p).step).toEqual({ x: 25, y: 0, z: 0 });
    expect(setDirection(pattern({ step: { x: 0, y: 0, z: 0 } }), 'y').step).toEqual({
      x: 0,
      y: 50,
      z: 0,
    });
    const diagonal = pattern({ step: { x: 10, y: -30, z: 5 } });
    expect(rowOf(diagonal).straight).toBe(false);
    expect(straighten(diagonal).step).toEqual({ x: 0, y: -30, z: 0 });
  });

  it('reads out spacing, length and the space between pieces', () => {
    const row = rowOf(pattern({ count: 4, step: { x: 90, y: 0, z: 0 }, moveTo: 'last' }));
    const texts = (extent: number | null) =>
      rowLines(row, extent).map((l) =>
        Object.entries(l.values).reduce((s, [k, v]) => s.replace(`{${k}}`, v), l.text),
      );
    expect(texts(null)).toEqual(['Cada 30.0 mm · la fila ocupa 90.0 mm']);
    expect(texts(20)[1]).toBe('10.0 mm entre pieza y pieza');
    expect(texts(42.5)[1]).toBe('Se enciman 12.5 mm');
  });
});

describe('the copies line', () => {
  it.each([
    [1, 'Con una sola no hay copias: subí el total.'],
    [2, '1 copia más el original. Todas se cortan de verdad: van al despiece y al recuento.'],
    [8.7, '7 copias más el original. Todas se cortan de verdad: van al despiece y al recuento.'],
  ])('total %s', (count, expected) => {
    const line = copiesLine(count);
    expect(line.text.replace('{n}', String(line.values?.n ?? ''))).toBe(expected);
  });
});

describe.skipIf(nodeCoreMissing !== null)(`angular lines ${nodeCoreMissing ?? ''}`, () => {
  let core: VarkelCore;
  beforeAll(async () => {
    core = await loadNodeCore();
  });

  function lay(params: Record<string, unknown>, arcWidth?: number) {
    const storage = new MemoryStorage();
    const stores = createStores(core, {
      storage: () => storage,
      root: null,
      createWorker: () => null,
      autosaveDelayMs: 1e9,
    });
    const documents = stores.documentStore.getState();
    const root = documents.present.rootId;
    const plate = documents.apply('addNode', {
      parentId: root,
      kind: 'shape',
      name: 'Placa',
      source: {
        kind: 'polygon',
        outer: [
          { x: 0, y: 0 },
          { x: arcWidth ?? 30, y: 0 },
          { x: arcWidth ?? 30, y: 50 },
          { x: 0, y: 50 },
        ],
        holes: [],
      },
    });
    if (!('result' in plate) || !plate.result) throw new Error('no plate');
    const id = plate.result.id;
    const made =
      arcWidth === undefined
        ? stores.documentStore.getState().apply('addNode', {
            parentId: root,
            kind: 'shape',
            name: 'Rep',
            source: { kind: 'pattern', params: { of: id, ...params } },
          })
        : stores.documentStore.getState().apply('createArcModule', { id });
    if (!('result' in made) || !made.result) throw new Error('no pattern');
    if (arcWidth !== undefined) {
      const node = stores.documentStore.getState().present.nodes[made.result.id]!;
      const source = node.source as { params: Record<string, unknown> };
      stores.documentStore.getState().apply('updateNode', {
        id: node.id,
        set: { source: { ...source, params: { ...source.params, ...params } } },
      });
    }
    return angularLines(stores.session.query('patternReadout', { id: made.result.id }));
  }

  it('steps a circular repetition by its sweep over the divisions', () => {
    expect(lay({ mode: 'circular', count: 8, angle: 2 * Math.PI })).toEqual({
      radius: null,
      step: '45.00',
    });
    // Both ends of a half turn hold an instance: seven divisions.
    expect(lay({ mode: 'circular', count: 8, angle: Math.PI, includeEnd: true }).step).toBe(
      '25.71',
    );
    expect(lay({ mode: 'linear', count: 4 })).toEqual({ radius: null, step: null });
  });

  it('gives an arc module the radius of the arc its chords make', () => {
    // Six 40 mm modules over 90° with both ends: five divisions of 18°.
    const lines = lay({ count: 6, angle: Math.PI / 2, includeEnd: true }, 40);
    expect(lines.step).toBe('18.00');
    expect(lines.radius).toBe((40 / (2 * Math.tan(Math.PI / 20))).toFixed(2));
  });
});
