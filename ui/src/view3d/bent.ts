// Bent parts in 3D: the flat solid cut into strips no wider than 2 mm along the bend, every
// vertex carried through the part's bend by the core, so the faces follow the curve instead of
// cutting chords across it.
import { BufferGeometry, EdgesGeometry, Float32BufferAttribute, ShapeUtils, Vector2 } from 'three';
import type { FlatPartJson, JsonObject, Vec2, Vec3 } from '../core/types';
import { cleanRegion, kCreaseDegrees } from './parts';

/** Carries local points of a flat part through its bend; null when the bend cannot be followed. */
export type BendMapper = (bend: JsonObject, points: readonly Vec3[]) => Vec3[] | null;

/** No face of a bent solid spans more than this along the bend, millimetres. */
export const kBendStepMm = 2;

// Open cuts float this far above the top face, so the face never hides them.
const kCutLift = 0.05;

/** The bend record of a part, when it has one. */
export function bendOf(part: FlatPartJson): JsonObject | null {
  const bend = part.bend;
  return bend && typeof bend === 'object' && !Array.isArray(bend) ? (bend as JsonObject) : null;
}

/** The ring with extra points so that no edge is longer than `step`. */
export function resampleRing(ring: readonly Vec2[], step: number, closed = true): Vec2[] {
  const out: Vec2[] = [];
  const count = closed ? ring.length : ring.length - 1;
  for (let i = 0; i < count; i++) {
    const a = ring[i]!;
    const b = ring[(i + 1) % ring.length]!;
    const pieces = Math.min(
      100_000,
      Math.max(1, Math.ceil(Math.hypot(b.x - a.x, b.y - a.y) / step)),
    );
    for (let k = 0; k < pieces; k++) {
      const t = k / pieces;
      out.push({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t });
    }
  }
  if (!closed && ring.length > 0) out.push(ring[ring.length - 1]!);
  return out;
}

// The part of a convex polygon on one side of a vertical line: x ≥ at (keep > 0) or x ≤ at.
function clipVertical(polygon: Vec2[], at: number, keep: 1 | -1): Vec2[] {
  const out: Vec2[] = [];
  for (let i = 0; i < polygon.length; i++) {
    const a = polygon[i]!;
    const b = polygon[(i + 1) % polygon.length]!;
    const da = (a.x - at) * keep;
    const db = (b.x - at) * keep;
    if (da >= 0) out.push(a);
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
      const t = da / (da - db);
      out.push({ x: at, y: a.y + (b.y - a.y) * t });
    }
  }
  return out;
}

/**
 * Triangles cut by vertical lines every `step` (from x = 0) so that none spans more than one strip;
 * each piece is convex and fanned back into triangles, keeping the winding.
 */
export function sliceTriangles(triangles: readonly Vec2[][], step: number): Vec2[][] {
  const out: Vec2[][] = [];
  for (const triangle of triangles) {
    const xs = triangle.map((p) => p.x);
    const first = Math.floor(Math.min(...xs) / step);
    const last = Math.ceil(Math.max(...xs) / step);
    if (last - first <= 1) {
      out.push(triangle);
      continue;
    }
    for (let k = first; k < last; k++) {
      const piece = clipVertical(clipVertical(triangle, k * step, 1), (k + 1) * step, -1);
      for (let i = 1; i + 1 < piece.length; i++) out.push([piece[0]!, piece[i]!, piece[i + 1]!]);
    }
  }
  return out;
}

