// The workspace's editing and viewing commands over the stores: delete, select all, isolate,
// hide, repeat, and the crossing diagnosis of two selected nodes.
import { Matrix4, Vector3 } from 'three';
import type { DocumentJson, FlatPartJson, Frame, JsonObject, ViewResultJson } from '../core/types';
import type { Stores } from '../state/stores';
import { frameMatrix, partPath } from '../view3d/parts';

type Pick2<K extends keyof Stores> = Pick<Stores, K>;

/** The node's parent, or null for the root and unknown nodes. */
export function parentOf(doc: DocumentJson, id: string): string | null {
  for (const node of Object.values(doc.nodes)) {
    if (node.children?.includes(id)) return node.id;
  }
  return null;
}

/** Ids from the root to the node, both included; empty when the node is not in the tree. */
export function pathTo(doc: DocumentJson, id: string): string[] {
  const path: string[] = [];
  let at: string | null = id;
  while (at !== null && doc.nodes[at]) {
    path.unshift(at);
    at = parentOf(doc, at);
  }
  return path[0] === doc.rootId ? path : [];
}

/** Deletes the selection with its subtrees in one edit; the toast text, or null when nothing. */
export function deleteSelection(stores: Pick2<'documentStore' | 'viewStore'>): string | null {
  const { selection, selected, view, select } = stores.viewStore.getState();
  if (view === 'boceto') return null;
  const documents = stores.documentStore.getState();
  const doc = documents.present;
  const wanted = selection.length > 0 ? selection : selected ? [selected] : [];
  const ids = wanted.filter((id) => id !== doc.rootId && doc.nodes[id]);
  if (ids.length === 0) return null;
  const names = ids.map((id) => doc.nodes[id]!.name);
  documents.beginGesture('eliminar');
  try {
    for (const id of ids) {
      // A node inside an already deleted subtree is gone with it.
      if (documents.present.nodes[id])
        stores.documentStore.getState().apply('deleteNode', { id }, 'eliminar');
    }
  } finally {
    stores.documentStore.getState().endGesture();
  }
  select(null);
  return ids.length === 1 ? `borrada «${names[0]}»` : `borradas ${ids.length} piezas`;
}

/** Every visible shape reached from the root, skipping hidden and invisible branches. */
export function selectAll(stores: Pick2<'documentStore' | 'viewStore'>): void {
  const doc = stores.documentStore.getState().present;
  const { hidden, select, addToSelection } = stores.viewStore.getState();
  const shapes: string[] = [];
  const walk = (id: string) => {
    const node = doc.nodes[id];
    if (!node || node.visible === false || hidden.has(id)) return;
    if (node.kind === 'shape') shapes.push(id);
    for (const child of node.children ?? []) walk(child);
  };
  walk(doc.rootId);
  select(null);
  addToSelection(shapes);
}

/** Hides everything but the root, the selected node, its ancestors and its descendants. */
export function isolate(stores: Pick2<'documentStore' | 'viewStore'>): void {
  const doc = stores.documentStore.getState().present;
  const { selected, setHidden } = stores.viewStore.getState();
  if (!selected || !doc.nodes[selected]) return;
  const keep = new Set(pathTo(doc, selected));
  const descend = (id: string) => {
    keep.add(id);
    for (const child of doc.nodes[id]?.children ?? []) descend(child);
  };
  descend(selected);
  setHidden(Object.keys(doc.nodes).filter((id) => !keep.has(id)));
}

const kRepeatGap = 10;
const kMinRepeatStep = 20;

/** The placement of a node's own space in the world: its ancestors' placements composed. */
function worldMatrix(doc: DocumentJson, id: string): Matrix4 {
  const m = new Matrix4();
  for (const at of pathTo(doc, id)) m.multiply(frameMatrix(doc.nodes[at]!.placement as Frame));
  return m;
}

/**
 * The step of "Repetir": the widest extent along x, in the parent's space, of the node's parts
 * plus a gap. A plate turned inside its parent is measured as it stands there, not in its own
 * plane, so the copies never overlap.
 */
