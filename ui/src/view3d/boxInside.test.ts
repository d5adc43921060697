// The inside of a selected box: walls, base and lid taken off its outside sizes.
import { Box3, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import type { DocumentJson } from '../core/types';
import { innerBox } from './boxInside';
import { innerArrows } from './measures';

const frame = {
  origin: { x: 0, y: 0, z: 0 },
  u: { x: 1, y: 0, z: 0 },
  v: { x: 0, y: 1, z: 0 },
  n: { x: 0, y: 0, z: 1 },
};

function boxDoc(params: Record<string, unknown>, materialId?: string): DocumentJson {
  return {
    id: 'd',
    name: 'd',
    rootId: 'g',
    nodes: {
      g: { id: 'g', name: 'Modelo', kind: 'group', placement: frame, children: ['b', 's'] },
      b: {
        id: 'b',
        name: 'Caja',
        kind: 'shape',
        placement: frame,
        source: { kind: 'box', params },
        ...(materialId ? { materialId } : {}),
      },
      s: { id: 's', name: 'Placa', kind: 'shape', placement: frame, source: { kind: 'rect' } },
    },
    material: { id: 'ply-3', name: 'Contrachapado 3 mm', thickness: 3, kerf: 0.15 },
    materials: { 'mdf-6': { id: 'mdf-6', name: 'MDF 6 mm', thickness: 6, kerf: 0.2 } },
    fit: { clearance: 0.1 },
  };
}

describe('inner box sizes', () => {
  it.each([
    [
      'lidded, default material',
      { width: 180, depth: 110, height: 70 },
      undefined,
      [174, 104, 67, 3],
    ],
    ['open', { width: 180, depth: 110, height: 70, lid: false }, undefined, [174, 104, 70, 3]],
    [
      'own 6 mm material',
      { width: 100, depth: 80, height: 50, lid: true },
      'mdf-6',
      [88, 68, 44, 6],
    ],
    [
      'material missing from the model',
      { width: 100, depth: 80, height: 50 },
      'acr-9',
      [94, 74, 47, 3],
    ],
  ])('%s', (_, params, material, [width, depth, top, floor]) => {
    expect(innerBox(boxDoc(params, material), ['b'])).toEqual({ width, depth, top, floor });
  });

  it('is shown only for one selected box', () => {
    const doc = boxDoc({ width: 180, depth: 110, height: 70 });
    expect(innerBox(doc, ['s'])).toBeNull();
    expect(innerBox(doc, ['b', 's'])).toBeNull();
    expect(innerBox(doc, [])).toBeNull();
    expect(innerBox(undefined, ['b'])).toBeNull();
  });

  it('draws the inside at mid-depth, mid-width, and from the floor to under the lid', () => {
    const box = new Box3(new Vector3(10, 20, 5), new Vector3(190, 130, 75));
    const arrows = innerArrows(box, { width: 174, depth: 104, top: 67, floor: 3 });
    const plain = arrows.map((a) => [a.from.toArray(), a.to.toArray(), a.size, a.label]);
    expect(plain).toEqual([
      [[13, 75, 72], [187, 75, 72], 174, 0.28],
      [[100, 23, 72], [100, 127, 72], 104, 0.28],
      [[100, 75, 8], [100, 75, 72], 64, 0.5],
    ]);
  });
});
