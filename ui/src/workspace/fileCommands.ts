// The file commands of the header: opening a model file and downloading the present one.
import { CoreError } from '../core/core';
import type { DocumentState } from '../state/documentStore';
import { saveFile, type SaveRoutes } from './saveFile';

export const kModelFileAccept = '.varkel,.json,application/json';

/** Installs a model file's text as the present document; the text of the toast either way. */
export function openModelText(
  text: string,
  documents: Pick<DocumentState, 'open'>,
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
  return `abierto «${name}»`;
}

export async function downloadModel(
  documents: Pick<DocumentState, 'modelFile'>,
  routes: SaveRoutes,
): Promise<string> {
  const { name, text } = documents.modelFile();
  return saveFile({ name, text, type: 'application/json' }, routes);
}
