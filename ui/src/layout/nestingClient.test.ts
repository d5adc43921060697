import { describe, expect, it } from 'vitest';
import type { SheetLayoutJson } from '../core/types';
import type { NestReply, NestRequest } from './nestingMessages';
import { startNesting, type NestWorker } from './nestingClient';
import type { DocumentJson, NestingProgress } from '../core/types';

const layout = (sheets: number): SheetLayoutJson => ({
  sheets: Array.from({ length: sheets }, (_, index) => ({
    index,
    sheet: { width: 600, height: 400, margin: 5 },
    materialId: 'm',
    items: [],
  })),
  unplaced: [],
  usage: 0.5,
});

// A worker standing in for the core's search: it reports progress until its flag is lowered, then
// answers with its best layout so far.
class SearchingWorker implements NestWorker {
  onmessage: ((event: { data: NestReply }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  terminated = false;
  request: NestRequest['nest'] | null = null;
  postMessage(message: NestRequest) {
    this.request = message.nest;
  }
  terminate() {
    this.terminated = true;
  }
  report(progress: NestingProgress) {
    this.onmessage?.({ data: { nestId: this.request!.id, progress } });
  }
  answer(data: Omit<NestReply, 'nestId'>) {
    this.onmessage?.({ data: { nestId: this.request!.id, ...data } as NestReply });
  }
}

const doc = { id: 'doc1' } as DocumentJson;

describe('nesting in a worker', () => {
  it('shows progress, and a cancel brings the best layout so far', async () => {
    const worker = new SearchingWorker();
    let up = true;
    const heard: number[] = [];
    const run = startNesting(
      {
        doc,
        hidden: ['s1'],
        options: { mode: 'maximum' },
        onProgress: (p) => heard.push(p.fraction),
      },
      {
        createWorker: () => worker,
        nestHere: () => {
          throw new Error('not here');
        },
        createFlag: () => ({ url: 'blob:flag', lower: () => (up = false) }),
      },
    );
    expect(worker.request).toMatchObject({
      hidden: ['s1'],
      options: { mode: 'maximum' },
      cancelUrl: 'blob:flag',
    });
    worker.report({ fraction: 0.1, sheets: 4, unplaced: 0 });
    worker.report({ fraction: 0.2, sheets: 3, unplaced: 0 });
    run.cancel();
    expect(up).toBe(false);
    worker.answer({ layout: layout(3) });
    await expect(run.done).resolves.toEqual(layout(3));
    expect(heard).toEqual([0.1, 0.2]);
    expect(worker.terminated).toBe(true);
  });

  it('passes on the core message of a failed run', async () => {
    const worker = new SearchingWorker();
    const run = startNesting(
      { doc, hidden: [], options: {} },
      { createWorker: () => worker, nestHere: () => layout(0), createFlag: () => null },
    );
    worker.answer({ failure: 'Configuración de optimización inválida' });
    await expect(run.done).rejects.toThrow('Configuración de optimización inválida');
  });

  it('runs here when there is no worker', async () => {
    const run = startNesting(
      { doc, hidden: [], options: {} },
      { createWorker: () => null, nestHere: () => layout(2) },
    );
    await expect(run.done).resolves.toEqual(layout(2));
  });
});
