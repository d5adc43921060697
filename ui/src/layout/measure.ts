// Measuring on the sheet drawing: the stroke under the pointer read as a straight line, an arc or a
// circle, the same measure on the part's nominal outline ("in the wood"), snapping and the ruler.
import type { FlatPartJson, SheetJson, Vec2 } from '../core/types';
import { itemPartId, placedPoint } from './sheetModel';

export interface Stroke {
  points: Vec2[];
  closed: boolean;
  item: number;
}

export type Measure =
  | { kind: 'recta'; length: number; angle: number; dx: number; dy: number }
  | { kind: 'circulo'; diameter: number }
  | { kind: 'curva'; length: number; radius: number };

export interface Hovered {
  stroke: Stroke;
  segment: number;
  measure: Measure;
  /** The run measured, for highlighting. */
  run: Vec2[];
}

const kMinTurn = (0.5 * Math.PI) / 180;
const kMaxTurn = (25 * Math.PI) / 180;

/** Every ring of every cut region (closed) and every open cut (open) of the sheet. */
export function sheetStrokes(sheet: SheetJson): Stroke[] {
  const out: Stroke[] = [];
  sheet.items.forEach((item, i) => {
    for (const region of item.cut) {
      out.push({ points: region.outer, closed: true, item: i });
      for (const hole of region.holes) out.push({ points: hole, closed: true, item: i });
    }
    for (const line of item.openCuts ?? []) out.push({ points: line, closed: false, item: i });
  });
  return out;
}

const dist = (a: Vec2, b: Vec2) => Math.hypot(b.x - a.x, b.y - a.y);

function segmentCount(stroke: Stroke): number {
  const n = stroke.points.length;
  return stroke.closed ? (n >= 3 ? n : 0) : Math.max(0, n - 1);
}

function segmentEnds(stroke: Stroke, k: number): [Vec2, Vec2] {
  const n = stroke.points.length;
  return [stroke.points[k]!, stroke.points[(k + 1) % n]!];
}

export function distanceToSegment(p: Vec2, a: Vec2, b: Vec2): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const l2 = dx * dx + dy * dy;
  const t = l2 > 0 ? Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2)) : 0;
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** The signed turn at vertex v of the stroke and its two segment lengths; null at an open end. */
function turnAt(stroke: Stroke, v: number): { turn: number; smooth: boolean } | null {
  const n = stroke.points.length;
  if (!stroke.closed && (v <= 0 || v >= n - 1)) return null;
  const a = stroke.points[(v - 1 + n) % n]!;
  const b = stroke.points[v % n]!;
  const c = stroke.points[(v + 1) % n]!;
  const l1 = dist(a, b);
  const l2 = dist(b, c);
  if (l1 === 0 || l2 === 0) return { turn: 0, smooth: false };
  const cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
  const dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
  const turn = Math.atan2(cross, dot);
  const size = Math.abs(turn);
  const smooth = size >= kMinTurn && size <= kMaxTurn && Math.max(l1, l2) < 2 * Math.min(l1, l2);
  return { turn, smooth };
}

function circumradius(a: Vec2, b: Vec2, c: Vec2): number {
  const ab = dist(a, b);
  const bc = dist(b, c);
  const ca = dist(c, a);
  const cross = Math.abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  return cross < 1e-12 ? Infinity : (ab * bc * ca) / (2 * cross);
}

/** Reads segment k of the stroke: a straight line, or the smooth run it belongs to. */
export function classify(stroke: Stroke, k: number): { measure: Measure; run: Vec2[] } {
  const n = stroke.points.length;
  const count = segmentCount(stroke);
  const [a, b] = segmentEnds(stroke, k);
  const start = turnAt(stroke, k);
  const end = turnAt(stroke, k + 1);
  if (!start?.smooth && !end?.smooth) {
    let angle = (Math.atan2(b.y - a.y, b.x - a.x) * 180) / Math.PI;
    angle = ((angle % 180) + 180) % 180;
    return {
      measure: {
        kind: 'recta',
        length: dist(a, b),
        angle,
        dx: Math.abs(b.x - a.x),
        dy: Math.abs(b.y - a.y),
      },
      run: [a, b],
    };
  }
  let sign = 0;
  const joins = (t: { turn: number; smooth: boolean } | null) => {
    if (!t?.smooth) return false;
    const s = Math.sign(t.turn);
    if (sign === 0) sign = s;
    return s === sign;
  };
  let first = k;
  let last = k;
  let segments = 1;
  // Backwards over smooth vertices, then forwards, never past the whole ring.
  while (segments < count && joins(turnAt(stroke, first))) {
    first = stroke.closed ? (first - 1 + count) % count : first - 1;
    segments++;
  }
  while (segments < count && joins(turnAt(stroke, last + 1))) {
    last = stroke.closed ? (last + 1) % count : last + 1;
    segments++;
  }
  const run: Vec2[] = [];
  let length = 0;
  for (let s = 0; s < segments; s++) {
    const index = (first + s) % (stroke.closed ? count : Infinity);
    const [p, q] = segmentEnds(stroke, index);
    if (s === 0) run.push(p);
    run.push(q);
    length += dist(p, q);
  }
  if (stroke.closed && segments >= count) {
    const p0 = run[0]!;
    const p1 = run[Math.floor(n / 3)]!;
    const p2 = run[Math.floor((2 * n) / 3)]!;
    return { measure: { kind: 'circulo', diameter: 2 * circumradius(p0, p1, p2) }, run };
  }
  const middle = run[Math.floor((run.length - 1) / 2)]!;
  return {
    measure: { kind: 'curva', length, radius: circumradius(run[0]!, middle, run.at(-1)!) },
    run,
  };
}

