// The ranges, stored values and small figures of the generator panels that depend on the node's
// thickness and on its other parameters. Geometry of the generators themselves (diameters, roofs,
// pivot holes, warnings) is asked of the core; only the panels' own rules live here.

export interface Range {
  min: number;
  max: number;
}

/**
 * A range widened to hold the value the model already has: a value set by the program (a lid
 * fitted to a box, a file) is never clamped just because a slider was touched.
 */
export function rangeIncluding(min: number, max: number, value: number): Range {
  if (!Number.isFinite(value)) return { min, max };
  return { min: Math.min(min, value), max: Math.max(max, value) };
}

const finite = (x: unknown): x is number => typeof x === 'number' && Number.isFinite(x);

/** A number parameter, or the fallback when absent or not a number. */
export function num(params: Record<string, unknown>, key: string, fallback: number): number {
  const value = params[key];
  return finite(value) ? value : fallback;
}

// --- Box with a sliding lid -----------------------------------------------------------------

/** The slide play the box shows: its own, else the fit's moving play, at least 0.2. */
export function boxSlidePlay(
  params: Record<string, unknown>,
  fit: { clearance?: number; play?: number },
): number {
  if (finite(params.slidePlay)) return params.slidePlay;
  const moving = finite(fit.play) ? fit.play : (fit.clearance ?? 0) + 0.2;
  return Math.max(0.2, moving);
}

/** The narrowest guide that holds the lid: rounded up to half millimetres. */
export const guideMin = (t: number, play: number) => Math.ceil(2 * (t + play / 2 + 1.5)) / 2;

/** The range of a side or back guide along a wall of that length. */
export function guideRange(t: number, play: number, wall: number): Range {
  const min = guideMin(t, play);
  return { min, max: Math.max(min + 0.5, wall / 3) };
}

/** What a guide shows while it is not set. */
export const guideShown = (t: number, play: number) => Math.max(2 * t, t + play / 2 + 1.5);

/** The box's parameters after a new slide play: set guides below the new minimum are raised. */
export function withSlidePlay(
  params: Record<string, unknown>,
  t: number,
  play: number,
): Record<string, unknown> {
  const min = guideMin(t, play);
  const next: Record<string, unknown> = { ...params, slidePlay: play };
  for (const key of ['guideWidth', 'guideBackWidth']) {
    const set = next[key];
    if (finite(set) && set < min) next[key] = min;
  }
  return next;
}

// --- Lids -----------------------------------------------------------------------------------

/** "Posición del eje" of a T lid: from t until the arm still fits before the back edge. */
export function pivotOffsetRange(t: number, depth: number, armWidth: number): Range {
  return { min: t, max: Math.max(t, depth - armWidth - 0.5) };
}

/** The ranges of the stepped lid's arm, arm width, shoulder and neck. */
export function steppedLidRanges(
  t: number,
  p: { width: number; depth: number; armReach: number; shoulderInset: number; neckDepth: number },
): Record<'armReach' | 'armDepth' | 'shoulderInset' | 'neckDepth', Range> {
  return {
    armReach: { min: t, max: Math.max(t, p.shoulderInset) },
    armDepth: { min: 0.5, max: Math.max(0.5, p.depth - p.neckDepth - 0.5) },
    shoulderInset: { min: p.armReach, max: Math.max(p.armReach, p.width / 3) },
    neckDepth: { min: t, max: Math.max(t, p.depth / 3) },
  };
}

/** A length with at most one decimal, trailing zeros dropped: 194, 113.7. */
export const oneDecimal = (x: number) => String(Math.round(x * 10) / 10);

// --- Axle and pin ---------------------------------------------------------------------------

/** The discs a cut axle is stacked from. */
export const axleDiscs = (length: number, t: number) => Math.max(1, Math.ceil(length / t));

/** The layers a pin crosses when its length is a whole number of them (within 0.05), else 0. */
export function pinLayers(length: number, t: number): number {
  const n = Math.round(length / t);
  return n >= 1 && Math.abs(n * t - length) <= 0.05 ? n : 0;
}

// --- Gears and wheels -----------------------------------------------------------------------

/** A wheel's spokes as stored: one or two spokes cannot hold a hub, they become none. */
export const wheelSpokes = (n: number) => (n === 1 || n === 2 ? 0 : n);

/** A laminated wheel's rim holes as stored: one or two become three. */
export const rimHoles = (n: number) => (n === 1 || n === 2 ? 3 : n);

/** The flat wheel's ranges that follow its other sizes (hub radius from the core). */
export function wheelRanges(p: {
  outer: number;
  inner: number;
  tread: number;
  hubRadius: number;
}): Record<'inner' | 'tread' | 'bore', Range> {
  const hub = Math.ceil(p.hubRadius);
  return {
    inner: { min: hub + 2, max: Math.max(hub + 3, Math.floor(p.outer - p.tread - 1)) },
    tread: { min: 1, max: Math.max(2, Math.floor(p.outer - p.inner - 1)) },
    bore: { min: 0, max: Math.max(1, Math.floor(2 * (p.inner - 2))) },
  };
}

/** The largest bore of a gear: 1.7 root radii, at least 1. */
export const gearBoreMax = (rootRadius: number) => Math.max(1, Math.floor(1.7 * rootRadius));

/** The tire wheel's parameters after a change of its ring count: the rim never has more. */
export function withTireLayers(
  params: Record<string, unknown>,
  layers: number,
): Record<string, unknown> {
  const next: Record<string, unknown> = { ...params, layers };
  if (num(params, 'rimLayers', 2) > layers) next.rimLayers = layers;
  return next;
}

// --- Frame and panel tube -------------------------------------------------------------------

/** The widest border a frame of that size keeps a window with. */
export const frameBorderMax = (width: number, height: number) =>
  Math.max(1, Math.floor(Math.min(width, height) / 2) - 1);

/** The frame's parameters after a change of width or height: the border is lowered to fit. */
export function withFrameSize(
  params: Record<string, unknown>,
  key: 'width' | 'height',
  value: number,
): Record<string, unknown> {
  const next: Record<string, unknown> = { ...params, [key]: value };
  const b = frameBorderMax(num(next, 'width', 120), num(next, 'height', 80));
  if (num(next, 'border', 20) > b) next.border = b;
  return next;
}

/** The panels a tube's arc really takes, and the arc they cover in degrees. */
export function tubeArc(count: number, span: number): { panels: number; degrees: number } {
  const panels = Math.max(1, Math.round((count * span) / 360));
  return { panels, degrees: (panels * 360) / count };
}
