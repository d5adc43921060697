// Framing a box: centred, at a distance set by its size, from the side the camera already faces.
import { Box3, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import { frameBox, kFrameDistance } from './framing';

type Triple = [number, number, number];
const vec = ([x, y, z]: Triple) => new Vector3(x, y, z);

describe('frameBox', () => {
  it.each<[string, Triple, Triple, Triple, Triple, number, Triple]>([
    ['a plate seen from above', [0, 0, 0], [40, 30, 0], [0, 0, 500], [0, 0, 0], 25, [0, 0, 1]],
    [
      'a box seen from the side',
      [-10, -10, -10],
      [10, 10, 10],
      [7, 0, 0],
      [3, 0, 0],
      Math.sqrt(300),
      [1, 0, 0],
    ],
    [
      'a single point, kept a millimetre wide',
      [5, 5, 5],
      [5, 5, 5],
      [5, -5, 5],
      [5, 0, 5],
      1,
      [0, -1, 0],
    ],
    [
      'a camera standing on its target, which looks from the front right',
      [0, 0, 0],
      [100, 0, 0],
      [2, 2, 2],
      [2, 2, 2],
      50,
      [0.75, -1, 0.62],
    ],
  ])('%s', (_, min, max, position, target, radius, side) => {
    const box = new Box3(vec(min), vec(max));
    const framing = frameBox(box, vec(position), vec(target));
    expect(framing).not.toBeNull();
    const { target: aim, position: eye, near, far } = framing!;
    expect(aim.distanceTo(box.getCenter(new Vector3()))).toBeCloseTo(0, 9);
    expect(eye.distanceTo(aim)).toBeCloseTo(kFrameDistance * radius, 9);
    const direction = eye.clone().sub(aim).normalize();
    expect(direction.angleTo(vec(side))).toBeCloseTo(0, 6);
    expect([near, far]).toEqual([radius / 100, radius * 100].map((x) => expect.closeTo(x, 9)));
  });

  it('leaves the camera alone with nothing to show', () => {
    expect(frameBox(new Box3(), vec([1, 2, 3]), vec([0, 0, 0]))).toBeNull();
  });
});
