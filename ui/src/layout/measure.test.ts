import { describe, expect, it } from 'vitest';
import type { FlatPartJson, SheetJson, Vec2 } from '../core/types';
import { hover, inTheWood, sheetStrokes, snapPoint, type Measure } from './measure';
import { initialViewBox, kMaxPxPerMm, zoomAbout } from './SheetView';

const kerf = 0.2;
const rect = (x0: number, y0: number, w: number, h: number): Vec2[] => [
  { x: x0, y: y0 },
  { x: x0 + w, y: y0 },
  { x: x0 + w, y: y0 + h },
  { x: x0, y: y0 + h },
];
const circle = (cx: number, cy: number, r: number, n: number): Vec2[] =>
  Array.from({ length: n }, (_, i) => ({
    x: cx + r * Math.cos((2 * Math.PI * i) / n),
    y: cy + r * Math.sin((2 * Math.PI * i) / n),
  }));

function part(id: string, outer: Vec2[], holes: Vec2[][] = []): FlatPartJson {
  return {
    id,
    label: 'PLACA',
    materialId: 'm',
    thickness: 3,
    nominal: { outer, holes },
    frame: {
      origin: { x: 0, y: 0, z: 0 },
      u: { x: 1, y: 0, z: 0 },
      v: { x: 0, y: 1, z: 0 },
      n: { x: 0, y: 0, z: 1 },
    },
  };
}

// A 100 × 50 plate with a Ø 20 hole, cut with a 0.2 mm kerf: outline grown and hole shrunk by
// half the kerf, placed at (10, 10); and a 60 mm straight open cut.
const h = kerf / 2;
const plate = part('raiz/s1/placa', rect(0, 0, 100, 50), [circle(70, 25, 10, 96)]);
function sheetWith(rotation: number, shift: Vec2, cutOuter: Vec2[], cutHole: Vec2[]): SheetJson {
  return {
    index: 0,
    sheet: { width: 600, height: 400, margin: 5 },
    materialId: 'm',
    items: [
      {
        part: plate.id,
        cut: [{ outer: cutOuter, holes: [cutHole] }],
        openCuts: [
          [
            { x: 200, y: 100 },
            { x: 260, y: 100 },
          ],
        ],
        engrave: [],
        x: 0,
        y: 0,
        rotation,
        shift,
      },
    ],
  };
}
const sheet = sheetWith(
  0,
  { x: 10, y: 10 },
  rect(10 - h, 10 - h, 100 + kerf, 50 + kerf),
  circle(80, 35, 10 - h, 96),
);
const parts = new Map([[plate.id, plate]]);
const strokes = sheetStrokes(sheet);

function measureAt(p: Vec2, on: SheetJson = sheet): { shown: Measure; wood: Measure | null } {
  const found = hover(sheetStrokes(on), p, 1);
  if (!found) throw new Error('nothing under the pointer');
  return { shown: found.measure, wood: inTheWood(found, on, parts, kerf) };
}

describe('measuring on the sheet', () => {
  it('reads straight edges, in the file and in the wood one kerf shorter', () => {
    for (const [p, length, angle] of [
      [{ x: 60, y: 10 - h }, 100.2, 0],
      [{ x: 110 + h, y: 30 }, 50.2, 90],
    ] as const) {
      const { shown, wood } = measureAt(p);
      expect(shown).toMatchObject({ kind: 'recta', angle });
      expect(shown.kind === 'recta' && shown.length).toBeCloseTo(length, 9);
      expect(wood?.kind).toBe('recta');
      expect(wood?.kind === 'recta' && wood.length).toBeCloseTo(length - kerf, 9);
    }
  });

  it('reads any segment of a polygonised hole as a circle with its diameter', () => {
    for (const k of [0, 17, 50]) {
      const a = (2 * Math.PI * (k + 0.5)) / 96;
      const { shown, wood } = measureAt({
        x: 80 + (10 - h) * Math.cos(a),
        y: 35 + (10 - h) * Math.sin(a),
      });
      expect(shown.kind).toBe('circulo');
      expect(shown.kind === 'circulo' && shown.diameter).toBeCloseTo(20 - kerf, 6);
      expect(wood?.kind === 'circulo' && wood.diameter).toBeCloseTo(20, 6);
    }
  });

  it('gives a straight open cut one kerf more in the wood', () => {
    const { shown, wood } = measureAt({ x: 230, y: 100.5 });
    expect(shown.kind === 'recta' && shown.length).toBeCloseTo(60, 9);
    expect(wood?.kind === 'recta' && wood.length).toBeCloseTo(60.2, 9);
  });

  it('finds the nominal outline under every turn of the placement', () => {
    // Turned a quarter: (x, y) → (−y, x), then shifted so the part lands at (10, 10).
    const turned = sheetWith(
      90,
      { x: 60, y: 10 },
      rect(10 - h, 10 - h, 50 + kerf, 100 + kerf),
      circle(35, 80, 10 - h, 96),
    );
    const { wood } = measureAt({ x: 35, y: 10 - h }, turned);
    expect(wood?.kind === 'recta' && wood.length).toBeCloseTo(50, 9);
    const half = sheetWith(
      180,
      { x: 110, y: 60 },
      rect(10 - h, 10 - h, 100 + kerf, 50 + kerf),
      circle(40, 35, 10 - h, 96),
    );
    expect(measureAt({ x: 60, y: 60 + h }, half).wood).toMatchObject({ kind: 'recta', angle: 0 });
  });

  it('snaps to the nearest vertex within the radius', () => {
    expect(snapPoint(strokes, { x: 10.5, y: 10.5 }, 2)).toEqual({ x: 10 - h, y: 10 - h });
    expect(snapPoint(strokes, { x: 300, y: 300 }, 2)).toBeNull();
    expect(hover(strokes, { x: 300, y: 300 }, 2)).toBeNull();
  });
});

describe('zoom', () => {
  it('stops at 60 px per millimetre and at the whole sheet', () => {
    const full = initialViewBox({ width: 600, height: 400 });
    const limits = { minW: 600 / kMaxPxPerMm, maxW: full.w };
    let box = full;
    for (let i = 0; i < 100; i++) box = zoomAbout(box, 0.5, { x: 100, y: 100 }, limits);
    expect(box.w).toBeCloseTo(10, 9);
    box = zoomAbout(box, 1e6, { x: 100, y: 100 }, limits);
    expect(box.w).toBeCloseTo(full.w, 9);
  });

  it('keeps the point under the pointer where it was', () => {
    const box = { x: 0, y: 0, w: 200, h: 100 };
    const about = { x: 50, y: 25 };
    const zoomed = zoomAbout(box, 0.5, about, { minW: 1, maxW: 1000 });
    expect((about.x - zoomed.x) / zoomed.w).toBeCloseTo((about.x - box.x) / box.w, 12);
    expect((about.y - zoomed.y) / zoomed.h).toBeCloseTo((about.y - box.y) / box.h, 12);
  });
});
