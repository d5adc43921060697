// The shell's editing commands over the real core: delete, select all, isolate and repeat, and
// the step that repeat measures in the parent's space.
import { beforeAll, describe, expect, it } from 'vitest';
import type { VarkelCore } from '../core/core';
import type { DocumentJson, Frame } from '../core/types';
import { loadNodeCore, nodeCoreMissing } from '../core/testing';
import { createStores } from '../state/stores';
import { MemoryStorage } from '../testing/storage';
import { squareSource } from '../testing/sources';
import { flatFrame, plate, rect } from '../view3d/testParts';
import {
  crossingDiagnosis,
  deleteSelection,
  isolate,
  repeat,
  repeatStep,
  selectAll,
} from './editCommands';
import { sheetFileName, slug } from './fileCommands';

// A plate standing up: its own x runs along world y, its own y along world z.
const standing: Frame = {
  origin: { x: 0, y: 0, z: 0 },
  u: { x: 0, y: 1, z: 0 },
  v: { x: 0, y: 0, z: 1 },
  n: { x: 1, y: 0, z: 0 },
};

function docWith(placement: Frame): DocumentJson {
  return {
    id: 'd',
    name: 'D',
    rootId: 'r',
    nodes: {
      r: { id: 'r', name: 'Modelo', kind: 'group', placement: flatFrame(), children: ['g'] },
      g: { id: 'g', name: 'G', kind: 'group', placement, children: ['s'] },
      s: { id: 's', name: 'S', kind: 'shape', placement: flatFrame() },
    },
    material: { id: 'mdf-3', name: 'MDF', thickness: 3, kerf: 0.2 },
    fit: {},
  };
}

describe('the step of Repetir', () => {
  it('measures the width along the parent’s x, not in the part’s own plane', () => {
    // A 100 × 20 plate turned a quarter about z: along its group's x it is only 20 wide.
    const turned: Frame = {
      origin: { x: 0, y: 0, z: 0 },
      u: { x: 0, y: 1, z: 0 },
      v: { x: -1, y: 0, z: 0 },
      n: { x: 0, y: 0, z: 1 },
    };
    const part = plate('r/g/s/placa', {
      nominal: { outer: rect(0, 0, 100, 20), holes: [] },
      frame: turned,
    });
    expect(repeatStep(docWith(flatFrame()), 's', [part])).toBe(30);
    const flat = plate('r/g/s/placa', { nominal: { outer: rect(0, 0, 100, 20), holes: [] } });
    expect(repeatStep(docWith(flatFrame()), 's', [flat])).toBe(110);
    // A standing plate seen from a group turned the same way is as wide as in its own plane.
    const upright = plate('r/g/s/placa', {
      nominal: { outer: rect(0, 0, 100, 20), holes: [] },
      frame: standing,
    });
    expect(repeatStep(docWith(standing), 's', [upright])).toBe(110);
    // Nothing evaluated: the smallest step.
    expect(repeatStep(docWith(flatFrame()), 's', [])).toBe(20);
  });
});

describe('file names', () => {
  it.each([
    ['Caja ñandú', 'caja-nandu'],
    ['  ¿¡!! ', 'modelo'],
    ['MDF 3 mm · 3 mm', 'mdf-3-mm-3-mm'],
  ])('%s → %s', (text, expected) => {
    expect(slug(text)).toBe(expected);
  });

  it('names a sheet by model, material and number', () => {
    const materials = [{ id: 'mdf', name: 'MDF 3 mm', thickness: 3 }];
    expect(sheetFileName('Caja ñandú', 'mdf', materials, 1, 'svg')).toBe(
      'caja-nandu-mdf-3-mm-3-mm-plancha-2.svg',
    );
    expect(sheetFileName('***', 'otro', materials, 0, 'dxf')).toBe('modelo-otro-plancha-1.dxf');
  });
});

