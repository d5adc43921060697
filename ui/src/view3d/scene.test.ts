// The part scene: records kept while the outline record stays, rebuilt or disposed otherwise.
import { Color, type Mesh } from 'three';
import { describe, expect, it } from 'vitest';
import type { FlatPartJson } from '../core/types';
import { PartScene } from './scene';
import { flatFrame, plate, rect } from './testParts';

/** Counts the dispose calls of a mesh's and its edges' geometries and materials. */
function watchDisposal(scene: PartScene, id: string, kind: 'part' | 'void' = 'part') {
  const display = scene.display(kind, id)!;
  const counter = { count: 0 };
  for (const resource of [
    display.mesh.geometry,
    display.mesh.material,
    display.edges.geometry,
    display.edges.material,
  ]) {
    resource.addEventListener('dispose', () => counter.count++);
  }
  return counter;
}

const hex = (color: Color) => `#${color.getHexString().toUpperCase()}`;
const meshOf = (scene: PartScene, id: string) => scene.display('part', id)!.mesh;

describe('part scene', () => {
  it('moves and repaints a part that keeps its outline record, without rebuilding it', () => {
    const scene = new PartScene();
    const a = plate('n-a/a');
    scene.update([a], [], []);
    const mesh = meshOf(scene, 'n-a/a');
    const disposal = watchDisposal(scene, 'n-a/a');
    expect(hex(mesh.material.color)).toBe('#C9B79A');

    scene.update([{ ...a, frame: flatFrame(100, 0, 0) }], [], ['n-a']);
    expect(meshOf(scene, 'n-a/a')).toBe(mesh);
    expect(disposal.count).toBe(0);
    expect(hex(mesh.material.color)).toBe('#D8442A');
    const bounds = scene.bounds();
    expect([bounds.min.x, bounds.max.x]).toEqual([100, 140]);
  });

  it.each<[string, Partial<FlatPartJson>]>([
    ['an equal but new outline record', { nominal: { outer: rect(0, 0, 40, 30), holes: [] } }],
    ['another material', { materialId: 'acr-3' }],
    [
      'new open cuts',
      {
        openCuts: [
          [
            { x: 1, y: 1 },
            { x: 5, y: 5 },
          ],
        ],
      },
    ],
    ['another thickness', { thickness: 6 }],
  ])('rebuilds a part given %s and disposes the old objects', (_, change) => {
    const scene = new PartScene();
    const a = plate('a');
    scene.update([a], [], []);
    const before = meshOf(scene, 'a');
    const disposal = watchDisposal(scene, 'a');
    scene.update([{ ...a, ...change }], [], []);
    expect(meshOf(scene, 'a')).not.toBe(before);
    expect(disposal.count).toBe(4);
    expect(scene.root.getObjectById(before.id)).toBeUndefined();
    expect(scene.root.getObjectById(meshOf(scene, 'a').id)).toBe(meshOf(scene, 'a'));
  });

  it('disposes parts that are gone, and everything on dispose', () => {
    const scene = new PartScene();
    const kept = plate('b');
    scene.update([plate('a'), kept], [plate('h')], []);
    const a = watchDisposal(scene, 'a');
    const b = watchDisposal(scene, 'b');
    const h = watchDisposal(scene, 'h', 'void');
    scene.update([kept], [], []);
    expect([a.count, b.count, h.count]).toEqual([4, 0, 4]);
    expect(scene.partCount).toBe(1);
    expect(scene.root.children).toHaveLength(1);
    scene.dispose();
    expect(b.count).toBe(4);
    expect(scene.root.children).toHaveLength(0);
  });

  it('tags meshes with the part, its node and its material', () => {
    const scene = new PartScene();
    scene.update([plate('caja#2/tapa/pieza#2'), plate('b')], [], []);
    expect(meshOf(scene, 'caja#2/tapa/pieza#2').userData).toEqual({
      partId: 'caja#2/tapa/pieza#2',
      nodeId: 'tapa',
      materialId: 'mdf-3',
    });
    expect(meshOf(scene, 'b').userData).toEqual({
      partId: 'b',
      nodeId: undefined,
      materialId: 'mdf-3',
    });
  });

  it('shows a part selected with its own node or a group holding it', () => {
    const scene = new PartScene();
    const parts = [
      plate('caja/tapa/pieza'),
      plate('caja/fondo/pieza'),
      plate('pata/pieza:fragment:2'),
    ];
    const painted = () => parts.map((p) => hex(meshOf(scene, p.id).material.color));
    scene.update(parts, [], ['tapa']);
    expect(painted()).toEqual(['#D8442A', '#C9B79A', '#C9B79A']);
    scene.update(parts, [], ['caja']);
    expect(painted()).toEqual(['#D8442A', '#D8442A', '#C9B79A']);
  });

  it('keeps voids hidden and out of reach of clicks until selected', () => {
    const scene = new PartScene();
    const hole = plate('hueco/h', { frame: flatFrame(500, 0, 0) });
    scene.update([plate('a')], [hole], []);
    const pickedIds = () => scene.pickable().map((m: Mesh) => m.userData.partId as string);
    expect(scene.display('void', 'hueco/h')!.holder.visible).toBe(false);
    expect(pickedIds()).toEqual(['a']);

    scene.update([plate('a')], [hole], ['hueco']);
    const shown = scene.display('void', 'hueco/h')!;
    expect(shown.holder.visible).toBe(true);
    expect([hex(shown.mesh.material.color), shown.mesh.material.opacity]).toEqual([
      '#38BDF8',
      0.35,
    ]);
    expect(hex(shown.edges.material.color)).toBe('#0284C7');
    expect(pickedIds()).toEqual(['a', 'hueco/h']);
    // Voids never count in the box the camera frames.
    expect(scene.bounds().max.x).toBe(40);
  });
});
