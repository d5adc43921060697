// Where each part is drawn: its frame, pushed out along its normal when exploded, and moved
// toward its place on the nested sheets when laid flat.
import { Matrix4, Quaternion, Vector3 } from 'three';
import type { FlatPartJson, Vec3 } from '../core/types';
import { frameMatrix } from './parts';

export interface NestItem {
  part: string | null;
  x: number;
  y: number;
  rotation: number;
}
export interface NestSheet {
  sheet: { width: number; height: number };
  items: NestItem[];
}
export interface Nesting {
  sheets: NestSheet[];
  unplaced: string[];
}

const kSheetGap = 40;
const kUnplacedX = 60;
const kUnplacedGap = 20;

/** A placed item's turn counter-clockwise in quarter turns, 0 to 3: rotations come in degrees or
 * radians. */
function quarterTurns(rotation: number): number {
  for (let k = 1; k < 4; k++) {
    if (Math.abs(rotation - 90 * k) < 1e-6 || Math.abs(rotation - (Math.PI / 2) * k) < 1e-6) {
      return k;
    }
  }
  return 0;
}

/** A point of the part's flat outline turned by `turns` quarter turns about the flat origin. */
function turnPoint(p: { x: number; y: number }, turns: number): { x: number; y: number } {
  switch (turns) {
    case 1:
      return { x: -p.y, y: p.x };
    case 2:
      return { x: -p.x, y: -p.y };
    case 3:
      return { x: p.y, y: -p.x };
    default:
      return p;
  }
}

function outlineBox(part: FlatPartJson, turns: number) {
  let minX = Infinity;
  let minY = Infinity;
  let maxY = -Infinity;
  for (const p of part.nominal.outer) {
    const { x, y } = turnPoint(p, turns);
    minX = Math.min(minX, x);
    minY = Math.min(minY, y);
    maxY = Math.max(maxY, y);
  }
  return { minX, minY, height: maxY - minY };
}

export interface FlatTarget {
  matrix: Matrix4;
  unplaced: boolean;
}

/** Each part's pose lying on its sheet (sheets stacked along y), or in the column of the unplaced. */
export function flatTargets(
  parts: readonly FlatPartJson[],
  nesting: Nesting,
): Map<string, FlatTarget> {
  const byId = new Map(parts.map((p) => [p.id, p]));
  const targets = new Map<string, FlatTarget>();
  let shift = 0;
  let widest = 0;
  for (const sheet of nesting.sheets) {
    for (const item of sheet.items) {
      const part = item.part ? byId.get(item.part) : undefined;
      if (!part) continue;
      const turns = quarterTurns(item.rotation);
      const box = outlineBox(part, turns);
      const matrix = new Matrix4()
        .makeRotationZ((turns * Math.PI) / 2)
        .setPosition(item.x - box.minX, item.y - box.minY + shift, 0);
      targets.set(part.id, { matrix, unplaced: false });
    }
    shift += sheet.sheet.height + kSheetGap;
    widest = Math.max(widest, sheet.sheet.width);
  }
  let y = 0;
  for (const id of nesting.unplaced) {
    const part = byId.get(id);
    if (!part) continue;
    const box = outlineBox(part, 0);
    targets.set(id, {
      matrix: new Matrix4().setPosition(widest + kUnplacedX - box.minX, y - box.minY, 0),
      unplaced: true,
    });
    y += box.height + kUnplacedGap;
  }
  return targets;
}

/** How far parts fly apart for an exploded amount, 0 while they lie flat. */
export function explodeOffset(size: Vec3 | undefined, explode: number, plancha: number): number {
  if (!size) return 0;
  return Math.max(size.x, size.y, size.z) * 0.6 * explode * (1 - plancha);
}

const scratch = {
  p0: new Vector3(),
  q0: new Quaternion(),
  s0: new Vector3(),
  p1: new Vector3(),
  q1: new Quaternion(),
  s1: new Vector3(),
};

/** The drawn matrix of a part: exploded along its normal, then blended toward its flat target. */
export function partPose(
  part: FlatPartJson,
  offset: number,
  plancha: number,
  target: FlatTarget | undefined,
): Matrix4 {
  const base = frameMatrix(part.frame);
  if (offset !== 0) {
    const n = part.frame.n;
    base.elements[12] += n.x * offset;
    base.elements[13] += n.y * offset;
    base.elements[14] += n.z * offset;
  }
  if (!target || plancha <= 0) return base;
  const { p0, q0, s0, p1, q1, s1 } = scratch;
  base.decompose(p0, q0, s0);
  target.matrix.decompose(p1, q1, s1);
  q0.slerp(q1, Math.min(1, plancha));
  p0.lerp(p1, Math.min(1, plancha));
  s0.lerp(s1, Math.min(1, plancha));
  return new Matrix4().compose(p0, q0, s0);
}
