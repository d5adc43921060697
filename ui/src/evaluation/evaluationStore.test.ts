// The shown result follows the document, the hidden set and the scheduler, over the real core.
import { beforeAll, describe, expect, it } from 'vitest';
import type { VarkelCore } from '../core/core';
import type { ViewResultJson } from '../core/types';
import { loadNodeCore, nodeCoreMissing } from '../core/testing';
import { createDocumentStore } from '../state/documentStore';
import { createViewStore } from '../state/viewStore';
import { MemoryStorage } from '../testing/storage';
import { createEvaluationStore } from './evaluationStore';
import {
  EvaluationScheduler,
  type ReplyMessage,
  type RequestMessage,
  type WorkerPort,
} from './scheduler';
import { squareSource } from '../testing/sources';

const square = squareSource(50);

describe.skipIf(nodeCoreMissing !== null)(`shown evaluation ${nodeCoreMissing ?? ''}`, () => {
  let core: VarkelCore;
  beforeAll(async () => {
    core = await loadNodeCore();
  });

  function setup(options: { slow?: boolean } = {}) {
    const storage = new MemoryStorage();
    const session = core.newSession();
    const { store: documents } = createDocumentStore({
      session,
      storage: () => storage,
      delayMs: 1e9,
    });
    const view = createViewStore({ storage: () => storage, root: null });
    const sent: RequestMessage[] = [];
    const worker: WorkerPort = {
      postMessage: (m) => {
        if (!('warmUp' in m)) sent.push(m);
      },
      terminate: () => {},
      onmessage: null,
      onerror: null,
    };
    let clock = 0;
    const scheduler = new EvaluationScheduler({
      evaluateHere: (_doc, hidden, manufacturing) => {
        if (options.slow) clock += 100;
        return session.evaluate(hidden, manufacturing);
      },
      reviewHere: (_doc, hidden, manufacturing) => session.review(hidden, manufacturing),
      createWorker: () => worker,
      now: () => clock,
    });
    const shown = createEvaluationStore({ scheduler, documents, view });
    const parts = () => shown.getState().result?.assembly?.parts ?? [];
    const addPlate = (name: string) => {
      const outcome = documents.getState().apply('addNode', {
        parentId: documents.getState().present.rootId,
        kind: 'shape',
        name,
        source: square,
      });
      return 'result' in outcome && outcome.result ? outcome.result.id : '';
    };
    return { documents, view, shown, parts, addPlate, sent, worker, session };
  }

  it('follows edits, undo and hiding, keeping the records of untouched parts', () => {
    const s = setup();
    expect(s.parts()).toHaveLength(0);
    const a = s.addPlate('A');
    const first = s.parts()[0];
    s.addPlate('B');
    expect(s.parts()).toHaveLength(2);
    // A is renumbered 1 of 2, but its outline record is the one already drawn.
    expect(s.parts()[0]!.nominal).toBe(first!.nominal);
    s.view.getState().setHidden([a]);
    expect(s.parts().map((p) => p.label)).toEqual(['B']);
    s.view.getState().setHidden([]);
    const shownA = s.parts()[0];
    s.documents.getState().undo();
    expect(s.parts()).toHaveLength(1);
    expect(s.parts()[0]!.nominal).toBe(shownA!.nominal);
  });

  it('shows the worker answer once it arrives, and says it is calculating meanwhile', () => {
    // Every evaluation here is slow, so after the first one the worker takes over.
    const s = setup({ slow: true });
    s.addPlate('A');
    s.addPlate('B');
    expect(s.parts()).toHaveLength(0);
    expect(s.shown.getState().calculating).toBe(true);
    expect(s.sent).toHaveLength(1);
    const request = s.sent[0]!;
    // What the worker would compute: the same core, on its own copy.
    const evaluator = core.newEvaluator();
    evaluator.load(request.doc);
    const answer = evaluator.evaluate(request.hidden, false);
    evaluator.dispose();
    const reply: ReplyMessage = {
      seq: request.seq,
      modo: 'a',
      result: answer.result,
      review: answer.review,
      ms: 100,
    };
    s.worker.onmessage?.({ data: reply });
    expect(s.parts().map((p) => p.label)).toEqual(['A']);
    // The queued edit went out right after the answer.
    expect(s.sent).toHaveLength(2);
    expect(s.shown.getState().calculating).toBe(true);
    const shown: ViewResultJson | null = s.shown.getState().result;
    expect(shown?.assembly?.parts[0]?.contentHash).toMatch(/^[0-9a-f]{16}$/);
  });

  it('asks for the sheet layout whenever a view shows sheets', () => {
    const s = setup();
    s.addPlate('A');
    const nesting = () => s.shown.getState().result?.nesting;
    expect(nesting()).toBeUndefined();
    // Laying the parts on their sheets in the 3D view needs the layout as much as the layout view.
    s.view.getState().setPlancha(0.5);
    expect(nesting()).toMatchObject({ sheets: [{ items: [{}] }] });
    s.view.getState().setPlancha(0);
    expect(nesting()).toBeUndefined();
    s.view.getState().setView('despiece');
    expect(nesting()).toMatchObject({ sheets: [{ items: [{}] }] });
  });
});
