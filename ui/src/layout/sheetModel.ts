// What the layout view reads from a manufacturing result: the current sheet, each item's part, the
// labels drawn on the parts, the sheet's material and the summaries of layouts.
import type {
  DocumentJson,
  FlatPartJson,
  MaterialJson,
  RegionJson,
  SheetItemJson,
  SheetJson,
  SheetLayoutJson,
  Vec2,
} from '../core/types';
import type { SheetMaterial } from '../workspace/fileCommands';

/** The sheet shown: number min(sheetIndex, count − 1); none without sheets. */
export function currentSheetIndex(layout: SheetLayoutJson | null | undefined, index: number) {
  const count = layout?.sheets.length ?? 0;
  if (count === 0) return -1;
  return Math.max(0, Math.min(index, count - 1));
}

export function itemPartId(item: SheetItemJson): string {
  return typeof item.part === 'string' ? item.part : item.part.id;
}

/** The document's main material, then its further materials. */
export function documentMaterials(doc: DocumentJson): MaterialJson[] {
  const further = (doc.materials ?? {}) as Record<string, MaterialJson>;
  return [doc.material, ...Object.values(further).filter((m) => m && typeof m === 'object')];
}

/** The material of a sheet: its own record, else the document's main material. */
export function sheetMaterial(doc: DocumentJson, materialId: string): MaterialJson {
  return documentMaterials(doc).find((m) => m.id === materialId) ?? doc.material;
}

/** The label on a sheet button: "{name} · {thickness} mm". */
export function materialText(material: SheetMaterial): string {
  return `${material.name ?? ''} · ${material.thickness ?? ''} mm`;
}

/** The sheet as the core's writers read it: each item's part with its label. */
export function sheetForExport(sheet: SheetJson, parts: ReadonlyMap<string, FlatPartJson>) {
  return {
    ...sheet,
    items: sheet.items.map((item) => {
      const id = itemPartId(item);
      return { ...item, part: { id, label: parts.get(id)?.label ?? '' } };
    }),
  };
}

export function regionArea(region: RegionJson): number {
  const ring = (points: Vec2[]) => {
    let a = 0;
    for (let i = 0; i < points.length; i++) {
      const p = points[i]!;
      const q = points[(i + 1) % points.length]!;
      a += p.x * q.y - q.x * p.y;
    }
    return Math.abs(a) / 2;
  };
  return ring(region.outer) - region.holes.reduce((sum, h) => sum + ring(h), 0);
}

export interface Box {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

/** Bounding box of the outer rings of the item's cut regions; null without any. */
export function cutBox(item: SheetItemJson): Box | null {
  let box: Box | null = null;
  for (const region of item.cut) {
    for (const p of region.outer) {
      box ??= { minX: p.x, minY: p.y, maxX: p.x, maxY: p.y };
      box.minX = Math.min(box.minX, p.x);
      box.minY = Math.min(box.minY, p.y);
      box.maxX = Math.max(box.maxX, p.x);
      box.maxY = Math.max(box.maxY, p.y);
    }
  }
  return box;
}

export interface ItemLabel {
  text: string;
  /** The number shown, when there is one. */
  number: number | null;
}

/**
 * Each item's label: the part's number, " · ", its label, and " ×{count}" when several identical
 * parts share the number. Parts the evaluation did not number are numbered here over the sheet:
 * identical outlines share a number, given by decreasing area.
 */
export function itemLabels(
  sheet: SheetJson,
  parts: ReadonlyMap<string, FlatPartJson>,
): ItemLabel[] {
  const groups = new Map<string, { area: number; items: number[] }>();
  sheet.items.forEach((item, i) => {
    const part = parts.get(itemPartId(item));
    if (!part || numberOf(part)) return;
    const key = part.nominalHash ?? JSON.stringify(part.nominal);
    const group = groups.get(key) ?? { area: regionArea(part.nominal), items: [] };
    group.items.push(i);
    groups.set(key, group);
  });
  const local = new Map<number, { n: number; count: number }>();
  [...groups.values()]
    .sort((a, b) => b.area - a.area)
    .forEach((group, k) => {
      for (const i of group.items) local.set(i, { n: k + 1, count: group.items.length });
    });
  return sheet.items.map((item, i) => {
    const part = parts.get(itemPartId(item));
    const label = part?.label ?? itemPartId(item);
    const number = (part && numberOf(part)) ?? local.get(i) ?? null;
    if (!number) return { text: label, number: null };
    const times = number.count > 1 ? ` ×${number.count}` : '';
    return { text: `${number.n} · ${label}${times}`, number: number.n };
  });
}

function numberOf(part: FlatPartJson): { n: number; count: number } | null {
  const n = part.number as { n?: unknown; count?: unknown } | undefined;
  if (!n || typeof n.n !== 'number') return null;
  return { n: n.n, count: typeof n.count === 'number' ? n.count : 1 };
}

/** Where a point of a part's flat coordinates lands on the sheet: turned, then shifted. */
export function placedPoint(rotation: number, shift: Vec2, p: Vec2): Vec2 {
  const quarter = (((Math.round(rotation / 90) % 4) + 4) % 4) as 0 | 1 | 2 | 3;
  const [x, y] =
    quarter === 0
      ? [p.x, p.y]
      : quarter === 1
        ? [-p.y, p.x]
        : quarter === 2
          ? [-p.x, -p.y]
          : [p.y, -p.x];
  return { x: x + shift.x, y: y + shift.y };
}

/** "{n} planchas · {u}% aprovechado · {s}% sobrante", and " · {n} sin ubicar" when some are left. */
export function layoutSummary(layout: SheetLayoutJson): string {
  const used = layout.usage * 100;
  let text = `${layout.sheets.length} planchas · ${used.toFixed(1)}% aprovechado · ${(100 - used).toFixed(1)}% sobrante`;
  if (layout.unplaced.length > 0) text += ` · ${layout.unplaced.length} sin ubicar`;
  return text;
}

/** The node ids on a part's path: its id without the local part id, pattern and void suffixes. */
export function partPathOf(partId: string): string[] {
  const segments = partId.split(':fragment:')[0]!.split('/');
  segments.pop();
  return segments.map((segment) => segment.split('#')[0]!);
}
