// The small model the worker evaluates while the page boots: a filleted plate with round holes and
// a sketch with a cut, which runs the same code as most real models.
import type { DocumentJson } from '../core/types';

const frame = (x: number) => ({
  origin: { x, y: 0, z: 0 },
  u: { x: 1, y: 0, z: 0 },
  v: { x: 0, y: 1, z: 0 },
  n: { x: 0, y: 0, z: 1 },
});

const circle = (cx: number, cy: number, r: number) =>
  Array.from({ length: 24 }, (_, i) => ({
    x: cx + r * Math.cos((-2 * Math.PI * i) / 24),
    y: cy + r * Math.sin((-2 * Math.PI * i) / 24),
  }));

const corner = (x: number, y: number) => ({ at: { x, y }, kind: 'corner' });
const smooth = (x: number, y: number) => ({ at: { x, y }, kind: 'smooth' });

export const kWarmUpModel: DocumentJson = {
  id: 'calentamiento',
  name: 'Calentamiento',
  rootId: 'raiz',
  nodes: {
    raiz: {
      id: 'raiz',
      name: 'Calentamiento',
      kind: 'group',
      placement: frame(0),
      visible: true,
      children: ['placa', 'boceto'],
    },
    placa: {
      id: 'placa',
      name: 'Placa',
      kind: 'shape',
      placement: frame(0),
      visible: true,
      source: {
        kind: 'polygon',
        outer: [
          { x: 0, y: 0 },
          { x: 120, y: 0 },
          { x: 120, y: 80 },
          { x: 0, y: 80 },
        ],
        holes: [circle(30, 40, 5), circle(90, 40, 5)],
        corner: { kind: 'fillet', size: 3 },
      },
    },
    boceto: {
      id: 'boceto',
      name: 'Boceto',
      kind: 'shape',
      placement: frame(150),
      visible: true,
      source: {
        kind: 'sketch',
        sketch: {
          nodes: [corner(0, 0), corner(60, 0), corner(60, 60), corner(0, 60)],
          closed: true,
        },
        ops: [
          {
            op: 'cut',
            sketch: { nodes: [smooth(20, 20), smooth(40, 20), smooth(30, 40)], closed: true },
          },
        ],
      },
    },
  },
  joints: [],
  material: { id: 'ply-3', name: 'Contrachapado 3 mm', thickness: 3, kerf: 0.15 },
  fit: { clearance: 0.1 },
};
