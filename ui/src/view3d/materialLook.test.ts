// Materials in the 3D view: colour resolution, acrylic surfaces, face finishes and swapped faces.
import { Color } from 'three';
import { describe, expect, it } from 'vitest';
import type { FlatPartJson, MaterialJson } from '../core/types';
import { faceColours, materialColour, materialOpacity, materialSurface } from './materialLook';
import { PartScene, type SceneOptions } from './scene';
import { flatFrame, plate } from './testParts';

const hex = (color: Color) => `#${color.getHexString().toUpperCase()}`;

describe('material looks', () => {
  it.each([
    ['acr-3~espejo-oro', '#d4af37', 1, 0.12, 0.95],
    ['acr-3~fluor-rosa', '#ff3d9a', 0.7, 0.25, 0],
    ['acr-3~rojo-t', '#e0303a', 0.55, 0.18, 0],
    ['acr-3~negro', '#1d1d1f', 1, 0.18, 0],
    ['acr-3', '#9FD8E8', 0.42, 0.18, 0],
    ['acr-5', '#C08D4E', 1, 0.18, 0],
    ['mdf-3', '#C9B79A', 1, 0.72, 0.02],
    ['card-2', '#D8CDB8', 1, 0.72, 0.02],
    ['ply-3', '#C08D4E', 1, 0.72, 0.02],
    ['ply-3~desconocido', '#C08D4E', 1, 0.72, 0.02],
  ])('%s', (id, colour, opacity, roughness, metalness) => {
    expect([materialColour(id), materialOpacity(id), materialSurface(id)]).toEqual([
      colour,
      opacity,
      { roughness, metalness },
    ]);
  });

  it('paints faces A and B and the edge, a raw face in the material colour, swapped on request', () => {
    const material: MaterialJson = {
      id: 'mdf-3',
      name: 'MDF 3 mm',
      thickness: 3,
      kerf: 0.15,
      finish: {
        faceA: { kind: 'painted', color: '#112233' },
        faceB: { kind: 'raw', color: '#ffffff' },
        edgeColor: '#445566',
      },
    };
    const plain = faceColours(material, false)!;
    expect([plain.faceA, plain.faceB, plain.edge].map(hex)).toEqual([
      '#112233',
      '#C9B79A',
      '#445566',
    ]);
    const swapped = faceColours(material, true)!;
    expect([swapped.faceA, swapped.faceB].map(hex)).toEqual(['#C9B79A', '#112233']);
    expect(faceColours({ ...material, finish: undefined }, false)).toBeNull();
  });
});

describe('part colours in the scene', () => {
  const finished: MaterialJson = {
    id: 'mdf-3',
    name: 'MDF 3 mm',
    thickness: 3,
    kerf: 0.15,
    finish: {
      faceA: { kind: 'painted', color: '#112233' },
      faceB: { kind: 'coated', color: '#AABBCC' },
      edgeColor: '#445566',
    },
  };
  const part: FlatPartJson = plate('g/n/p', { frame: flatFrame() });
  const other: FlatPartJson = plate('g/m/q', { frame: flatFrame(60, 0, 0) });
  const base: SceneOptions = {
    explode: 0,
    plancha: 0,
    seeThrough: 1,
    looks: {},
    tints: {},
    materials: { 'mdf-3': finished },
  };
  function shown(selected: string[], options: Partial<SceneOptions>, parts = [part]) {
    const scene = new PartScene();
    scene.update(parts, [], selected, { ...base, ...options });
    const display = scene.display('part', part.id)!;
    const f = display.finish;
    return {
      colour: hex(display.mesh.material.color),
      finish: f.on.value ? [f.faceA.value, f.faceB.value, f.edge.value].map(hex) : null,
      emissive: hex(display.mesh.material.emissive),
      edges: hex(display.edges.material.color),
    };
  }

  it('resolves selection, then problems, then the outermost tint, then the material', () => {
    const tints = { g: '#00FF00', n: '#0000FF' };
    const problems = new Map([[part.id, 'revisar' as const]]);
    expect(shown(['n'], { tints, problems }).colour).toBe('#D8442A');
    expect(shown([], { tints, problems }).colour).toBe('#F59E0B');
    expect(shown([], { tints }).colour).toBe('#00FF00');
    expect(shown([], { tints: { n: '#0000FF' } }).colour).toBe('#0000FF');
    expect(shown([], {}).colour).toBe('#C9B79A');
    // Two selected nodes without a joint between them.
    const pair = shown(['n', 'm'], {}, [part, other]);
    expect([pair.colour, pair.emissive, pair.finish]).toEqual(['#F59E0B', '#78350F', null]);
    // A part of the crossing being answered glows blue, unless the pair colour already marks it.
    const active = shown(['m'], { activeJoint: { a: other.id, b: part.id } }, [part, other]);
    expect([active.emissive, active.edges]).toEqual(['#075985', '#0284C7']);
    const both = shown(['n', 'm'], { activeJoint: { a: other.id, b: part.id } }, [part, other]);
    expect(both.emissive).toBe('#78350F');
  });

  it('shows the finish unless the part is selected or flagged; a swapped ancestor trades faces', () => {
    expect(shown([], {}).finish).toEqual(['#112233', '#AABBCC', '#445566']);
    // A tint does not show through a finish.
    expect(shown([], { tints: { g: '#00FF00' } }).finish).toEqual([
      '#112233',
      '#AABBCC',
      '#445566',
    ]);
    expect(shown([], { swapped: new Set(['g']) }).finish).toEqual([
      '#AABBCC',
      '#112233',
      '#445566',
    ]);
    expect(shown(['n'], {}).finish).toBeNull();
    expect(shown([], { problems: new Map([[part.id, 'grave' as const]]) }).finish).toBeNull();
    // Trying out another finish on that material, then back to its own.
    const tried = { faceA: { kind: 'painted', color: '#FF0000' }, edgeColor: '#000000' };
    expect(shown([], { finishPreview: { materialId: 'mdf-3', finish: tried } }).finish).toEqual([
      '#FF0000',
      '#C9B79A',
      '#000000',
    ]);
    expect(shown([], { finishPreview: { materialId: 'mdf-3', finish: null } }).finish).toEqual([
      '#112233',
      '#AABBCC',
      '#445566',
    ]);
  });
});
