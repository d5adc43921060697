// "Localizar pieza": what a review item points at, shown, selected and framed.
import type { DocumentJson, ReviewItem, SheetLayoutJson } from '../core/types';
import { itemPartId, partPathOf } from './sheetModel';

export interface Located {
  /** The item's nodes that exist, in order: the selection, the first one `selected`. */
  nodes: string[];
  /** The groups holding them, up the tree: expanded and shown. */
  groups: string[];
  /** The sheet holding one of the item's parts, or null (the 3D view then shows them). */
  sheet: number | null;
}

function parentsOf(doc: DocumentJson): Map<string, string> {
  const parents = new Map<string, string>();
  for (const node of Object.values(doc.nodes)) {
    for (const child of node.children ?? []) parents.set(child, node.id);
  }
  return parents;
}

export function locate(
  item: ReviewItem,
  doc: DocumentJson,
  layout: SheetLayoutJson | null | undefined,
): Located {
  const wanted = [
    ...(item.nodeIds ?? []),
    ...(item.partIds ?? []).map((id) => partPathOf(id).at(-1) ?? ''),
  ];
  const nodes = [...new Set(wanted)].filter((id) => id && id in doc.nodes);
  const parents = parentsOf(doc);
  const groups: string[] = [];
  for (const id of nodes) {
    for (let up = parents.get(id); up !== undefined; up = parents.get(up)) {
      if (!groups.includes(up)) groups.push(up);
    }
  }
  const partIds = new Set(item.partIds ?? []);
  const nodeSet = new Set(item.nodeIds ?? []);
  let sheet: number | null = null;
  layout?.sheets.some((s, index) => {
    const holds = s.items.some((placed) => {
      const id = itemPartId(placed);
      return partIds.has(id) || partPathOf(id).some((n) => nodeSet.has(n));
    });
    if (holds) sheet = index;
    return holds;
  });
  return { nodes, groups, sheet };
}
