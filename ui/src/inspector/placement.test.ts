// Rotations about a centre, their exactness, and the Euler read-out.
import { describe, expect, it } from 'vitest';
import type { Frame } from '../core/types';
import { eulerXYZ, modelExtent, rotatePlacement } from './placement';
import { decimalsOfStep, positionLimit, readDraft } from './numbers';

const frame: Frame = {
  origin: { x: 10, y: 5, z: 0 },
  u: { x: 1, y: 0, z: 0 },
  v: { x: 0, y: 1, z: 0 },
  n: { x: 0, y: 0, z: 1 },
};

describe('rotatePlacement', () => {
  it('four quarter turns about any axis give the very same placement back', () => {
    for (const axis of ['x', 'y', 'z'] as const) {
      let p = frame;
      for (let i = 0; i < 4; i++) p = rotatePlacement(p, axis, 90, { x: 3, y: -2, z: 7 });
      expect(p).toEqual(frame);
    }
  });
  it('turns about the centre: the centre stays and the origin goes round it', () => {
    const turned = rotatePlacement(frame, 'z', 90, { x: 10, y: 0, z: 0 });
    expect(turned.origin).toEqual({ x: 5, y: 0, z: 0 });
    expect(turned.u).toEqual({ x: 0, y: 1, z: 0 });
  });
  it('reads its own angles back', () => {
    const cases: [axis: 'x' | 'y' | 'z', degrees: number][] = [
      ['x', 30],
      ['y', -45],
      ['z', 120],
    ];
    for (const [axis, degrees] of cases) {
      const euler = eulerXYZ(rotatePlacement(frame, axis, degrees, frame.origin));
      expect(euler[axis]).toBeCloseTo(degrees, 9);
    }
  });
});

describe('numbers of the controls', () => {
  it('show as many decimals as the step', () => {
    const cases: [step: number, decimals: number][] = [
      [1, 0],
      [10, 0],
      [0.5, 1],
      [0.1, 1],
      [0.25, 2],
      [0.05, 2],
      [0.01, 2],
    ];
    for (const [step, decimals] of cases) expect(decimalsOfStep(step)).toBe(decimals);
    // A play of 0.25 with a step of 0.25 reads as itself, never as 0.3.
    expect((0.25).toFixed(decimalsOfStep(0.25))).toBe('0.25');
  });
  it('read a comma as a decimal point and refuse letters', () => {
    expect(readDraft('12,5')).toBe(12.5);
    expect(readDraft(' 0,15 ')).toBe(0.15);
    expect(readDraft('abc')).toBeNull();
    expect(readDraft('')).toBeNull();
    expect(readDraft('1e400')).toBeNull();
  });
  it('give position sliders room for the model and the part itself', () => {
    expect(positionLimit(0, 0)).toBe(400);
    expect(positionLimit(-650, 0)).toBe(700);
    expect(positionLimit(20, 1180)).toBe(1200);
    const part = {
      id: 's1/placa',
      label: 'PLACA',
      materialId: 'm',
      thickness: 3,
      nominal: {
        outer: [
          { x: 0, y: 0 },
          { x: 900, y: 0 },
          { x: 900, y: 10 },
        ],
        holes: [],
      },
      frame: { ...frame, origin: { x: 300, y: 0, z: 0 } },
    };
    expect(modelExtent([part])).toBe(1200);
  });
});
