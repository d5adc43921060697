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
