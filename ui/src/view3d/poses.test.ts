// Exploded, laid-flat and see-through parts: where they are drawn and how opaque.
import { Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import { flatTargets, explodeOffset, partPose } from './poses';
import { kPlainOptions, PartScene } from './scene';
import { plate, rect } from './testParts';

const standing = {
  origin: { x: 5, y: 7, z: 0 },
  u: { x: 1, y: 0, z: 0 },
  v: { x: 0, y: 0, z: 1 },
  n: { x: 0, y: -1, z: 0 },
};

describe('poses', () => {
  it('lays the second sheet sheet-height + 40 further along y, and the unplaced to the right', () => {
    const a = plate('r/a/p');
    const b = plate('r/b/p', { frame: standing });
    const c = plate('r/c/p', { nominal: { outer: rect(-10, -5, 30, 15), holes: [] } });
    const targets = flatTargets([a, b, c], {
      sheets: [
        {
          sheet: { width: 300, height: 200 },
          items: [{ part: 'r/a/p', x: 10, y: 10, rotation: 0 }],
        },
        {
          sheet: { width: 500, height: 200 },
          items: [{ part: 'r/b/p', x: 10, y: 20, rotation: 90 }],
        },
      ],
      unplaced: ['r/c/p'],
    });
    const at = (id: string, x: number, y: number) =>
      new Vector3(x, y, 0).applyMatrix4(targets.get(id)!.matrix);
    expect(at('r/a/p', 0, 0).toArray()).toEqual([10, 10, 0]);
    // Turned a quarter: the outline's corner (0, 30) becomes the lowest-left one on the sheet.
    const turned = at('r/b/p', 0, 30);
    expect([turned.x, turned.y].map((v) => Math.round(v * 1e6) / 1e6)).toEqual([10, 240 + 20]);
    expect(targets.get('r/c/p')!.unplaced).toBe(true);
    expect(at('r/c/p', -10, -5).toArray()).toEqual([560, 0, 0]);
  });

  it('lays a part turned by any quarter with its outline’s lower left at the item’s corner', () => {
    // An L whose arms tell every turn apart: (0,0)–(40,0)–(40,10)–(10,10)–(10,25)–(0,25).
    const outer = [
      { x: 0, y: 0 },
      { x: 40, y: 0 },
      { x: 40, y: 10 },
      { x: 10, y: 10 },
      { x: 10, y: 25 },
      { x: 0, y: 25 },
    ];
    const part = plate('r/l/p', { nominal: { outer, holes: [] } });
    // Where the long arm's tip (40, 0) lands relative to the corner, turned counter-clockwise.
    const cases: Array<[number, [number, number]]> = [
      [0, [40, 0]],
      [90, [25, 40]],
      [180, [0, 25]],
      [270, [0, 0]],
      [Math.PI, [0, 25]],
    ];
    for (const [rotation, tip] of cases) {
      const targets = flatTargets([part], {
        sheets: [
          { sheet: { width: 300, height: 200 }, items: [{ part: 'r/l/p', x: 7, y: 9, rotation }] },
        ],
        unplaced: [],
      });
      const placed = outer.map((p) =>
        new Vector3(p.x, p.y, 0).applyMatrix4(targets.get('r/l/p')!.matrix),
      );
      const round = (v: number) => Math.round(v * 1e6) / 1e6 + 0;
      expect(Math.min(...placed.map((p) => round(p.x))), `x at ${rotation}`).toBe(7);
      expect(Math.min(...placed.map((p) => round(p.y))), `y at ${rotation}`).toBe(9);
      const end = placed[1]!;
      expect([round(end.x - 7), round(end.y - 9)], `tip at ${rotation}`).toEqual(tip);
    }
  });

  it('explodes along the part’s normal, not while laid flat, and blends to the sheet', () => {
    expect(explodeOffset({ x: 100, y: 50, z: 20 }, 0.5, 0)).toBe(30);
    expect(explodeOffset({ x: 100, y: 50, z: 20 }, 0.5, 1)).toBe(0);
    const b = plate('r/b/p', { frame: standing });
    const origin = new Vector3().applyMatrix4(partPose(b, 30, 0, undefined));
    expect(origin.toArray()).toEqual([5, -23, 0]);
    const targets = flatTargets([b], {
      sheets: [
        { sheet: { width: 300, height: 200 }, items: [{ part: 'r/b/p', x: 0, y: 0, rotation: 0 }] },
      ],
      unplaced: [],
    });
    const flat = new Vector3(0, 30, 0).applyMatrix4(partPose(b, 0, 1, targets.get('r/b/p')));
    expect(flat.toArray().map((v) => Math.round(v * 1e6) / 1e6)).toEqual([0, 30, 0]);
  });
});

describe('see-through', () => {
  it('multiplies the default or own opacity and keeps a floor of 0.05', () => {
    const scene = new PartScene();
    const clear = plate('r/a/p', { materialId: 'acr-3' });
    const own = plate('r/b/p');
    scene.update([clear, own], [], [], { ...kPlainOptions, seeThrough: 0.15, looks: { b: 0.05 } });
    const opacity = (id: string) => scene.display('part', id)!.mesh.material.opacity;
    expect(opacity('r/a/p')).toBeCloseTo(0.063, 6);
    expect(opacity('r/b/p')).toBe(0.05);
    expect(scene.display('part', 'r/b/p')!.mesh.material.depthWrite).toBe(false);
    scene.update([clear, own], [], [], kPlainOptions);
    expect(opacity('r/b/p')).toBe(1);
    expect(scene.display('part', 'r/b/p')!.mesh.material.depthWrite).toBe(true);
  });

  it('paints an outer group’s tint over an inner one, and unplaced parts red while flat', () => {
    const scene = new PartScene();
    const part = plate('r/g/s/p');
    scene.update([part], [], [], { ...kPlainOptions, tints: { g: '#112233', s: '#445566' } });
    expect(scene.display('part', 'r/g/s/p')!.mesh.material.color.getHexString()).toBe('112233');
    scene.update([part], [], [], {
      ...kPlainOptions,
      plancha: 1,
      nesting: { sheets: [], unplaced: ['r/g/s/p'] },
    });
    expect(scene.display('part', 'r/g/s/p')!.mesh.material.color.getHexString()).toBe('dc2626');
  });
});
