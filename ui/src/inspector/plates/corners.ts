// The corner record of a plate or sketch as the corner block edits it: a general bevel or
// rounding, and per-corner sizes found by their place along the outline.
import type { DocumentJson, NodeJson } from '../../core/types';

export type CornerKind = 'chamfer' | 'fillet';

export interface CornerException {
  at: number;
  size: number;
}

export interface CornerRecord {
  kind?: CornerKind;
  size?: number;
  except?: CornerException[];
  [field: string]: unknown;
}

/** Two places along the outline (fractions 0..1) are the same corner within this, cyclically. */
export const kCornerMatch = 0.0001;

export function sameCorner(a: number, b: number): boolean {
  const d = Math.abs(a - b) % 1;
  return Math.min(d, 1 - d) <= kCornerMatch;
}

export function readCorner(value: unknown): CornerRecord | null {
  return value && typeof value === 'object' ? (value as CornerRecord) : null;
}

export const kindOf = (c: CornerRecord | null): CornerKind =>
  c?.kind === 'fillet' ? 'fillet' : 'chamfer';

export function exceptionAt(c: CornerRecord | null, at: number): CornerException | undefined {
  return c?.except?.find((e) => sameCorner(e.at, at));
}

/** The record after an edit; null removes it (no size and no exceptions). */
function tidy(c: CornerRecord): CornerRecord | null {
  const except = c.except && c.except.length > 0 ? c.except : undefined;
  const size = c.size ?? 0;
  if (!(size > 0) && !except) return null;
  const out: CornerRecord = { ...c, kind: kindOf(c), size };
  if (except) out.except = except;
  else delete out.except;
  return out;
}

export function setGeneral(c: CornerRecord | null, kind: CornerKind, size: number) {
  return tidy({ ...(c ?? {}), kind, size });
}

/** The corner at `at` gets its own size, replacing the one it had. */
export function setException(c: CornerRecord | null, at: number, size: number) {
  const others = (c?.except ?? []).filter((e) => !sameCorner(e.at, at));
  return tidy({ ...(c ?? {}), kind: kindOf(c), except: [...others, { at, size }] });
}

/** The corner at `at` goes back to the general size. */
export function clearException(c: CornerRecord | null, at: number) {
  return tidy({
    ...(c ?? {}),
    kind: kindOf(c),
    except: (c?.except ?? []).filter((e) => !sameCorner(e.at, at)),
  });
}

/**
 * The note under a corner block with a size above 0, as pieces: numbers stay as they are, texts
 * are translated one by one; the count of sharp corners is bold.
 */
export function cornerNote(
  kind: CornerKind,
  sharp: number,
  convex: number,
): { bold?: number; pieces: (string | number)[] } {
  if (sharp > 0) {
    const one = sharp === 1;
    return {
      bold: sharp,
      pieces: [
        one ? 'esquina no acepta' : 'esquinas no aceptan',
        'esta medida y',
        one ? 'queda viva' : 'quedan vivas',
        ': el lado es más corto que el doble de lo pedido. Las demás sí.',
      ],
    };
  }
  return kind === 'chamfer'
    ? {
        pieces: [
          'Entra en las',
          convex,
          'puntas. Un rincón no se bisela: ahí el corte recto agregaría material en vez de sacarlo, y eso se arregla con un radio.',
        ],
      }
    : {
        pieces: [
          'Entra en todas las esquinas. En los rincones el radio saca material, que es donde la pieza se raja.',
        ],
      };
}

/** The effective thickness of a node: its own material's, else the document's. */
export function thicknessOf(doc: DocumentJson, node: NodeJson): number {
  const id = typeof node.materialId === 'string' ? node.materialId : null;
  const own =
    id && doc.materials && typeof doc.materials === 'object'
      ? (doc.materials as Record<string, { thickness?: number }>)[id]
      : undefined;
  return own?.thickness ?? doc.material.thickness;
}
