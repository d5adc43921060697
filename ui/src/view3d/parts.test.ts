// Flat part solids and edge lines: volume, placement, either ring orientation, degenerate input.
import { Box3, BufferGeometry, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import type { Frame, RegionJson, Vec2 } from '../core/types';
import { frameMatrix, partEdgeGeometry, partGeometry } from './parts';
import { flatFrame, plate, polygon, rect } from './testParts';

const reversed = (ring: Vec2[]) => [...ring].reverse();

/** The vertices of a geometry in local coordinates, placed in the world by a frame. */
function worldPoints(geometry: BufferGeometry, frame: Frame): Vector3[] {
  const matrix = frameMatrix(frame);
  const position = geometry.getAttribute('position');
  return Array.from({ length: position.count }, (_, i) =>
    new Vector3().fromBufferAttribute(position, i).applyMatrix4(matrix),
  );
}

/** Signed volume enclosed by a triangle soup: positive when its faces point outwards. */
function volume(geometry: BufferGeometry, frame: Frame): number {
  const points = worldPoints(geometry, frame);
  const index = geometry.getIndex();
  const corners = index ? Array.from(index.array, (i) => points[i]!) : points;
  let sum = 0;
  for (let i = 0; i + 2 < corners.length; i += 3) {
    sum += corners[i]!.dot(new Vector3().crossVectors(corners[i + 1]!, corners[i + 2]!));
  }
  return sum / 6;
}

const box = (points: Vector3[]) => new Box3().setFromPoints(points);
const v = (x: number, y: number, z: number) => ({ x, y, z });

// Stands the part upright: local x along world y, local y up, thickness along world x.
const upright: Frame = { origin: v(10, 20, 30), u: v(0, 1, 0), v: v(0, 0, 1), n: v(1, 0, 0) };

describe('part solid', () => {
  const lShape: Vec2[] = [
    { x: 0, y: 0 },
    { x: 30, y: 0 },
    { x: 30, y: 10 },
    { x: 10, y: 10 },
    { x: 10, y: 25 },
    { x: 0, y: 25 },
  ];
  it.each<[string, RegionJson, number, Frame, number, [number[], number[]]]>([
    [
      'a plain plate',
      { outer: rect(0, 0, 40, 30), holes: [] },
      3,
      flatFrame(),
      3600,
      [
        [0, 0, 0],
        [40, 30, 3],
      ],
    ],
    [
      'a clockwise plate with a clockwise hole',
      { outer: reversed(rect(0, 0, 40, 30)), holes: [reversed(rect(10, 10, 20, 20))] },
      3,
      flatFrame(5, -5, 2),
      3300,
      [
        [5, -5, 2],
        [45, 25, 5],
      ],
    ],
    [
      'a counter-clockwise hole in a counter-clockwise plate',
      { outer: rect(0, 0, 40, 30), holes: [rect(10, 10, 20, 20), rect(25, 5, 35, 15)] },
      2,
      flatFrame(),
      (1200 - 200) * 2,
      [
        [0, 0, 0],
        [40, 30, 2],
      ],
    ],
    [
      'a concave outline standing upright',
      { outer: lShape, holes: [] },
      4,
      upright,
      450 * 4,
      [
        [10, 20, 30],
        [14, 50, 55],
      ],
    ],
    [
      'a ring with repeated points and its start repeated at the end',
      { outer: [...rect(0, 0, 40, 30), { x: 0, y: 30 }, { x: 0, y: 0 }], holes: [] },
      3,
      flatFrame(),
      3600,
      [
        [0, 0, 0],
        [40, 30, 3],
      ],
    ],
    [
      'degenerate holes, which are left out',
      {
        outer: rect(0, 0, 40, 30),
        holes: [
          [],
          rect(5, 5, 5, 9),
          [
            { x: 1, y: 1 },
            { x: 2, y: 2 },
          ],
        ],
      },
      3,
      flatFrame(),
      3600,
      [
        [0, 0, 0],
        [40, 30, 3],
      ],
    ],
  ])(
    'encloses area × thickness where the frame puts it: %s',
    (_, nominal, thickness, frame, expected, [min, max]) => {
      const geometry = partGeometry(plate('p', { nominal, thickness, frame }));
      expect(volume(geometry, frame)).toBeCloseTo(expected, 6);
      const bounds = box(worldPoints(geometry, frame));
      expect(bounds.min.toArray().map((x) => +x.toFixed(6))).toEqual(min);
      expect(bounds.max.toArray().map((x) => +x.toFixed(6))).toEqual(max);
    },
  );

  it.each<[string, RegionJson, number]>([
    ['no outline', { outer: [], holes: [] }, 3],
    [
      'two points',
      {
        outer: [
          { x: 0, y: 0 },
          { x: 5, y: 5 },
        ],
        holes: [],
      },
      3,
    ],
    [
      'points on one line',
      {
        outer: [
          { x: 0, y: 0 },
          { x: 5, y: 5 },
          { x: 9, y: 9 },
        ],
        holes: [],
      },
      3,
    ],
    ['points that are not numbers', { outer: rect(0, 0, NaN, 10), holes: [] }, 3],
    ['no thickness', { outer: rect(0, 0, 10, 10), holes: [] }, 0],
    ['a thickness that is not a number', { outer: rect(0, 0, 10, 10), holes: [] }, NaN],
  ])('is empty, without failing, for %s', (_, nominal, thickness) => {
    const part = plate('p', { nominal, thickness });
    expect(partGeometry(part).getAttribute('position').count).toBe(0);
    expect(partEdgeGeometry(part).getAttribute('position').count).toBe(0);
  });
});

/** Edge segments split into those lying on a face and the vertical ones. */
function segments(geometry: BufferGeometry) {
  const points = worldPoints(geometry, flatFrame());
  const flat: [Vector3, Vector3][] = [];
  const vertical: [Vector3, Vector3][] = [];
  for (let i = 0; i < points.length; i += 2) {
    const pair: [Vector3, Vector3] = [points[i]!, points[i + 1]!];
    (pair[0].z === pair[1].z ? flat : vertical).push(pair);
  }
  return { flat, vertical };
}

describe('part edge lines', () => {
  it.each([
    ['a square', [rect(0, 0, 10, 10)], 4, 4],
    ['a 12-sided polygon, turning 30° a corner', [polygon(12)], 12, 12],
    ['a 15-sided polygon, turning 24° a corner', [polygon(15)], 15, 0],
    ['a 36-sided circle', [polygon(36)], 36, 0],
    ['a square with a round hole', [rect(-20, -20, 20, 20), polygon(36)], 40, 4],
  ])('outline %s on both faces, with creases only at sharp corners', (_, rings, edges, creases) => {
    for (const orient of [(r: Vec2[]) => r, reversed]) {
      const [outer, ...holes] = rings.map(orient);
      const part = plate('p', { nominal: { outer: outer!, holes }, thickness: 3 });
      const { flat, vertical } = segments(partEdgeGeometry(part));
      expect(flat).toHaveLength(2 * edges);
      expect(flat.filter(([a]) => a.z === 0)).toHaveLength(edges);
      expect(flat.every(([a]) => a.z === 0 || a.z === 3)).toBe(true);
      expect(vertical).toHaveLength(creases);
      expect(vertical.every(([a, b]) => a.z === 0 && b.z === 3 && a.x === b.x && a.y === b.y)).toBe(
        true,
      );
    }
  });

  it('draws an open cut on both faces, through the sheet at its ends and its sharp bend', () => {
    const cut = [
      { x: 5, y: 5 },
      { x: 15, y: 5 },
      { x: 15, y: 20 },
    ];
    const part = plate('p', { nominal: { outer: rect(0, 0, 10, 10), holes: [] }, openCuts: [cut] });
    const withCut = segments(partEdgeGeometry(part));
    const without = segments(partEdgeGeometry({ ...part, openCuts: undefined }));
    expect(withCut.flat.length - without.flat.length).toBe(4);
    const throughCut = withCut.vertical.slice(without.vertical.length).map(([a]) => [a.x, a.y]);
    expect(throughCut).toEqual(cut.map((p) => [p.x, p.y]));
  });
});
