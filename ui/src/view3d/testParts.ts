// Small flat parts and rings for the 3D view's tests.
import type { FlatPartJson, Frame, Vec2 } from '../core/types';

export const flatFrame = (x = 0, y = 0, z = 0): Frame => ({
  origin: { x, y, z },
  u: { x: 1, y: 0, z: 0 },
  v: { x: 0, y: 1, z: 0 },
  n: { x: 0, y: 0, z: 1 },
});

export const rect = (x0: number, y0: number, x1: number, y1: number): Vec2[] => [
  { x: x0, y: y0 },
  { x: x1, y: y0 },
  { x: x1, y: y1 },
  { x: x0, y: y1 },
];

/** A regular polygon, counter-clockwise. */
export const polygon = (sides: number, radius = 10): Vec2[] =>
  Array.from({ length: sides }, (_, i) => ({
    x: radius * Math.cos((2 * Math.PI * i) / sides),
    y: radius * Math.sin((2 * Math.PI * i) / sides),
  }));

export function plate(id: string, fields: Partial<FlatPartJson> = {}): FlatPartJson {
  return {
    id,
    label: id,
    materialId: 'mdf-3',
    thickness: 3,
    nominal: { outer: rect(0, 0, 40, 30), holes: [] },
    frame: flatFrame(),
    ...fields,
  };
}
