// Pure three.js building blocks for flat parts: placement, solid, edge lines, colours and looks.
import {
  BufferGeometry,
  Color,
  ExtrudeGeometry,
  Float32BufferAttribute,
  Matrix4,
  Path,
  Shape,
  Vector2,
} from 'three';
import type { FlatPartJson, Frame, RegionJson, Vec2 } from '../core/types';
import { materialColour, materialOpacity, materialSurface } from './materialLook';

/** Vertices turning at least this much show a vertical edge; gentler ones belong to a curve. */
export const kCreaseDegrees = 25;

// Millimetres: far below any cut a machine can make, far above float noise.
const kSamePointMm = 1e-6;
const kMinAreaMm2 = 1e-9;

const kSelectedPartColor = '#D8442A';
const kEdgeColor = '#53381A';
const kSelectedEdgeColor = '#7A1F10';
const kVoidColor = '#38BDF8';
const kVoidEdgeColor = '#0284C7';
const kVoidOpacity = 0.35;

/** The matrix taking local part coordinates (x, y, z) to origin + x·u + y·v + z·n. */
export function frameMatrix(frame: Frame): Matrix4 {
  const { origin: o, u, v, n } = frame;
  return new Matrix4().set(u.x, v.x, n.x, o.x, u.y, v.y, n.y, o.y, u.z, v.z, n.z, o.z, 0, 0, 0, 1);
}

/** Shoelace area: positive for counter-clockwise rings. */
export function signedArea(ring: readonly Vec2[]): number {
  let twice = 0;
  for (let i = 0; i < ring.length; i++) {
    const a = ring[i]!;
    const b = ring[(i + 1) % ring.length]!;
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

/**
 * The ring without non-finite points, repeated points or a repeated closing point, turned
 * counter-clockwise; null when nothing with an area is left.
 */
export function cleanRing(ring: readonly Vec2[]): Vec2[] | null {
  const points: Vec2[] = [];
  for (const p of ring) {
    if (!Number.isFinite(p.x) || !Number.isFinite(p.y)) continue;
    const last = points[points.length - 1];
    if (last && Math.hypot(p.x - last.x, p.y - last.y) <= kSamePointMm) continue;
    points.push(p);
  }
  while (points.length > 1) {
    const first = points[0]!;
    const last = points[points.length - 1]!;
    if (Math.hypot(first.x - last.x, first.y - last.y) > kSamePointMm) break;
    points.pop();
  }
  if (points.length < 3) return null;
  const area = signedArea(points);
  if (!(Math.abs(area) > kMinAreaMm2)) return null;
  return area > 0 ? points : points.reverse();
}

/** The usable rings of a region, all counter-clockwise; null when the outer ring is unusable. */
export function cleanRegion(region: RegionJson): { outer: Vec2[]; holes: Vec2[][] } | null {
  const outer = cleanRing(region.outer ?? []);
  if (!outer) return null;
  const holes: Vec2[][] = [];
  for (const hole of region.holes ?? []) {
    const clean = cleanRing(hole);
    if (clean) holes.push(clean);
  }
  return { outer, holes };
}

function emptyGeometry(): BufferGeometry {
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute([], 3));
  return geometry;
}

const usableThickness = (part: FlatPartJson) =>
  Number.isFinite(part.thickness) && part.thickness > 0;

const toVectors = (ring: readonly Vec2[]) => ring.map((p) => new Vector2(p.x, p.y));

/**
 * The part's solid in local coordinates: its outline with holes extruded from z = 0 to its
 * thickness. Parts with no usable outline or thickness give an empty geometry, never an error.
 */
export function partGeometry(part: FlatPartJson): BufferGeometry {
  const region = cleanRegion(part.nominal);
  if (!region || !usableThickness(part)) return emptyGeometry();
  const shape = new Shape(toVectors(region.outer));
  // Holes run against the outer ring, the way the triangulation expects them.
  for (const hole of region.holes) shape.holes.push(new Path(toVectors(hole).reverse()));
  return new ExtrudeGeometry(shape, {
    depth: part.thickness,
    bevelEnabled: false,
    steps: 1,
    curveSegments: 1,
  });
}

/** Degrees the path turns at b when going a → b → c; 0 when either side has no length. */
export function turnDegrees(a: Vec2, b: Vec2, c: Vec2): number {
  const ux = b.x - a.x;
  const uy = b.y - a.y;
  const vx = c.x - b.x;
  const vy = c.y - b.y;
  const lengths = Math.hypot(ux, uy) * Math.hypot(vx, vy);
  if (lengths === 0) return 0;
  const cosine = Math.min(1, Math.max(-1, (ux * vx + uy * vy) / lengths));
  return (Math.acos(cosine) * 180) / Math.PI;
}

function pushSegment(out: number[], a: Vec2, za: number, b: Vec2, zb: number): void {
  out.push(a.x, a.y, za, b.x, b.y, zb);
}

/** Both faces' copies of every edge, and the sides' creases at sharp vertices. */
function pushRing(out: number[], ring: readonly Vec2[], thickness: number): void {
  const count = ring.length;
  for (let i = 0; i < count; i++) {
    const previous = ring[(i + count - 1) % count]!;
    const point = ring[i]!;
    const next = ring[(i + 1) % count]!;
    pushSegment(out, point, 0, next, 0);
    pushSegment(out, point, thickness, next, thickness);
    if (turnDegrees(previous, point, next) >= kCreaseDegrees) {
      pushSegment(out, point, 0, point, thickness);
    }
  }
}

/** An open cut goes through the sheet: its line on both faces, and where it bends or ends. */
function pushOpenCut(out: number[], line: readonly Vec2[], thickness: number): void {
  const points = line.filter((p) => Number.isFinite(p.x) && Number.isFinite(p.y));
  if (points.length < 2) return;
  for (let i = 0; i + 1 < points.length; i++) {
    pushSegment(out, points[i]!, 0, points[i + 1]!, 0);
    pushSegment(out, points[i]!, thickness, points[i + 1]!, thickness);
  }
  for (let i = 0; i < points.length; i++) {
    const atEnd = i === 0 || i === points.length - 1;
    if (atEnd || turnDegrees(points[i - 1]!, points[i]!, points[i + 1]!) >= kCreaseDegrees) {
      pushSegment(out, points[i]!, 0, points[i]!, thickness);
    }
  }
}

/** Line segments outlining the part's solid in local coordinates, for a LineSegments object. */
export function partEdgeGeometry(part: FlatPartJson): BufferGeometry {
  const region = cleanRegion(part.nominal);
  if (!region || !usableThickness(part)) return emptyGeometry();
  const positions: number[] = [];
  for (const ring of [region.outer, ...region.holes]) pushRing(positions, ring, part.thickness);
  for (const line of part.openCuts ?? []) pushOpenCut(positions, line, part.thickness);
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(positions, 3));
  return geometry;
}

