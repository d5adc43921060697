// The background evaluation scheduler with a fake worker and a fake clock.
import { describe, expect, it } from 'vitest';
import type { DocumentJson, FlatPartJson, JsonObject, ViewResultJson } from '../core/types';
import { mergeResults } from './merge';
import {
  EvaluationScheduler,
  kWaitLimitMs,
  type Hidden,
  type ReplyMessage,
  type RequestMessage,
  type WarmUpMessage,
  type WorkerPort,
} from './scheduler';

function doc(name: string, finish?: string): DocumentJson {
  const material: DocumentJson['material'] = { id: 'ply-3', name: 'Ply', thickness: 3, kerf: 0.15 };
  if (finish) material.finish = { a: finish };
  return {
    id: 'd',
    name,
    rootId: 'r',
    nodes: {},
    material,
    fit: {},
  };
}

function part(id: string, width: number, x = 0): FlatPartJson {
  return {
    id,
    label: id,
    materialId: 'ply-3',
    thickness: 3,
    nominal: {
      outer: [
        { x: 0, y: 0 },
        { x: width, y: 0 },
        { x: width, y: 10 },
      ],
      holes: [],
    },
    frame: {
      origin: { x, y: 0, z: 0 },
      u: { x: 1, y: 0, z: 0 },
      v: { x: 0, y: 1, z: 0 },
      n: { x: 0, y: 0, z: 1 },
    },
  };
}

function resultOf(d: DocumentJson): ViewResultJson {
  return {
    assembly: {
      id: 'd',
      label: d.name,
      parts: [part(d.name, 10)],
      voids: [],
      size: { x: 10, y: 10, z: 3 },
      crossings: [],
    },
    warnings: [],
    jointProblems: [],
    error: null,
  };
}

