// The inside of a selected box: what fits in it, shown beside its outside measures.
import type { DocumentJson, MaterialJson } from '../core/types';

/** The material a node is cut from: its own when it names one the model holds, else the default. */
export function materialOf(doc: DocumentJson, nodeId: string): MaterialJson {
  const node = doc.nodes[nodeId];
  const own = node?.kind === 'shape' ? (node.materialId as string | undefined) : undefined;
  if (!own || own === doc.material.id) return doc.material;
  const materials = (doc.materials ?? {}) as Record<string, MaterialJson>;
  return materials[own] ?? doc.material;
}

/** Inner sizes of a box, millimetres: floor to the lid's underside, and the wall thickness. */
export interface InnerBox {
  width: number;
  depth: number;
  /** Height of the inner top: under the lid when there is one, else the wall tops. */
  top: number;
  /** Height of the inner floor: the base's thickness. */
  floor: number;
}

/** The inner sizes when exactly one box node is selected; null otherwise. */
export function innerBox(
  doc: DocumentJson | undefined,
  selected: readonly string[],
): InnerBox | null {
  if (!doc || selected.length !== 1) return null;
  const node = doc.nodes[selected[0]!];
  const source = node?.source as { kind?: string; params?: Record<string, unknown> } | undefined;
  if (source?.kind !== 'box') return null;
  const p = source.params ?? {};
  const number = (key: string, fallback: number) =>
    typeof p[key] === 'number' && Number.isFinite(p[key]) ? (p[key] as number) : fallback;
  const t = materialOf(doc, node!.id).thickness;
  const height = number('height', 70);
  const top = p.lid === false ? height : height - t;
  return {
    width: number('width', 180) - 2 * t,
    depth: number('depth', 110) - 2 * t,
    top,
    floor: t,
  };
}
