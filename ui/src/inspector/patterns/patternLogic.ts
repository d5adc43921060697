// The pattern panels' own arithmetic: reading a pattern's parameters, the row of a linear
// repetition as the "Matriz" panel shows it, and the lines of the pattern section. Layouts (arcs,
// paths, angular steps) are the core's; these only turn a row's step into spacing and back.
import type { JsonObject, NodeJson } from '../../core/types';

export type Axis = 'x' | 'y' | 'z';
export const kAxes: readonly Axis[] = ['x', 'y', 'z'];

export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

export interface PatternParams {
  of: string;
  mode: 'linear' | 'circular' | 'trazo';
  count: number;
  step: Vec3;
  moveTo?: 'second' | 'last';
  axis: Axis;
  center: Vec3;
  angle: number;
  includeEnd?: boolean;
  moduleArc?: { width: number; gap: number; anchor: Vec3 };
  moduleTrace?: {
    guide: string;
    figure?: number;
    width: number;
    depth: number;
    anchor: Vec3;
    plate?: boolean;
    flipHeight?: boolean;
    flipOut?: boolean;
  };
  [field: string]: unknown;
}

const num = (v: unknown, fallback: number) =>
  typeof v === 'number' && Number.isFinite(v) ? v : fallback;

function vec(v: unknown, fallback: Vec3): Vec3 {
  if (!v || typeof v !== 'object') return fallback;
  const o = v as Partial<Vec3>;
  return { x: num(o.x, fallback.x), y: num(o.y, fallback.y), z: num(o.z, fallback.z) };
}

/** The pattern's parameters with their defaults filled in; null for any other node. */
export function patternParams(node: NodeJson | undefined): PatternParams | null {
  const source = node?.source;
  if (!source || source.kind !== 'pattern') return null;
  const p = (source.params ?? {}) as JsonObject;
  const mode = p.mode === 'circular' || p.mode === 'trazo' ? p.mode : 'linear';
  const axis = p.axis === 'x' || p.axis === 'y' ? p.axis : 'z';
  return {
    ...(p as object),
    of: typeof p.of === 'string' ? p.of : '',
    mode,
    count: num(p.count, 3),
    step: vec(p.step, { x: 50, y: 0, z: 0 }),
    axis,
    center: vec(p.center, { x: 0, y: 0, z: 0 }),
    angle: num(p.angle, 2 * Math.PI),
  } as PatternParams;
}

/** The node with its pattern parameters changed: the `set` of one updateNode. */
export function withParams(node: NodeJson, patch: Partial<PatternParams>): { source: JsonObject } {
  const source = node.source ?? {};
  const params = { ...((source.params ?? {}) as JsonObject), ...(patch as JsonObject) };
  return { source: { ...source, params } };
}

export const isFullTurn = (angle: number) => Math.abs(Math.abs(angle) - 2 * Math.PI) < 1e-8;

/** 1 when both ends of a partial sweep hold an instance, else 0. */
export const endsIncluded = (p: PatternParams) => (p.includeEnd && !isFullTurn(p.angle) ? 1 : 0);

/** A linear repetition seen as a row: its axis, sense, spacing and length. */
export interface Row {
  axis: Axis;
  sign: 1 | -1;
  /** |step| along the axis: to the second instance, or to the last one. */
  reach: number;
  toLast: boolean;
  count: number;
  spacing: number;
  length: number;
  /** The step lies on one axis. */
  straight: boolean;
}

export function rowOf(p: PatternParams): Row {
  const s = p.step;
  const axis = kAxes.reduce((best, a) => (Math.abs(s[a]) > Math.abs(s[best]) ? a : best), 'x');
  const others = kAxes.filter((a) => a !== axis);
  const reach = Math.abs(s[axis]);
  const toLast = p.moveTo === 'last';
  const count = Math.max(1, Math.floor(p.count));
  const spacing = toLast ? reach / Math.max(1, count - 1) : reach;
  return {
    axis,
    sign: s[axis] < 0 ? -1 : 1,
    reach,
    toLast,
    count,
    spacing,
    length: spacing * (count - 1),
    straight: others.every((a) => Math.abs(s[a]) < 1e-9),
  };
}

const onAxis = (axis: Axis, value: number): Vec3 => ({ x: 0, y: 0, z: 0, [axis]: value });

/** "Mover a": the step to the second or to the last instance, the copies staying in place. */
export function switchMoveTo(p: PatternParams, to: 'second' | 'last'): Partial<PatternParams> {
  const row = rowOf(p);
  const reach = to === 'last' ? row.length : row.spacing;
  return { moveTo: to, step: onAxis(row.axis, row.sign * reach) };
}

/** "Dirección": the same reach and sense along another axis (50 mm when there was none). */
export function setDirection(p: PatternParams, axis: Axis): Partial<PatternParams> {
  const row = rowOf(p);
  return { step: onAxis(axis, row.sign * (row.reach > 0 ? row.reach : 50)) };
}

export function flipSense(p: PatternParams): Partial<PatternParams> {
  const row = rowOf(p);
  return { step: onAxis(row.axis, -row.sign * row.reach) };
}

/** The reach typed in "Hasta la segunda" / "Hasta la última". */
export function setReach(p: PatternParams, reach: number): Partial<PatternParams> {
  const row = rowOf(p);
  return { step: onAxis(row.axis, row.sign * reach) };
}

/** "Enderezar": only the dominant component of a diagonal step. */
export function straighten(p: PatternParams): Partial<PatternParams> {
  const row = rowOf(p);
  return { step: onAxis(row.axis, p.step[row.axis]) };
}

const one = (x: number) => x.toFixed(1);

/** "Cada {p} mm · la fila ocupa {l} mm" and the space left between pieces, when known. */
export function rowLines(
  row: Row,
  extent: number | null,
): { text: string; values: Record<string, string> }[] {
  const lines: { text: string; values: Record<string, string> }[] = [
    {
      text: 'Cada {p} mm · la fila ocupa {l} mm',
      values: { p: one(row.spacing), l: one(row.length) },
    },
  ];
  if (extent !== null && Number.isFinite(extent)) {
    const h = row.spacing - extent;
    lines.push(
      h < 0
        ? { text: 'Se enciman {h} mm', values: { h: one(-h) } }
        : { text: '{h} mm entre pieza y pieza', values: { h: one(h) } },
    );
  }
  return lines;
}

/** The last line of the pattern section. */
export function copiesLine(count: number): { text: string; values?: Record<string, number> } {
  const total = Math.max(1, Math.floor(count));
  if (total === 1) return { text: 'Con una sola no hay copias: subí el total.' };
  const n = total - 1;
  return {
    text:
      n === 1
        ? '{n} copia más el original. Todas se cortan de verdad: van al despiece y al recuento.'
        : '{n} copias más el original. Todas se cortan de verdad: van al despiece y al recuento.',
    values: { n },
  };
}

/** "Paso angular:" and "Radio calculado:" as the section shows them, from the core's read-out. */
export function angularLines(readout: { stepDegrees?: number; radius?: number } | null): {
  radius: string | null;
  step: string | null;
} {
  const fixed = (x: number | undefined) =>
    x !== undefined && Number.isFinite(x) ? x.toFixed(2) : null;
  return { radius: fixed(readout?.radius), step: fixed(readout?.stepDegrees) };
}

/** Degrees shown for a sweep stored in radians. */
export const degrees = (radians: number) => (radians * 180) / Math.PI;
export const radians = (deg: number) => (deg * Math.PI) / 180;