class FakeWorker implements WorkerPort {
  sent: RequestMessage[] = [];
  warmedWith: DocumentJson[] = [];
  terminated = false;
  onmessage: ((event: { data: ReplyMessage }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  postMessage(message: RequestMessage | WarmUpMessage): void {
    if ('warmUp' in message) this.warmedWith.push(message.warmUp);
    else this.sent.push(message);
  }
  terminate(): void {
    this.terminated = true;
  }
  /** Answers a request the way the real worker does, taking `ms`. */
  answer(message: RequestMessage, ms = 100, result?: ViewResultJson): void {
    this.onmessage?.({
      data: {
        seq: message.seq,
        modo: message.modo,
        result: result ?? resultOf(message.doc),
        review: [],
        ms,
      },
    });
  }
}

/** A scheduler whose interface-thread evaluations take `cost` ms on a fake clock. */
function setup(options: { cost?: number; noWorker?: boolean } = {}) {
  let clock = 0;
  let cost = options.cost ?? 1;
  const evaluatedHere: string[] = [];
  const workers: FakeWorker[] = [];
  const timers: { at: number; run: () => void }[] = [];
  const scheduler = new EvaluationScheduler({
    evaluateHere: (d) => {
      evaluatedHere.push(d.name);
      clock += cost;
      return resultOf(d);
    },
    reviewHere: () => [{ level: 'ok', title: 'aquí' }],
    createWorker: () => {
      if (options.noWorker) return null;
      const worker = new FakeWorker();
      workers.push(worker);
      return worker;
    },
    now: () => clock,
    setTimer: (run, ms) => timers.push({ at: clock + ms, run }),
    clearTimer: () => {},
  });
  let notified = 0;
  scheduler.subscribe(() => notified++);
  const hidden: Hidden = new Set();
  return {
    scheduler,
    hidden,
    evaluatedHere,
    workers,
    get notified() {
      return notified;
    },
    setCost: (ms: number) => {
      cost = ms;
    },
    advance: (ms: number) => {
      clock += ms;
      for (const t of timers.splice(0)) {
        if (t.at <= clock) t.run();
        else timers.push(t);
      }
    },
  };
}

/** A scheduler that has just moved to the worker after one slow evaluation of `first`. */
function slowStart(first = doc('uno')) {
  const s = setup({ cost: 80 });
  s.scheduler.currentResult(first, s.hidden, false);
  s.setCost(1);
  return s;
}

describe('evaluation scheduler', () => {
  it('warms up one worker at boot and sends it the first slow model', () => {
    const s = setup({ cost: 80 });
    const small = doc('calentamiento');
    s.scheduler.warmUp(small);
    expect(s.workers).toHaveLength(1);
    expect(s.workers[0]!.warmedWith).toEqual([small]);
    expect(s.scheduler.isCalculating()).toBe(false);
    // The warm-up is never answered: the first model still starts here, then moves to that worker.
    s.scheduler.currentResult(doc('uno'), s.hidden, false);
    s.scheduler.currentResult(doc('dos'), s.hidden, false);
    expect(s.workers).toHaveLength(1);
    expect(s.workers[0]!.sent[0]).toMatchObject({ seq: 1, modo: 'a' });

    const none = setup({ noWorker: true });
    none.scheduler.warmUp(small);
    expect(none.scheduler.currentResult(doc('uno'), none.hidden, false).assembly?.label).toBe(
      'uno',
    );
  });

  it('keeps fast models on the interface thread and never creates the worker', () => {
    const s = setup();
    for (const name of ['uno', 'dos', 'tres']) {
      const d = doc(name);
      expect(s.scheduler.currentResult(d, s.hidden, false).assembly?.label).toBe(name);
      expect(s.scheduler.currentResult(d, s.hidden, false)).toBe(
        s.scheduler.currentResult(d, s.hidden, false),
      );
    }
    expect(s.evaluatedHere).toEqual(['uno', 'dos', 'tres']);
    expect(s.workers).toHaveLength(0);
    expect(s.scheduler.isCalculating()).toBe(false);
  });

  it('after a slow evaluation shows the previous result until the worker answers', () => {
    const first = doc('uno');
    const s = slowStart(first);
    const shown = s.scheduler.currentResult(first, s.hidden, false);
    const second = doc('dos');
    expect(s.scheduler.currentResult(second, s.hidden, false)).toBe(shown);
    expect(s.scheduler.isCalculating()).toBe(true);
    expect(s.evaluatedHere).toEqual(['uno']);
    const [worker] = s.workers;
    expect(worker!.sent).toHaveLength(1);
    expect(worker!.sent[0]).toMatchObject({ seq: 1, modo: 'a', doc: second, hidden: [] });

    const before = s.notified;
    worker!.answer(worker!.sent[0]!);
    expect(s.notified).toBe(before + 1);
    expect(s.scheduler.isCalculating()).toBe(false);
    expect(s.scheduler.currentResult(second, s.hidden, false).assembly?.label).toBe('dos');
    // A slow worker answer keeps evaluation in the background.
    s.scheduler.currentResult(doc('tres'), s.hidden, false);
    expect(worker!.sent).toHaveLength(2);
  });

  it('sends only the first and the last of three quick edits, and drops stale replies', () => {
    const s = slowStart();
    const edits = [doc('a'), doc('b'), doc('c')];
    for (const d of edits) s.scheduler.currentResult(d, s.hidden, false);
    const worker = s.workers[0]!;
    expect(worker.sent.map((m) => m.doc.name)).toEqual(['a']);

    const stale = { ...worker.sent[0]!, seq: 99 };
    worker.answer(stale);
    expect(s.scheduler.isCalculating()).toBe(true);

    // The in-flight reply is still accepted, then the queued request goes out at once.
    worker.answer(worker.sent[0]!);
    expect(worker.sent.map((m) => m.doc.name)).toEqual(['a', 'c']);
    expect(s.scheduler.isCalculating()).toBe(true);
    expect(s.scheduler.currentResult(edits[1]!, s.hidden, false).assembly?.label).toBe('a');
    worker.answer(worker.sent[1]!);
    expect(s.scheduler.currentResult(edits[2]!, s.hidden, false).assembly?.label).toBe('c');
  });

  it('does not resend what is in flight, and gives each record a stable id', () => {
    const s = slowStart();
    const d = doc('dos');
    s.scheduler.currentResult(d, s.hidden, false);
    s.scheduler.currentResult(d, s.hidden, false);
    const worker = s.workers[0]!;
    expect(worker.sent).toHaveLength(1);
    worker.answer(worker.sent[0]!);
    const other = new Set(['x']);
    s.scheduler.currentResult(d, other, false);
    expect(worker.sent[1]).toMatchObject({ docId: worker.sent[0]!.docId, hidden: ['x'] });
    expect(worker.sent[1]!.hiddenId).not.toBe(worker.sent[0]!.hiddenId);
  });

  it('returns to the interface thread after a fast worker answer', () => {
    const s = slowStart();
    s.scheduler.currentResult(doc('dos'), s.hidden, false);
    const worker = s.workers[0]!;
    worker.answer(worker.sent[0]!, 10);
    const third = doc('tres');
    expect(s.scheduler.currentResult(third, s.hidden, false).assembly?.label).toBe('tres');
    expect(s.evaluatedHere).toEqual(['uno', 'tres']);
  });

  it('reuses the result when only the finish colour changed', () => {
    const s = setup();
    const plain = doc('uno');
    const shown = s.scheduler.currentResult(plain, s.hidden, false);
    expect(s.scheduler.currentResult(doc('uno', '#ff0000'), s.hidden, false)).toBe(shown);
    expect(s.evaluatedHere).toEqual(['uno']);
    // The main material's other fields still count.
    const thicker = doc('uno');
    thicker.material.thickness = 4;
    expect(s.scheduler.currentResult(thicker, s.hidden, false)).not.toBe(shown);
  });

  it('falls back to the interface thread when the worker fails', () => {
    const s = slowStart();
    s.scheduler.currentResult(doc('dos'), s.hidden, false);
    const worker = s.workers[0]!;
    worker.onerror?.({ message: 'boom' });
    expect(worker.terminated).toBe(true);
    expect(s.scheduler.isCalculating()).toBe(false);
    expect(s.scheduler.currentResult(doc('tres'), s.hidden, false).assembly?.label).toBe('tres');
    expect(s.workers).toHaveLength(1);

    // A worker that cannot load the core reports it and is treated the same way.
    const t = slowStart();
    t.scheduler.currentResult(doc('dos'), t.hidden, false);
    const w = t.workers[0]!;
    w.onmessage?.({ data: { seq: w.sent[0]!.seq, modo: 'a', failure: 'sin núcleo' } });
    expect(w.terminated).toBe(true);
    expect(t.scheduler.currentResult(doc('dos'), t.hidden, false).assembly?.label).toBe('dos');
  });

  it('stays on the interface thread when the platform has no worker', () => {
    const s = setup({ cost: 80, noWorker: true });
    s.scheduler.currentResult(doc('uno'), s.hidden, false);
    expect(s.scheduler.currentResult(doc('dos'), s.hidden, false).assembly?.label).toBe('dos');
  });

  it('waits for the exact result, or gives none when superseded or too late', async () => {
    const s = slowStart();
    const worker = s.workers[0]!;
    const second = doc('dos');
    const waiting = s.scheduler.waitForResult(second, s.hidden);
    worker.answer(worker.sent[0]!);
    expect((await waiting)?.assembly?.label).toBe('dos');

    s.scheduler.currentResult(doc('tres'), s.hidden, false);
    const superseded = s.scheduler.waitForResult(doc('cuatro'), s.hidden);
    s.scheduler.currentResult(doc('cinco'), s.hidden, false);
    worker.answer(worker.sent[1]!);
    expect(await superseded).toBeNull();

    const late = s.scheduler.waitForResult(doc('seis'), s.hidden);
    s.advance(kWaitLimitMs);
    expect(await late).toBeNull();
  });

  it('keeps the two modes apart and serves reviews from the worker', () => {
    const s = slowStart();
    const d = doc('dos');
    s.scheduler.currentResult(d, s.hidden, false);
    s.scheduler.currentResult(d, s.hidden, true);
    const worker = s.workers[0]!;
    expect(worker.sent.map((m) => m.modo)).toEqual(['a']);
    s.setCost(80);
    // The manufacturing mode had no result yet: it is computed here.
    expect(s.scheduler.currentResult(d, s.hidden, true).assembly?.label).toBe('dos');
    worker.onmessage?.({
      data: {
        seq: 1,
        modo: 'a',
        result: resultOf(d),
        review: [{ level: 'grave', title: 'w' }],
        ms: 90,
      },
    });
    expect(s.scheduler.reviewOf(d, s.hidden, false)).toEqual([{ level: 'grave', title: 'w' }]);
    expect(s.scheduler.reviewOf(d, s.hidden, true)).toEqual([{ level: 'ok', title: 'aquí' }]);
  });
});

describe('result merging', () => {
  const wrap = (parts: FlatPartJson[], crossings: JsonObject[] = []) => ({
    assembly: { id: 'd', label: 'd', parts, voids: [], size: { x: 1, y: 1, z: 1 }, crossings },
    warnings: [],
    jointProblems: [],
    error: null,
  });

  it('keeps unchanged records and the outline of parts that only moved', () => {
    const before = wrap([part('a', 10), part('b', 20), part('c', 30)]);
    const after = wrap([part('a', 10), part('b', 20, 5), part('c', 31), part('d', 5)]);
    const merged = mergeResults(before, after);
    const [a, b, c, d] = merged.assembly!.parts;
    expect(a).toBe(before.assembly.parts[0]);
    expect(b).not.toBe(before.assembly.parts[1]);
    expect(b!.frame.origin.x).toBe(5);
    expect(b!.nominal).toBe(before.assembly.parts[1]!.nominal);
    expect(c).toBe(after.assembly.parts[2]);
    expect(d).toBe(after.assembly.parts[3]);
  });

  it('reuses the whole assembly only when nothing in it changed', () => {
    const before = wrap([part('a', 10), part('b', 20)]);
    expect(mergeResults(before, wrap([part('a', 10), part('b', 20)])).assembly).toBe(
      before.assembly,
    );
    const reordered = mergeResults(before, wrap([part('b', 20), part('a', 10)]));
    expect(reordered.assembly).not.toBe(before.assembly);
    expect(reordered.assembly!.parts[0]).toBe(before.assembly.parts[1]);
    const crossed = mergeResults(
      before,
      wrap([part('a', 10), part('b', 20)], [{ a: 'a', b: 'b' }]),
    );
    expect(crossed.assembly).not.toBe(before.assembly);
    expect(crossed.assembly!.parts[1]).toBe(before.assembly.parts[1]);
  });

  it('trusts the core hashes over the fields', () => {
    const before = wrap([{ ...part('a', 10), contentHash: 'h1', nominalHash: 'n1' }]);
    const same = mergeResults(
      before,
      wrap([{ ...part('a', 99), contentHash: 'h1', nominalHash: 'n1' }]),
    );
    expect(same.assembly).toBe(before.assembly);
    const moved = mergeResults(
      before,
      wrap([{ ...part('a', 10, 3), contentHash: 'h2', nominalHash: 'n1' }]),
    );
    expect(moved.assembly!.parts[0]!.nominal).toBe(before.assembly.parts[0]!.nominal);
  });
});