describe('the crossing diagnosis', () => {
  it('names the kinds of the crossings that cut between the two nodes', () => {
    const result = {
      assembly: {
        id: 'a',
        label: '',
        parts: [],
        voids: [],
        size: { x: 0, y: 0, z: 0 },
        crossings: [
          { a: 'r/a/p', b: 'r/b/p', cut: true, kind: 'lap' },
          { a: 'r/b#1/p', b: 'r/a/p', cut: true },
          { a: 'r/a/p', b: 'r/c/p', cut: true, kind: 'tab' },
          { a: 'r/a/p', b: 'r/b/p', cut: false, kind: 'tab' },
        ],
      },
      warnings: [],
      jointProblems: [],
      error: null,
    };
    expect(crossingDiagnosis(result, 'a', 'b')).toBe('Corte activo · lap + sin dueño');
    expect(crossingDiagnosis(result, 'b', 'c')).toBe('Sin unión · sin cortes');
  });
});

describe.skipIf(nodeCoreMissing !== null)(`editing commands ${nodeCoreMissing ?? ''}`, () => {
  let core: VarkelCore;
  beforeAll(async () => {
    core = await loadNodeCore();
  });

  function setup() {
    const storage = new MemoryStorage();
    const stores = createStores(core, {
      storage: () => storage,
      root: null,
      createWorker: () => null,
      autosaveDelayMs: 1e9,
    });
    const documents = () => stores.documentStore.getState();
    const add = (
      name: string,
      parentId = documents().present.rootId,
      kind: 'shape' | 'group' = 'shape',
    ) => {
      const outcome = documents().apply('addNode', {
        parentId,
        kind,
        name,
        ...(kind === 'shape' ? { source: squareSource(30) } : {}),
      });
      return 'result' in outcome && outcome.result ? outcome.result.id : '';
    };
    return { stores, documents, add, view: () => stores.viewStore.getState() };
  }

  it('deletes the selection in one step, never the root, and undo brings it all back', () => {
    const s = setup();
    const ids = [s.add('A'), s.add('B'), s.add('C')];
    s.view().select(s.documents().present.rootId);
    expect(deleteSelection(s.stores)).toBe(null);
    s.view().addToSelection(ids);
    expect(deleteSelection(s.stores)).toBe('borradas 3 piezas');
    expect(s.view().selection).toEqual([]);
    for (const id of ids) expect(s.documents().present.nodes[id]).toBeUndefined();
    s.documents().undo();
    for (const id of ids) expect(s.documents().present.nodes[id]).toBeDefined();
    s.view().select(ids[0]!);
    expect(deleteSelection(s.stores)).toBe('borrada «A»');
    s.view().setView('boceto');
    s.view().select(ids[1]!);
    expect(deleteSelection(s.stores)).toBe(null);
  });

  it('selects every visible shape, skipping hidden branches, and isolates one', () => {
    const s = setup();
    const a = s.add('A');
    const group = s.add('G', undefined, 'group');
    const inner = s.add('I', group);
    const hidden = s.add('H', group);
    s.view().setHidden([hidden]);
    selectAll(s.stores);
    expect(s.view().selection).toEqual([a, inner]);
    expect(s.view().selected).toBe(inner);
    isolate(s.stores);
    const root = s.documents().present.rootId;
    expect([...s.view().hidden].sort()).toEqual([a, hidden].sort());
    expect(s.view().hidden.has(root)).toBe(false);
  });

  it('repeats a node as a pattern of three beside it, in the node’s parent', () => {
    const s = setup();
    const group = s.add('G', undefined, 'group');
    const a = s.add('A', group);
    s.view().select(a);
    const text = repeat(s.stores, s.stores.evaluationStore.getState().result);
    expect(text).toBe(
      '«A»: 3 en total, cada 40 mm. Cambiá el original y cambian todas; las medidas están en el panel de la izquierda.',
    );
    const doc = s.documents().present;
    const pattern = doc.nodes[s.view().selected!]!;
    expect(pattern.name).toBe('A ×3');
    expect(doc.nodes[group]!.children).toContain(pattern.id);
    expect(pattern.source).toMatchObject({
      kind: 'pattern',
      params: { of: a, mode: 'linear', count: 3, step: { x: 40, y: 0, z: 0 } },
    });
    // The original and its two copies are all parts of the evaluated model.
    const parts = s.stores.session.evaluate([], false).assembly?.parts ?? [];
    expect(parts).toHaveLength(3);
  });
});