/** The nearest stroke segment within the radius, read. */
export function hover(strokes: readonly Stroke[], p: Vec2, radius: number): Hovered | null {
  let best: { stroke: Stroke; segment: number; d: number } | null = null;
  for (const stroke of strokes) {
    const count = segmentCount(stroke);
    for (let k = 0; k < count; k++) {
      const [a, b] = segmentEnds(stroke, k);
      const d = distanceToSegment(p, a, b);
      if (d <= radius && (!best || d < best.d)) best = { stroke, segment: k, d };
    }
  }
  if (!best) return null;
  const { measure, run } = classify(best.stroke, best.segment);
  return { stroke: best.stroke, segment: best.segment, measure, run };
}

/** The item's nominal outline (outer ring and holes) carried onto the sheet. */
export function nominalStrokes(
  sheet: SheetJson,
  item: number,
  parts: ReadonlyMap<string, FlatPartJson>,
): Stroke[] {
  const placed = sheet.items[item];
  const part = placed ? parts.get(itemPartId(placed)) : undefined;
  if (!placed || !part) return [];
  const move = (ring: Vec2[]) => ring.map((q) => placedPoint(placed.rotation, placed.shift, q));
  return [part.nominal.outer, ...part.nominal.holes].map((ring) => ({
    points: move(ring),
    closed: true,
    item,
  }));
}

/** The same measure on the nominal outline: what the part measures once cut. */
export function inTheWood(
  hovered: Hovered,
  sheet: SheetJson,
  parts: ReadonlyMap<string, FlatPartJson>,
  kerf: number,
): Measure | null {
  if (!hovered.stroke.closed) {
    if (hovered.measure.kind !== 'recta') return null;
    return { ...hovered.measure, length: hovered.measure.length + kerf };
  }
  const [a, b] = segmentEnds(hovered.stroke, hovered.segment);
  const mid = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
  const nominal = nominalStrokes(sheet, hovered.stroke.item, parts);
  let best: { stroke: Stroke; segment: number; d: number } | null = null;
  for (const stroke of nominal) {
    const count = segmentCount(stroke);
    for (let k = 0; k < count; k++) {
      const [p, q] = segmentEnds(stroke, k);
      const d = distanceToSegment(mid, p, q);
      if (d <= kerf + 0.05 && (!best || d < best.d)) best = { stroke, segment: k, d };
    }
  }
  return best ? classify(best.stroke, best.segment).measure : null;
}

/** The stroke vertex nearest the point within the radius. */
export function snapPoint(strokes: readonly Stroke[], p: Vec2, radius: number): Vec2 | null {
  let best: Vec2 | null = null;
  let bestD = radius;
  for (const stroke of strokes) {
    for (const q of stroke.points) {
      const d = dist(p, q);
      if (d <= bestD) {
        best = q;
        bestD = d;
      }
    }
  }
  return best;
}

const mm = (x: number) => x.toFixed(2);

/** A measure as the read-out writes it; millimetres with 2 decimals, angles with 1. */
export function measureText(m: Measure): string {
  switch (m.kind) {
    case 'recta':
      return `Recta ${mm(m.length)} mm · ${m.angle.toFixed(1)}° · Δx ${mm(m.dx)} · Δy ${mm(m.dy)}`;
    case 'circulo':
      return `Círculo Ø ${mm(m.diameter)} mm`;
    case 'curva':
      return `Curva ${mm(m.length)} mm · radio ${Number.isFinite(m.radius) ? `${mm(m.radius)} mm` : '∞'}`;
  }
}

export function rulerText(a: Vec2, b: Vec2): [string, string] {
  return [
    `Distancia ${mm(dist(a, b))} mm`,
    `Δx ${mm(Math.abs(b.x - a.x))} · Δy ${mm(Math.abs(b.y - a.y))}`,
  ];
}
