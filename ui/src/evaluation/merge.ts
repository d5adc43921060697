// Merging a new view result into the previous one so that unchanged parts keep their records.
import type { FlatPartJson, ViewResultJson } from '../core/types';

/** Plain structural equality of JSON values: numbers, texts, arrays and records. */
export function deepEqual(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    if (a.length !== other.length) return false;
    for (let i = 0; i < a.length; i++) if (!deepEqual(a[i], other[i])) return false;
    return true;
  }
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  const keys = Object.keys(x);
  if (keys.length !== Object.keys(y).length) return false;
  for (const key of keys) {
    if (!Object.hasOwn(y, key) || !deepEqual(x[key], y[key])) return false;
  }
  return true;
}

// The core fingerprints every part; parts that came without one are compared field by field.
function samePart(a: FlatPartJson, b: FlatPartJson): boolean {
  if (a.contentHash !== undefined && b.contentHash !== undefined) {
    return a.contentHash === b.contentHash;
  }
  return deepEqual(a, b);
}

function sameNominal(a: FlatPartJson, b: FlatPartJson): boolean {
  if (a.nominalHash !== undefined && b.nominalHash !== undefined) {
    return a.nominalHash === b.nominalHash;
  }
  return deepEqual(a.nominal, b.nominal);
}

/** The new list with the previous records kept where nothing changed; `same` when none moved. */
function mergeParts(
  previous: FlatPartJson[],
  next: FlatPartJson[],
): { parts: FlatPartJson[]; same: boolean } {
  const byId = new Map(previous.map((p) => [p.id, p]));
  let same = previous.length === next.length;
  const parts = next.map((part, i) => {
    const old = byId.get(part.id);
    if (old === undefined) {
      same = false;
      return part;
    }
    if (samePart(old, part)) {
      if (previous[i] !== old) same = false;
      return old;
    }
    same = false;
    return sameNominal(old, part) ? { ...part, nominal: old.nominal } : part;
  });
  return { parts, same };
}

/**
 * The new result, reusing every part record that did not change, the outline record of parts
 * that only moved, and the whole previous assembly when nothing in it changed.
 */
export function mergeResults(
  previous: ViewResultJson | null | undefined,
  next: ViewResultJson,
): ViewResultJson {
  const before = previous?.assembly;
  const after = next.assembly;
  if (!before || !after) return next;
  const parts = mergeParts(before.parts, after.parts);
  const voids = mergeParts(before.voids, after.voids);
  const { parts: _p, voids: _v, ...restBefore } = before;
  const { parts: _q, voids: _w, ...restAfter } = after;
  if (parts.same && voids.same && deepEqual(restBefore, restAfter)) {
    return { ...next, assembly: before };
  }
  return { ...next, assembly: { ...after, parts: parts.parts, voids: voids.parts } };
}
