import { describe, expect, it } from 'vitest';
import type { DocumentJson, FlatPartJson, SheetJson, Vec2 } from '../core/types';
import { locate } from './locate';
import { itemLabels, layoutSummary, placedPoint } from './sheetModel';

const square = (s: number): Vec2[] => [
  { x: 0, y: 0 },
  { x: s, y: 0 },
  { x: s, y: s },
  { x: 0, y: s },
];
const frame = {
  origin: { x: 0, y: 0, z: 0 },
  u: { x: 1, y: 0, z: 0 },
  v: { x: 0, y: 1, z: 0 },
  n: { x: 0, y: 0, z: 1 },
};
const part = (id: string, label: string, size: number, extra: object = {}): FlatPartJson => ({
  id,
  label,
  materialId: 'm',
  thickness: 3,
  nominal: { outer: square(size), holes: [] },
  nominalHash: `h${size}`,
  frame,
  ...extra,
});
const item = (id: string) => ({
  part: id,
  cut: [{ outer: square(10), holes: [] }],
  openCuts: [],
  engrave: [],
  x: 0,
  y: 0,
  rotation: 0,
  shift: { x: 0, y: 0 },
});
const sheetOf = (ids: string[], index = 0): SheetJson => ({
  index,
  sheet: { width: 600, height: 400, margin: 5 },
  materialId: 'm',
  items: ids.map(item),
});

describe('labels on the sheet', () => {
  it('numbers identical outlines together, the largest first, when the parts carry no number', () => {
    const parts = new Map(
      [part('a/s/1', 'CHICA', 10), part('a/s/2', 'GRANDE', 50), part('a/s/3', 'CHICA', 10)].map(
        (p) => [p.id, p],
      ),
    );
    expect(itemLabels(sheetOf(['a/s/1', 'a/s/2', 'a/s/3']), parts).map((l) => l.text)).toEqual([
      '2 · CHICA ×2',
      '1 · GRANDE',
      '2 · CHICA ×2',
    ]);
  });

  it('uses the number the evaluation gave', () => {
    const parts = new Map([['x/s/p', part('x/s/p', 'TAPA', 10, { number: { n: 7, count: 1 } })]]);
    expect(itemLabels(sheetOf(['x/s/p']), parts)[0]).toEqual({ text: '7 · TAPA', number: 7 });
  });
});

it('turns placed points by quarters, then shifts them', () => {
  const p = { x: 2, y: 1 };
  expect([0, 90, 180, 270].map((r) => placedPoint(r, { x: 10, y: 20 }, p))).toEqual([
    { x: 12, y: 21 },
    { x: 9, y: 22 },
    { x: 8, y: 19 },
    { x: 11, y: 18 },
  ]);
});

it('summarises a layout with one decimal and the parts left over', () => {
  expect(layoutSummary({ sheets: [sheetOf([]), sheetOf([])], unplaced: [], usage: 0.4567 })).toBe(
    '2 planchas · 45.7% aprovechado · 54.3% sobrante',
  );
  expect(layoutSummary({ sheets: [], unplaced: ['p'], usage: 0 })).toBe(
    '0 planchas · 0.0% aprovechado · 100.0% sobrante · 1 sin ubicar',
  );
});

describe('locating a review item', () => {
  const node = (id: string, children?: string[]) => ({
    id,
    name: id,
    kind: children ? ('group' as const) : ('shape' as const),
    placement: frame,
    children,
  });
  const doc = {
    id: 'doc1',
    name: 'Caja',
    rootId: 'raiz',
    nodes: {
      raiz: node('raiz', ['g1']),
      g1: node('g1', ['s1', 's2']),
      s1: node('s1'),
      s2: node('s2'),
    },
    material: { id: 'm', name: 'MDF', thickness: 3, kerf: 0.2 },
    fit: {},
  } as DocumentJson;
  const layout = {
    sheets: [sheetOf(['raiz/g1/s1/frente']), sheetOf([]), sheetOf(['raiz/g1/s2/fondo'], 2)],
    unplaced: [],
    usage: 0.5,
  };

  it('finds the sheet holding the part and the groups above its node', () => {
    const found = locate(
      { level: 'grave', title: 'x', partIds: ['raiz/g1/s2/fondo'] },
      doc,
      layout,
    );
    expect(found).toEqual({ nodes: ['s2'], groups: ['g1', 'raiz'], sheet: 2 });
  });

  it('leaves the sheet alone for parts not placed, and drops nodes that no longer exist', () => {
    const found = locate(
      { level: 'revisar', title: 'x', nodeIds: ['s9', 's1'], partIds: ['raiz/g1/s1/otra'] },
      doc,
      { ...layout, sheets: [] },
    );
    expect(found).toEqual({ nodes: ['s1'], groups: ['g1', 'raiz'], sheet: null });
  });
});