export type BodyKind = 'part' | 'void';

/** Everything about a body's materials that depends on its material and selection. */
export interface BodyLook {
  color: Color;
  edgeColor: Color;
  roughness: number;
  metalness: number;
  opacity: number;
  transparent: boolean;
  depthWrite: boolean;
  visible: boolean;
}

/** How a part or a void is drawn for its material id and whether it is selected. */
export function bodyLook(kind: BodyKind, materialId: string, selected: boolean): BodyLook {
  if (kind === 'void') {
    return {
      color: new Color(kVoidColor),
      edgeColor: new Color(kVoidEdgeColor),
      roughness: 0.72,
      metalness: 0.02,
      opacity: kVoidOpacity,
      transparent: true,
      depthWrite: false,
      visible: selected,
    };
  }
  const opacity = materialOpacity(materialId);
  // A see-through material writing depth would hide the parts behind it.
  const clear = opacity < 1;
  return {
    color: new Color(selected ? kSelectedPartColor : materialColour(materialId)),
    edgeColor: new Color(selected ? kSelectedEdgeColor : kEdgeColor),
    ...materialSurface(materialId),
    opacity,
    transparent: clear,
    depthWrite: !clear,
    visible: true,
  };
}

/**
 * The node ids on a part's path, read from its id: the node path, "/", the generator's local part
 * id and the pattern suffix; a pattern copy adds "#k" to its segment, a void split ":fragment:n".
 */
export function partPath(part: FlatPartJson): string[] {
  const segments = part.id.split(':fragment:')[0]!.split('/');
  segments.pop();
  return segments.map((segment) => segment.split('#')[0]!);
}

/** The node that made the part: the last one on its path. */
export function partNodeId(part: FlatPartJson): string | undefined {
  return partPath(part).at(-1);
}

/** A part is selected with its own node or with any group holding it. */
export function isPartSelected(part: FlatPartJson, selected: ReadonlySet<string>): boolean {
  return partPath(part).some((id) => selected.has(id));
}
