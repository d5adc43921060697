// The file commands of the header: opening a model file and downloading the present one.
import { CoreError } from '../core/core';
import type { DocumentState } from '../state/documentStore';
import { saveFile, type SaveRoutes } from './saveFile';

export const kModelFileAccept = '.varkel,.json,application/json';

/** Installs a model file's text as the present document; the text of the toast either way. */
export function openModelText(
  text: string,
  documents: Pick<DocumentState, 'open' | 'apply'>,
  clearSelection: () => void,
): string {
  let name: string;
  try {
    name = documents.open(text);
  } catch (error) {
    return error instanceof CoreError && error.message
      ? error.message
      : 'no pude abrir ese archivo';
  }
  clearSelection();
  const count = alignOldJoints(documents);
  if (count === 0) return `abierto «${name}»`;
  return `abierto «${name}» · ${count} ${count === 1 ? 'encastre alineado' : 'encastres alineados'}`;
}

/** Plates joined by an old joint that sit slightly apart are set back in contact, as one edit. */
export function alignOldJoints(documents: Pick<DocumentState, 'apply'>): number {
  const outcome = documents.apply('alignOldJoints', {}, 'alinear:automático');
  return 'errorClass' in outcome ? 0 : outcome.result.count;
}

/** What the status line says after the start-up alignment, or null when nothing moved. */
export function alignedAtStart(count: number): string | null {
  if (count === 0) return null;
  return count === 1
    ? `${count} encastre antiguo alineado`
    : `${count} encastres antiguos alineados`;
}

export async function downloadModel(
  documents: Pick<DocumentState, 'modelFile'>,
  routes: SaveRoutes,
): Promise<string> {
  const { name, text } = documents.modelFile();
  return saveFile({ name, text, type: 'application/json' }, routes);
}

/** Lower case, accents dropped, every other run of characters a dash; "modelo" when empty. */
export function slug(text: string): string {
  const plain = text
    .toLowerCase()
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return plain || 'modelo';
}

export interface SheetMaterial {
  id: string;
  name?: string;
  thickness?: number;
}

/** "{model}-{material}-plancha-{n}.{ext}" for the sheet at `index` (from 0). */
export function sheetFileName(
  modelName: string,
  materialId: string,
  materials: readonly SheetMaterial[],
  index: number,
  ext: 'svg' | 'dxf' | 'pdf',
): string {
  const material = materials.find((m) => m.id === materialId);
  const label = material ? `${material.name ?? ''} · ${material.thickness ?? ''} mm` : materialId;
  return `${slug(modelName)}-${slug(label)}-plancha-${index + 1}.${ext}`;
}

export const kNotExportedYet = 'Todavía no bajé nada: revisá la plancha y exportá desde acá.';
export const kNewModelQuestion =
  'Empezar un modelo nuevo. Lo que hay ahora se pierde si no lo guardaste.';
