// Saving the sheet the layout view shows: SVG with part labels and DXF through the core's writers,
// and the one-page PDF; each through the page's save routing, whose text becomes the toast.
import type { VarkelCore } from '../core/core';
import { CoreError } from '../core/core';
import type { FlatPartJson, ReviewItem, SheetLayoutJson } from '../core/types';
import { languageStore } from '../i18n';
import type { Stores } from '../state/stores';
import { sheetFileName } from '../workspace/fileCommands';
import { saveFile, type SaveRoutes } from '../workspace/saveFile';
import { currentSheetIndex, documentMaterials, sheetForExport } from './sheetModel';

export type SheetFormat = 'svg' | 'dxf' | 'pdf';

/** Exporting is allowed with a current sheet and no grave finding of the review. */
export function exportBlocked(
  layout: SheetLayoutJson | null | undefined,
  sheetIndex: number,
  review: readonly ReviewItem[],
): boolean {
  return currentSheetIndex(layout, sheetIndex) < 0 || review.some((i) => i.level === 'grave');
}

/** The result the layout view shows and the document it was made for. */
function shown(stores: Stores) {
  const result = stores.evaluationStore.getState().result;
  const doc =
    (result && stores.scheduler.ownerOf(result)) ?? stores.documentStore.getState().present;
  return { result, doc };
}

/** The review of the manufacturing result shown now. */
export function currentReview(stores: Stores): ReviewItem[] {
  const { result, doc } = shown(stores);
  if (!result) return [];
  try {
    return stores.scheduler.reviewOf(doc, stores.viewStore.getState().hidden, true);
  } catch {
    return [];
  }
}

/** Writes the current sheet in the format and saves it; the toast's text, or null for nothing. */
export async function exportSheet(
  stores: Stores,
  core: VarkelCore,
  format: SheetFormat,
  routes: SaveRoutes,
): Promise<string | null> {
  // What is saved is the sheet on screen, never a layout computed anew.
  const { result, doc } = shown(stores);
  const { sheetIndex } = stores.viewStore.getState();
  const layout = result?.nesting;
  const index = currentSheetIndex(layout, sheetIndex);
  if (!layout || index < 0) return null;
  if (exportBlocked(layout, sheetIndex, currentReview(stores))) return null;
  const sheet = layout.sheets[index]!;
  const parts = new Map<string, FlatPartJson>((result.assembly?.parts ?? []).map((p) => [p.id, p]));
  const name = sheetFileName(doc.name, sheet.materialId, documentMaterials(doc), index, format);
  const payload = sheetForExport(sheet, parts);
  try {
    if (format === 'pdf') {
      const data = core.sheetPdf({
        modelName: doc.name,
        sheet: payload,
        language: languageStore.getState().idioma,
      });
      return await saveFile({ name, type: 'application/pdf', data }, routes);
    }
    const file = core.sheetFile({ format, sheet: payload });
    return await saveFile({ name, type: file.mediaType, text: file.text }, routes);
  } catch (error) {
    return error instanceof CoreError ? error.message : String(error);
  }
}