/** A bent part's solid and edge lines in its frame; null when its outline or bend cannot be used. */
export function bentGeometry(
  part: FlatPartJson,
  bend: JsonObject,
  carry: BendMapper,
  withOpenCuts: boolean,
): { solid: BufferGeometry; edges: BufferGeometry } | null {
  const region = cleanRegion(part.nominal);
  const t = part.thickness;
  if (!region || !(Number.isFinite(t) && t > 0)) return null;
  const outer = resampleRing(region.outer, kBendStepMm);
  const holes = region.holes.map((h) => resampleRing(h, kBendStepMm));
  const toVectors = (ring: Vec2[]) => ring.map((p) => new Vector2(p.x, p.y));
  // Holes run against the outer ring for the triangulation, as in any flat part.
  const holeVectors = holes.map((h) => toVectors([...h].reverse()));
  const all = [...outer, ...holes.flatMap((h) => [...h].reverse())];
  const faces = ShapeUtils.triangulateShape(toVectors(outer), holeVectors).map((tri) =>
    tri.map((i) => all[i]!),
  );
  const flat: Vec3[] = [];
  const push = (p: Vec2, z: number) => flat.push({ x: p.x, y: p.y, z });
  for (const [a, b, c] of sliceTriangles(faces, kBendStepMm) as [Vec2, Vec2, Vec2][]) {
    // The top face looks up its local z, the bottom face down.
    const turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (turn === 0) continue;
    const [p, q] = turn > 0 ? [b, c] : [c, b];
    (push(a, t), push(p, t), push(q, t));
    (push(a, 0), push(q, 0), push(p, 0));
  }
  // Walls look away from the material: out of the outline, into the holes.
  for (const ring of [outer, ...holes.map((h) => [...h].reverse())]) {
    for (let i = 0; i < ring.length; i++) {
      const a = ring[i]!;
      const b = ring[(i + 1) % ring.length]!;
      (push(a, 0), push(b, 0), push(b, t));
      (push(a, 0), push(b, t), push(a, t));
    }
  }
  const cutLines: Vec3[] = [];
  if (withOpenCuts) {
    for (const line of part.openCuts ?? []) {
      const points = resampleRing(line, kBendStepMm, false).filter(
        (p) => Number.isFinite(p.x) && Number.isFinite(p.y),
      );
      for (let i = 0; i + 1 < points.length; i++) {
        cutLines.push({ ...points[i]!, z: t + kCutLift }, { ...points[i + 1]!, z: t + kCutLift });
      }
    }
  }
  const bent = carryUnique(carry, bend, [...flat, ...cutLines]);
  if (!bent) return null;
  const solid = new BufferGeometry();
  solid.setAttribute(
    'position',
    new Float32BufferAttribute(flatten(bent.slice(0, flat.length)), 3),
  );
  solid.computeVertexNormals();
  // The unbent solid, for laying the part flat: the view blends towards it.
  const unbent = new BufferGeometry();
  unbent.setAttribute('position', new Float32BufferAttribute(flatten(flat), 3));
  unbent.computeVertexNormals();
  solid.morphAttributes.position = [unbent.getAttribute('position')];
  solid.morphAttributes.normal = [unbent.getAttribute('normal')];
  // Faces keep knowing where they lie on the flat sheet: which face they are (for finishes) and
  // where the hinge's slits run.
  solid.setAttribute('flatNormal', unbent.getAttribute('normal'));
  solid.setAttribute(
    'flatXY',
    new Float32BufferAttribute(
      flat.flatMap((p) => [p.x, p.y]),
      2,
    ),
  );
  const creases = new EdgesGeometry(solid, kCreaseDegrees);
  const lines = flatten(bent.slice(flat.length));
  const creaseLines = creases.getAttribute('position').array as Float32Array;
  const edges = new BufferGeometry();
  edges.setAttribute('position', new Float32BufferAttribute([...creaseLines, ...lines], 3));
  creases.dispose();
  return { solid, edges };
}

const flatten = (points: readonly Vec3[]) => points.flatMap((p) => [p.x, p.y, p.z]);

// Each distinct point goes to the core once: the solid repeats its corners many times.
function carryUnique(carry: BendMapper, bend: JsonObject, points: readonly Vec3[]): Vec3[] | null {
  const index = new Map<string, number>();
  const unique: Vec3[] = [];
  const slots = points.map((p) => {
    const key = `${p.x},${p.y},${p.z}`;
    let at = index.get(key);
    if (at === undefined) {
      at = unique.length;
      index.set(key, at);
      unique.push(p);
    }
    return at;
  });
  const carried = carry(bend, unique);
  if (!carried || carried.length !== unique.length) return null;
  return slots.map((i) => carried[i]!);
}