export function repeatStep(
  doc: DocumentJson,
  nodeId: string,
  parts: readonly FlatPartJson[],
): number {
  const parent = parentOf(doc, nodeId);
  const toParent = parent ? worldMatrix(doc, parent).invert() : new Matrix4();
  let widest = 0;
  const point = new Vector3();
  for (const part of parts) {
    if (!partPath(part).includes(nodeId)) continue;
    const toWorld = frameMatrix(part.frame);
    let lo = Infinity;
    let hi = -Infinity;
    for (const p of part.nominal.outer) {
      for (const z of [0, part.thickness]) {
        point.set(p.x, p.y, z).applyMatrix4(toWorld).applyMatrix4(toParent);
        lo = Math.min(lo, point.x);
        hi = Math.max(hi, point.x);
      }
    }
    if (hi > lo) widest = Math.max(widest, hi - lo);
  }
  return Math.max(kMinRepeatStep, Math.round(widest + kRepeatGap));
}

/** Adds a pattern of three along x next to the selected node; the toast text, or null. */
export function repeat(
  stores: Pick2<'documentStore' | 'viewStore'>,
  result: ViewResultJson | null,
): string | null {
  const documents = stores.documentStore.getState();
  const doc = documents.present;
  const { selected, select } = stores.viewStore.getState();
  if (!selected || selected === doc.rootId || !doc.nodes[selected]) return null;
  const parent = parentOf(doc, selected) ?? doc.rootId;
  const step = repeatStep(doc, selected, result?.assembly?.parts ?? []);
  const name = doc.nodes[selected]!.name || 'Pieza';
  const source: JsonObject = {
    kind: 'pattern',
    params: {
      of: selected,
      mode: 'linear',
      count: 3,
      step: { x: step, y: 0, z: 0 },
      axis: 'z',
      center: { x: 0, y: 0, z: 0 },
      angle: 2 * Math.PI,
    },
  };
  const outcome = documents.apply('addNode', {
    parentId: parent,
    kind: 'shape',
    name: `${name} ×3`,
    source,
  });
  if ('message' in outcome) return outcome.message;
  if (outcome.result) select(outcome.result.id);
  return `«${name}»: 3 en total, cada ${step} mm. Cambiá el original y cambian todas; las medidas están en el panel de la izquierda.`;
}

/** "Sin unión · sin cortes", or the kinds of the cutting crossings between the two nodes. */
export function crossingDiagnosis(result: ViewResultJson | null, a: string, b: string): string {
  const owner = (path: unknown, node: string) =>
    typeof path === 'string' &&
    path
      .split(':fragment:')[0]!
      .split('/')
      .some((segment) => segment.split('#')[0] === node);
  const kinds: string[] = [];
  for (const crossing of result?.assembly?.crossings ?? []) {
    const c = crossing as { a?: unknown; b?: unknown; cut?: unknown; kind?: unknown };
    const between = (owner(c.a, a) && owner(c.b, b)) || (owner(c.a, b) && owner(c.b, a));
    if (!between || c.cut !== true) continue;
    const kind = typeof c.kind === 'string' && c.kind ? c.kind : 'sin dueño';
    if (!kinds.includes(kind)) kinds.push(kind);
  }
  return kinds.length === 0 ? 'Sin unión · sin cortes' : `Corte activo · ${kinds.join(' + ')}`;
}

/**
 * Fuses the two selected nodes' plates into the first one (or the one with a lid's pivot, which the
 * core keeps); the toast text, or null when there are not two selected.
 */
export function fuse(stores: Pick2<'documentStore' | 'viewStore'>): string | null {
  const { selection, select } = stores.viewStore.getState();
  if (selection.length !== 2) return null;
  const [a, b] = selection as [string, string];
  const outcome = stores.documentStore.getState().apply('fuseParts', { a, b }, `fundir:${a}`);
  if ('message' in outcome) return outcome.message || 'no se pueden fusionar';
  select(outcome.result?.keptId ?? a);
  return 'Fusionadas en una sola pieza · Ctrl+Z lo deshace';
}
