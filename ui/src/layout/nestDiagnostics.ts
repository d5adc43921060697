// A check of nesting on demand that the desktop program's self-test runs from the page: a search on
// the given document is cancelled at its first progress report and must answer with a layout.
import type { DocumentJson } from '../core/types';
import type { Stores } from '../state/stores';
import { runNesting } from './OptimizeDialog';

export async function nestAndCancel(
  stores: Stores,
  doc: DocumentJson,
): Promise<{ progressed: boolean; placed: number; unplaced: number; answeredMs: number }> {
  let progressed = false;
  let cancelledAt = 0;
  const run = runNesting(stores, doc, [], { mode: 'maximum' }, () => {
    if (progressed) return;
    progressed = true;
    cancelledAt = performance.now();
    run.cancel();
  });
  const layout = await run.done;
  return {
    progressed,
    placed: layout.sheets.reduce((n, sheet) => n + sheet.items.length, 0),
    unplaced: layout.unplaced.length,
    answeredMs: progressed ? Math.round(performance.now() - cancelledAt) : -1,
  };
}
