// The layout view's pane: the current sheet of the manufacturing result, drawn by SheetView.
import { useMemo } from 'react';
import type { FlatPartJson } from '../core/types';
import { useDocument, useEvaluation, useStores, useView } from '../state/storesContext';
import { SheetView } from './SheetView';
import { currentSheetIndex, sheetMaterial } from './sheetModel';

export default function LayoutPane() {
  const stores = useStores();
  const result = useEvaluation((s) => s.result);
  const present = useDocument((s) => s.present);
  const sheetIndex = useView((s) => s.sheetIndex);
  const selected = useView((s) => s.selected);
  const layout = result?.nesting ?? null;
  const index = currentSheetIndex(layout, sheetIndex);
  const assemblyParts = result?.assembly?.parts;
  const parts = useMemo(
    () => new Map<string, FlatPartJson>((assemblyParts ?? []).map((p) => [p.id, p])),
    [assemblyParts],
  );
  if (!layout || index < 0) return null;
  const sheet = layout.sheets[index]!;
  const kerf = Number(sheetMaterial(present, sheet.materialId).kerf) || 0;
  return (
    <SheetView
      sheet={sheet}
      parts={parts}
      kerf={kerf}
      selected={selected}
      onSelectNode={(id) => stores.viewStore.getState().select(id)}
    />
  );
}
