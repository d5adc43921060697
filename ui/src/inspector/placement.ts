// Placement arithmetic of the inspector: world frames, rotations about a centre, Euler read-outs
// and the extent of the evaluated model.
import type { DocumentJson, FlatPartJson, Frame, Vec3 } from '../core/types';

export type Axis = 'x' | 'y' | 'z';

const add = (a: Vec3, b: Vec3): Vec3 => ({ x: a.x + b.x, y: a.y + b.y, z: a.z + b.z });
const sub = (a: Vec3, b: Vec3): Vec3 => ({ x: a.x - b.x, y: a.y - b.y, z: a.z - b.z });
const scale = (a: Vec3, k: number): Vec3 => ({ x: a.x * k, y: a.y * k, z: a.z * k });
const dot = (a: Vec3, b: Vec3) => a.x * b.x + a.y * b.y + a.z * b.z;

/** A direction given in the frame's axes, in the frame's parent coordinates. */
function turn(frame: Frame, v: Vec3): Vec3 {
  return add(add(scale(frame.u, v.x), scale(frame.v, v.y)), scale(frame.n, v.z));
}

/** The child's frame in the coordinates the parent frame lives in. */
export function compose(parent: Frame, child: Frame): Frame {
  return {
    origin: add(parent.origin, turn(parent, child.origin)),
    u: turn(parent, child.u),
    v: turn(parent, child.v),
    n: turn(parent, child.n),
  };
}

const kIdentity: Frame = {
  origin: { x: 0, y: 0, z: 0 },
  u: { x: 1, y: 0, z: 0 },
  v: { x: 0, y: 1, z: 0 },
  n: { x: 0, y: 0, z: 1 },
};

export function parentOf(doc: DocumentJson, id: string): string | null {
  for (const node of Object.values(doc.nodes)) {
    if (node.children?.includes(id)) return node.id;
  }
  return null;
}

/** The world frame of a node (the root's placement included). */
export function worldFrame(doc: DocumentJson, id: string | null): Frame {
  const chain: Frame[] = [];
  for (let at = id; at !== null; at = parentOf(doc, at)) {
    const node = doc.nodes[at];
    if (!node) break;
    chain.push(node.placement);
    if (chain.length > 10000) break;
  }
  return chain.reverse().reduce(compose, kIdentity);
}

/** The parts evaluated from a node or its descendants: its id is one segment of their path. */
export function partsOfNode(parts: readonly FlatPartJson[], id: string): FlatPartJson[] {
  return parts.filter((p) => p.id.split('/').slice(0, -1).includes(id));
}

/** Every corner of the parts' outlines, on both faces, in world coordinates. */
function corners(parts: readonly FlatPartJson[]): Vec3[] {
  const out: Vec3[] = [];
  for (const part of parts) {
    const { frame } = part;
    for (const p of part.nominal.outer) {
      const base = add(frame.origin, add(scale(frame.u, p.x), scale(frame.v, p.y)));
      out.push(base, add(base, scale(frame.n, part.thickness)));
    }
  }
  return out;
}

/** The centre of the parts' bounding box in world coordinates; null without parts. */
export function boxCentre(parts: readonly FlatPartJson[]): Vec3 | null {
  const points = corners(parts);
  if (points.length === 0) return null;
  const lo = { x: Infinity, y: Infinity, z: Infinity };
  const hi = { x: -Infinity, y: -Infinity, z: -Infinity };
  for (const p of points) {
    for (const k of ['x', 'y', 'z'] as const) {
      lo[k] = Math.min(lo[k], p[k]);
      hi[k] = Math.max(hi[k], p[k]);
    }
  }
  return scale(add(lo, hi), 0.5);
}

/** The largest distance of any evaluated corner from the origin along one axis. */
export function modelExtent(parts: readonly FlatPartJson[]): number {
  let extent = 0;
  for (const p of corners(parts)) {
    extent = Math.max(extent, Math.abs(p.x), Math.abs(p.y), Math.abs(p.z));
  }
  return extent;
}

/** A world point in a frame's own coordinates. */
export function toLocal(frame: Frame, p: Vec3): Vec3 {
  const d = sub(p, frame.origin);
  return { x: dot(d, frame.u), y: dot(d, frame.v), z: dot(d, frame.n) };
}

const round12 = (x: number) => {
  const r = Math.round(x * 1e12) / 1e12;
  return r === 0 ? 0 : r;
};

/**
 * The placement turned by `degrees` about the parent's axis through `centre` (parent
 * coordinates). Cosine and sine are rounded so that right angles stay exact.
 */
export function rotatePlacement(
  placement: Frame,
  axis: Axis,
  degrees: number,
  centre: Vec3,
): Frame {
  const a = (degrees * Math.PI) / 180;
  const c = round12(Math.cos(a));
  const s = round12(Math.sin(a));
  // Adding 0 turns -0 into 0, so a turned axis compares equal to the one it came from.
  const r = (v: Vec3): Vec3 => {
    if (axis === 'x') return { x: v.x + 0, y: c * v.y - s * v.z + 0, z: s * v.y + c * v.z + 0 };
    if (axis === 'y') return { x: c * v.x + s * v.z + 0, y: v.y + 0, z: -s * v.x + c * v.z + 0 };
    return { x: c * v.x - s * v.y + 0, y: s * v.x + c * v.y + 0, z: v.z + 0 };
  };
  return {
    origin: add(centre, r(sub(placement.origin, centre))),
    u: r(placement.u),
    v: r(placement.v),
    n: r(placement.n),
  };
}

/** X, Y and Z Euler angles in degrees (order XYZ) of a placement's axes. */
export function eulerXYZ(frame: Frame): Vec3 {
  const m13 = Math.min(1, Math.max(-1, frame.n.x));
  const y = Math.asin(m13);
  let x: number;
  let z: number;
  if (Math.abs(m13) < 0.9999999) {
    x = Math.atan2(-frame.n.y, frame.n.z);
    z = Math.atan2(-frame.v.x, frame.u.x);
  } else {
    x = Math.atan2(frame.v.z, frame.v.y);
    z = 0;
  }
  const deg = (r: number) => (r * 180) / Math.PI;
  return { x: deg(x), y: deg(y), z: deg(z) };
}
