// Bent parts through the real core: the faces follow the surface instead of cutting across it.
import { beforeAll, describe, expect, it } from 'vitest';
import type { VarkelCore } from '../core/core';
import { loadNodeCore, nodeCoreMissing } from '../core/testing';
import type { FlatPartJson, JsonObject, Vec2, Vec3 } from '../core/types';
import { bentGeometry, kBendStepMm, sliceTriangles, type BendMapper } from './bent';

const area = (t: Vec2[]) =>
  Math.abs((t[1]!.x - t[0]!.x) * (t[2]!.y - t[0]!.y) - (t[1]!.y - t[0]!.y) * (t[2]!.x - t[0]!.x)) /
  2;

describe('slicing triangles into strips', () => {
  it('keeps the area and leaves no piece wider than a strip', () => {
    const triangles: Vec2[][] = [
      [
        { x: 0, y: 0 },
        { x: 100, y: 0 },
        { x: 0, y: 40 },
      ],
      [
        { x: 3.5, y: 1 },
        { x: 3.9, y: 2 },
        { x: 3.6, y: 3 },
      ],
    ];
    const pieces = sliceTriangles(triangles, kBendStepMm);
    const total = (list: Vec2[][]) => list.reduce((sum, t) => sum + area(t), 0);
    expect(total(pieces)).toBeCloseTo(total(triangles), 9);
    for (const piece of pieces) {
      const xs = piece.map((p) => p.x);
      expect(Math.max(...xs) - Math.min(...xs)).toBeLessThanOrEqual(kBendStepMm + 1e-9);
    }
    // A triangle inside one strip is kept whole.
    expect(pieces).toContain(triangles[1]);
  });
});

describe.skipIf(nodeCoreMissing)('a part bent on a cylinder', () => {
  let core: VarkelCore;
  beforeAll(async () => {
    core = await loadNodeCore();
  });

  it('lies between the two faces of the bend, with its creases and cuts', () => {
    const radius = 30;
    const thickness = 3;
    const bend: JsonObject = {
      surface: { kind: 'cylinder', radius, angle: 3 },
      width: 40,
      thickness,
      k: 0.5,
    };
    const part = {
      id: 'g/pared',
      label: 'Pared',
      materialId: 'ply-3',
      thickness,
      nominal: {
        outer: [
          { x: 0, y: 0 },
          { x: 100, y: 0 },
          { x: 100, y: 40 },
          { x: 0, y: 40 },
        ],
        holes: [],
      },
      openCuts: [
        [
          { x: 10, y: 5 },
          { x: 90, y: 5 },
        ],
      ],
      frame: {
        origin: { x: 0, y: 0, z: 0 },
        u: { x: 1, y: 0, z: 0 },
        v: { x: 0, y: 1, z: 0 },
        n: { x: 0, y: 0, z: 1 },
      },
      bend,
    } as FlatPartJson;
    // As the workspace does: a bend the core refuses is no bend at all.
    const carry: BendMapper = (b, points) => {
      try {
        return core.kernelOp<Vec3[]>('bentPoints', { bend: b, points });
      } catch {
        return null;
      }
    };
    const built = bentGeometry(part, bend, carry, true);
    expect(built).not.toBeNull();
    const position = built!.solid.getAttribute('position');
    // Every triangle's middle stays within the bent sheet (a chord 2 mm long sags 0.02 mm).
    const fromAxis = (x: number, z: number) => Math.hypot(x, z + radius);
    for (let i = 0; i < position.count; i += 3) {
      let x = 0;
      let z = 0;
      for (let k = 0; k < 3; k++) {
        x += position.getX(i + k) / 3;
        z += position.getZ(i + k) / 3;
      }
      const r = fromAxis(x, z);
      expect(r).toBeGreaterThan(radius - 0.05);
      expect(r).toBeLessThan(radius + thickness + 0.05);
    }
    // Its unbent twin, for laying it flat: the same vertices back in the sheet's plane.
    const flat = built!.solid.morphAttributes.position![0]!;
    expect(flat.count).toBe(position.count);
    for (let i = 0; i < flat.count; i++) {
      expect(flat.getZ(i)).toBeGreaterThanOrEqual(0);
      expect(flat.getZ(i)).toBeLessThanOrEqual(thickness);
    }
    const edges = built!.edges.getAttribute('position');
    expect(edges.count).toBeGreaterThan(0);
    // The open cut rides just above the outer face.
    let onCut = 0;
    for (let i = 0; i < edges.count; i++) {
      if (Math.abs(fromAxis(edges.getX(i), edges.getZ(i)) - (radius + thickness + 0.05)) < 1e-3)
        onCut++;
    }
    expect(onCut).toBeGreaterThan(2 * 30);
    // A bend the core refuses draws nothing bent: the caller falls back to the flat part.
    const junk = { ...bend, surface: { kind: 'esfera' } };
    expect(bentGeometry(part, junk, carry, true)).toBeNull();
  });
});
