// Reading and showing the numbers of the numeric controls.

/** As many decimals as the step carries: 1 → 0, 0.5 → 1, 0.25 and 0.01 → 2. */
export function decimalsOfStep(step: number): number {
  if (!Number.isFinite(step) || step <= 0) return 0;
  for (let decimals = 0; decimals < 6; decimals++) {
    const scaled = step * 10 ** decimals;
    if (Math.abs(scaled - Math.round(scaled)) < 1e-9 * Math.max(1, scaled)) return decimals;
  }
  return 6;
}

/** A typed draft as a number: a comma is a decimal point; anything else than a number is null. */
export function readDraft(text: string): number | null {
  const cleaned = text.trim().replace(',', '.');
  if (cleaned === '' || !/^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i.test(cleaned)) return null;
  const value = Number(cleaned);
  return Number.isFinite(value) ? value : null;
}

export const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));

/**
 * The half-range of a position slider: at least 400 mm, and wide enough for the node's own
 * position and for the model's extent, so that touching the slider never moves the part.
 */
export function positionLimit(value: number, extent: number): number {
  const needed = Math.max(400, Math.abs(value), Math.abs(extent));
  return Math.ceil(needed / 100) * 100;
}
