// Model files made up for the end-to-end tests.

/** A model of `count` plates with many-sided holes: slow enough to evaluate in the background. */
export function heavyModel(count: number): string {
  const frame = (x: number) => ({
    origin: { x, y: 0, z: 0 },
    u: { x: 1, y: 0, z: 0 },
    v: { x: 0, y: 1, z: 0 },
    n: { x: 0, y: 0, z: 1 },
  });
  const ring = (cx: number, cy: number, r: number, sides: number) =>
    Array.from({ length: sides }, (_, i) => ({
      x: cx + r * Math.cos((2 * Math.PI * i) / sides),
      y: cy + r * Math.sin((2 * Math.PI * i) / sides),
    }));
  const nodes: Record<string, unknown> = {};
  const children: string[] = [];
  for (let i = 0; i < count; i++) {
    const id = `p${i}`;
    children.push(id);
    const holes = [];
    for (let k = 0; k < 6; k++) holes.push(ring(20 + k * 25, 40, 8, 48).reverse());
    nodes[id] = {
      id,
      name: `Placa ${i}`,
      kind: 'shape',
      placement: frame(i * 200),
      visible: true,
      source: { kind: 'polygon', outer: ring(80, 40, 140, 200), holes },
    };
  }
  nodes.raiz = {
    id: 'raiz',
    name: 'Modelo',
    kind: 'group',
    placement: frame(0),
    visible: true,
    children,
  };
  const doc = {
    id: 'pesado',
    name: 'Modelo pesado',
    rootId: 'raiz',
    nodes,
    joints: [],
    material: { id: 'ply-3', name: 'Contrachapado', thickness: 3, kerf: 0.15 },
    fit: { clearance: 0.1 },
  };
  return JSON.stringify({
    format: 'devav-varkel',
    version: 1,
    savedAt: '2026-12-15T00:00:00.000Z',
    doc,
  });
}

/** A standard box with its lid: six finger-jointed panels. */
export function boxModel(): string {
  const frame = {
    origin: { x: 0, y: 0, z: 0 },
    u: { x: 1, y: 0, z: 0 },
    v: { x: 0, y: 1, z: 0 },
    n: { x: 0, y: 0, z: 1 },
  };
  const doc = {
    id: 'caja',
    name: 'Caja ñandú',
    rootId: 'g1',
    nodes: {
      g1: {
        id: 'g1',
        name: 'Modelo',
        kind: 'group',
        placement: frame,
        visible: true,
        children: ['s3'],
      },
      s3: {
        id: 's3',
        name: 'Caja normal',
        kind: 'shape',
        placement: frame,
        visible: true,
        source: {
          kind: 'box',
          params: {
            width: 180,
            depth: 110,
            height: 70,
            lid: true,
            lidStyle: 'fixed',
            fingerWidth: 15,
          },
        },
      },
    },
    joints: [],
    material: {
      id: 'ply-3',
      name: 'Contrachapado 3 mm',
      thickness: 3,
      kerf: 0.15,
      sheet: { width: 600, height: 400, margin: 5 },
    },
    fit: { clearance: 0.1 },
    autoSlots: true,
  };
  return JSON.stringify({
    format: 'devav-varkel',
    version: 1,
    savedAt: '2026-12-15T00:00:00.000Z',
    doc,
  });
}

/**
 * Mixed plates for the nesting search: rectangles, L shapes, triangles, discs and rings of
 * assorted sizes, `count` in all; one may be made too large for its sheet.
 */
export function mixedPlatesModel(count: number, options: { oversize?: boolean } = {}): string {
  const frame = (x: number) => ({
    origin: { x, y: 0, z: 0 },
    u: { x: 1, y: 0, z: 0 },
    v: { x: 0, y: 1, z: 0 },
    n: { x: 0, y: 0, z: 1 },
  });
  const disc = (r: number, sides = 40) =>
    Array.from({ length: sides }, (_, i) => ({
      x: r + r * Math.cos((2 * Math.PI * i) / sides),
      y: r + r * Math.sin((2 * Math.PI * i) / sides),
    }));
  const rect = (w: number, h: number) => [
    { x: 0, y: 0 },
    { x: w, y: 0 },
    { x: w, y: h },
    { x: 0, y: h },
  ];
  const nodes: Record<string, unknown> = {};
  const children: string[] = [];
  for (let i = 0; i < count; i++) {
    const a = 40 + ((i * 37) % 90);
    const b = 30 + ((i * 53) % 70);
    let outer: { x: number; y: number }[];
    let holes: { x: number; y: number }[][] = [];
    switch (i % 5) {
      case 0:
        outer = rect(a, b);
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
        holes = [
          disc(a / 4)
            .map((p) => ({ x: p.x + a / 4, y: p.y + a / 4 }))
            .reverse(),
        ];
    }
    const id = `s${i + 1}`;
    children.push(id);
    nodes[id] = {
      id,
      name: `Pieza ${i + 1}`,
      kind: 'shape',
      placement: frame(i * 160),
      visible: true,
      source: { kind: 'polygon', outer, holes },
    };
  }
  if (options.oversize) {
    children.push('s999');
    nodes.s999 = {
      id: 's999',
      name: 'Tablón',
      kind: 'shape',
      placement: frame(-900),
      visible: true,
      source: { kind: 'polygon', outer: rect(800, 80), holes: [] },
    };
  }
  nodes.raiz = {
    id: 'raiz',
    name: 'Modelo',
    kind: 'group',
    placement: frame(0),
    visible: true,
    children,
  };
  const doc = {
    id: 'mixto',
    name: 'Piezas mixtas',
    rootId: 'raiz',
    nodes,
    joints: [],
    material: {
      id: 'mdf-3',
      name: 'MDF',
      thickness: 3,
      kerf: 0.15,
      sheet: { width: 600, height: 400, margin: 5 },
    },
    fit: { clearance: 0.1 },
  };
  return JSON.stringify({
    format: 'devav-varkel',
    version: 1,
    savedAt: '2026-12-15T00:00:00.000Z',
    doc,
  });
}
