// Model files made up for the end-to-end tests.

type Vec = { x: number; y: number; z: number };
type Point = { x: number; y: number };

/** A placement frame: origin, the two in-plane axes and the normal. */
export const frame = (origin: Vec, u: Vec, v: Vec, n: Vec) => ({ origin, u, v, n });

/** A flat frame at (x, 0, z). */
export const flatAt = (x = 0, z = 0) =>
  frame({ x, y: 0, z }, { x: 1, y: 0, z: 0 }, { x: 0, y: 1, z: 0 }, { x: 0, y: 0, z: 1 });

export const rectPoints = (w: number, h: number, x0 = 0, y0 = 0): Point[] => [
  { x: x0, y: y0 },
  { x: x0 + w, y: y0 },
  { x: x0 + w, y: y0 + h },
  { x: x0, y: y0 + h },
];

/** A regular polygon of `sides` around (cx, cy), counter-clockwise. */
export const ringPoints = (cx: number, cy: number, r: number, sides: number): Point[] =>
  Array.from({ length: sides }, (_, i) => ({
    x: cx + r * Math.cos((2 * Math.PI * i) / sides),
    y: cy + r * Math.sin((2 * Math.PI * i) / sides),
  }));

export interface ModelSpec {
  id: string;
  name: string;
  /** Shapes under the root group, in this order; each needs an id. */
  shapes: Record<string, unknown>[];
  material?: Record<string, unknown>;
  /** Further document fields (autoSlots, autoFinger, ...). */
  extra?: Record<string, unknown>;
}

const plywood = {
  id: 'ply-3',
  name: 'Contrachapado 3 mm',
  thickness: 3,
  kerf: 0.15,
  sheet: { width: 600, height: 400, margin: 5 },
};

/** The saved file of a model whose root group holds `shapes`. */
export function modelFile({ id, name, shapes, material = plywood, extra = {} }: ModelSpec): string {
  const nodes: Record<string, unknown> = {
    raiz: {
      id: 'raiz',
      name: 'Modelo',
      kind: 'group',
      placement: flatAt(),
      visible: true,
      children: shapes.map((s) => s.id),
    },
  };
  for (const s of shapes) nodes[s.id as string] = { kind: 'shape', visible: true, ...s };
  const doc = {
    id,
    name,
    rootId: 'raiz',
    nodes,
    joints: [],
    material,
    fit: { clearance: 0.1 },
    ...extra,
  };
  return JSON.stringify({
    format: 'devav-varkel',
    version: 1,
    savedAt: '2026-12-15T00:00:00.000Z',
    doc,
  });
}

/** A model of `count` plates with many-sided holes: slow enough to evaluate in the background. */
export function heavyModel(count: number): string {
  const shapes = Array.from({ length: count }, (_, i) => ({
    id: `p${i}`,
    name: `Placa ${i}`,
    placement: flatAt(i * 200),
    source: {
      kind: 'polygon',
      outer: ringPoints(80, 40, 140, 200),
      holes: Array.from({ length: 6 }, (_, k) => ringPoints(20 + k * 25, 40, 8, 48).reverse()),
    },
  }));
  return modelFile({
    id: 'pesado',
    name: 'Modelo pesado',
    shapes,
    material: { id: 'ply-3', name: 'Contrachapado', thickness: 3, kerf: 0.15 },
  });
}

/** A standard box with its lid: six finger-jointed panels. */
export function boxModel(): string {
  const box = {
    id: 's3',
    name: 'Caja normal',
    placement: flatAt(),
    source: {
      kind: 'box',
      params: { width: 180, depth: 110, height: 70, lid: true, lidStyle: 'fixed', fingerWidth: 15 },
    },
  };
  return modelFile({ id: 'caja', name: 'Caja ñandú', shapes: [box], extra: { autoSlots: true } });
}

/**
 * Mixed plates for the nesting search: rectangles, L shapes, triangles, discs and rings of
 * assorted sizes, `count` in all; one may be made too large for its sheet.
 */
export function mixedPlatesModel(count: number, options: { oversize?: boolean } = {}): string {
  const disc = (r: number, sides = 40) => ringPoints(r, r, r, sides);
  const shapes: Record<string, unknown>[] = [];
  for (let i = 0; i < count; i++) {
    const a = 40 + ((i * 37) % 90);
    const b = 30 + ((i * 53) % 70);
    let outer: Point[];
    let holes: Point[][] = [];
    switch (i % 5) {
      case 0:
        outer = rectPoints(a, b);
        break;
      case 1:
        outer = [
          { x: 0, y: 0 },
          { x: a, y: 0 },
          { x: a, y: b / 2 },
          { x: a / 2, y: b / 2 },
          { x: a / 2, y: b },
          { x: 0, y: b },
        ];
        break;
      case 2:
        outer = [
          { x: 0, y: 0 },
          { x: a, y: 0 },
          { x: a / 3, y: b },
        ];
        break;
      case 3:
        outer = disc(b / 2);
        break;
      default:
        outer = disc(a / 2);
        holes = [ringPoints(a / 2, a / 2, a / 4, 40).reverse()];
    }
    shapes.push({
      id: `s${i + 1}`,
      name: `Pieza ${i + 1}`,
      placement: flatAt(i * 160),
      source: { kind: 'polygon', outer, holes },
    });
  }
  if (options.oversize) {
    shapes.push({
      id: 's999',
      name: 'Tablón',
      placement: flatAt(-900),
      source: { kind: 'polygon', outer: rectPoints(800, 80), holes: [] },
    });
  }
  return modelFile({
    id: 'mixto',
    name: 'Piezas mixtas',
    shapes,
    material: {
      id: 'mdf-3',
      name: 'MDF',
      thickness: 3,
      kerf: 0.15,
      sheet: { width: 600, height: 400, margin: 5 },
    },
  });
}
