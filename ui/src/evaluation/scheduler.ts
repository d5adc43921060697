// Background evaluation: evaluates on the interface thread while that stays fast, otherwise in one
// worker, showing the previous result of each mode until the worker answers.
import type { DocumentJson, ReviewItem, ViewResultJson } from '../core/types';
import { deepEqual, mergeResults } from './merge';

export type Mode = 'a' | 'm';

/** Above this an interface-thread evaluation sends later ones to the worker. */
export const kSlowMs = 50;
/** A worker evaluation under this brings evaluation back to the interface thread. */
export const kFastMs = kSlowMs / 2;
export const kWaitLimitMs = 10_000;

export type Hidden = ReadonlySet<string>;

export interface RequestMessage {
  seq: number;
  modo: Mode;
  docId: number;
  doc: DocumentJson;
  hiddenId: number;
  hidden: string[];
}

/** A small model for the worker to evaluate and forget while the page boots: its engine compiles the
 * core's hot code then, not on the user's first slow model. */
export interface WarmUpMessage {
  warmUp: DocumentJson;
}

/** The worker's answer; `failure` stands in for the result when the worker cannot evaluate. */
export interface ReplyMessage {
  seq: number;
  modo: Mode;
  result?: ViewResultJson;
  review?: ReviewItem[];
  ms?: number;
  failure?: string;
}

/** What the scheduler needs of a worker: a module worker, or a fake in tests. */
export interface WorkerPort {
  postMessage(message: RequestMessage | WarmUpMessage): void;
  terminate(): void;
  onmessage: ((event: { data: ReplyMessage }) => void) | null;
  onerror: ((event: unknown) => void) | null;
}

export interface SchedulerOptions {
  evaluateHere: (doc: DocumentJson, hidden: Hidden, manufacturing: boolean) => ViewResultJson;
  reviewHere: (doc: DocumentJson, hidden: Hidden, manufacturing: boolean) => ReviewItem[];
  /** A new worker, or null (or a throw) when the platform has none. */
  createWorker: () => WorkerPort | null;
  now?: () => number;
  setTimer?: (callback: () => void, ms: number) => unknown;
  clearTimer?: (handle: unknown) => void;
  log?: (message: string) => void;
}

interface Latest {
  doc: DocumentJson;
  hidden: Hidden;
  result: ViewResultJson;
}
interface Request {
  doc: DocumentJson;
  hidden: Hidden;
}
interface InFlight extends Request {
  seq: number;
}

const modeOf = (manufacturing: boolean): Mode => (manufacturing ? 'm' : 'a');

function withoutKey(record: Record<string, unknown>, key: string): Record<string, unknown> {
  const { [key]: _, ...rest } = record;
  return rest;
}

/** Equal documents, or documents that differ only in the main material's finish colours. */
export function sameApartFromFinish(a: DocumentJson, b: DocumentJson): boolean {
  if (a === b) return true;
  if (!deepEqual(withoutKey(a, 'material'), withoutKey(b, 'material'))) return false;
  return deepEqual(withoutKey(a.material, 'finish'), withoutKey(b.material, 'finish'));
}

export class EvaluationScheduler {
  private readonly latest: Record<Mode, Latest | null> = { a: null, m: null };
  private readonly inFlight: Record<Mode, InFlight | null> = { a: null, m: null };
  private readonly queued: Record<Mode, Request | null> = { a: null, m: null };
  private preferWorker = false;
  private worker: WorkerPort | 'unavailable' | null = null;
  private seq = 0;
  private revisionCount = 0;
  private readonly subscribers = new Set<() => void>();
  private readonly objectIds = new WeakMap<object, number>();
  private nextObjectId = 1;
  private readonly owners = new WeakMap<ViewResultJson, DocumentJson>();
  private readonly reviews = new WeakMap<
    ViewResultJson,
    { doc: DocumentJson; items: ReviewItem[] }
  >();
  // The last comparison of two different records, asked again on every call while a worker works.
  private lastCompared: { a: DocumentJson; b: DocumentJson; same: boolean } | null = null;
  private readonly now: () => number;

  constructor(private readonly options: SchedulerOptions) {
    this.now = options.now ?? (() => performance.now());
  }

  /** The result to show now: exact when available, else the previous one while the worker works. */
  currentResult(doc: DocumentJson, hidden: Hidden, manufacturing: boolean): ViewResultJson {
    const mode = modeOf(manufacturing);
    const cached = this.cached(mode, doc, hidden);
    if (cached) return cached;
    const previous = this.latest[mode];
    if (!this.preferWorker || !previous || !this.getWorker()) {
      return this.evaluateHere(mode, doc, hidden);
    }
    this.request(mode, doc, hidden);
    return previous.result;
  }

  /** The result for exactly this document, computed here when not cached (for exports). */
  exactResult(doc: DocumentJson, hidden: Hidden, manufacturing: boolean): ViewResultJson {
    const mode = modeOf(manufacturing);
    return this.cached(mode, doc, hidden) ?? this.evaluateHere(mode, doc, hidden);
  }

  /** The exact result once it is there; null when the document was superseded or time ran out. */
  waitForResult(
    doc: DocumentJson,
    hidden: Hidden,
    manufacturing = false,
  ): Promise<ViewResultJson | null> {
    const mode = modeOf(manufacturing);
    const ready = this.cached(mode, doc, hidden);
    if (ready) return Promise.resolve(ready);
    this.currentResult(doc, hidden, manufacturing);
    const now = this.cached(mode, doc, hidden);
    if (now) return Promise.resolve(now);
    return new Promise((resolve) => {
      const setTimer = this.options.setTimer ?? ((f, ms) => setTimeout(f, ms));
      const clearTimer =
        this.options.clearTimer ?? ((h) => clearTimeout(h as ReturnType<typeof setTimeout>));
      let timer: unknown = null;
      const finish = (result: ViewResultJson | null) => {
        unsubscribe();
        clearTimer(timer);
        resolve(result);
      };
      const unsubscribe = this.subscribe(() => {
        const hit = this.cached(mode, doc, hidden);
        if (hit) finish(hit);
        else if (!this.pending(mode, doc, hidden)) finish(null);
      });
      timer = setTimer(() => finish(null), kWaitLimitMs);
    });
  }

  /** The review items of the result shown for this document: the worker's, or computed here. */
  reviewOf(doc: DocumentJson, hidden: Hidden, manufacturing: boolean): ReviewItem[] {
    const result = this.exactResult(doc, hidden, manufacturing);
    const stored = this.reviews.get(result);
    if (stored && sameApartFromFinish(stored.doc, doc)) return stored.items;
    const items = this.options.reviewHere(doc, hidden, manufacturing);
    this.reviews.set(result, { doc, items });
    return items;
  }

  /** Starts the worker now and has it evaluate `doc` unanswered; nothing when there is no worker. */
  warmUp(doc: DocumentJson): void {
    const worker = this.getWorker();
    if (!worker) return;
    try {
      worker.postMessage({ warmUp: doc });
    } catch (error) {
      this.fail(error);
    }
  }

  subscribe(callback: () => void): () => void {
    this.subscribers.add(callback);
    return () => this.subscribers.delete(callback);
  }

  isCalculating(): boolean {
    return this.inFlight.a !== null || this.inFlight.m !== null;
  }

  /** Moves after every change of results or of the in-flight state. */
  revision(): number {
    return this.revisionCount;
  }

  /** The document record a result was last served for. */
  ownerOf(result: ViewResultJson): DocumentJson | undefined {
    return this.owners.get(result);
  }

  private cached(mode: Mode, doc: DocumentJson, hidden: Hidden): ViewResultJson | null {
    const latest = this.latest[mode];
    if (!latest || latest.hidden !== hidden || !this.sameDocument(latest.doc, doc)) return null;
    latest.doc = doc;
    this.owners.set(latest.result, doc);
    return latest.result;
  }

  private sameDocument(a: DocumentJson, b: DocumentJson): boolean {
    if (a === b) return true;
    const last = this.lastCompared;
    if (last && last.a === a && last.b === b) return last.same;
    const same = sameApartFromFinish(a, b);
    this.lastCompared = { a, b, same };
    return same;
  }

  private evaluateHere(mode: Mode, doc: DocumentJson, hidden: Hidden): ViewResultJson {
    const start = this.now();
    const fresh = this.options.evaluateHere(doc, hidden, mode === 'm');
    if (this.now() - start > kSlowMs && this.getWorker()) this.preferWorker = true;
    // Each evaluation arrives as a fresh copy: merging keeps the records views compare by identity.
    const result = mergeResults(this.latest[mode]?.result, fresh);
    this.latest[mode] = { doc, hidden, result };
    this.owners.set(result, doc);
    return result;
  }

  private pending(mode: Mode, doc: DocumentJson, hidden: Hidden): boolean {
    const matches = (r: Request | null) => r !== null && r.doc === doc && r.hidden === hidden;
    return matches(this.inFlight[mode]) || matches(this.queued[mode]);
  }

  private request(mode: Mode, doc: DocumentJson, hidden: Hidden): void {
    const flying = this.inFlight[mode];
    if (flying && flying.doc === doc && flying.hidden === hidden) return;
    if (flying) {
      this.queued[mode] = { doc, hidden };
      return;
    }
    this.send(mode, { doc, hidden });
  }

  private send(mode: Mode, request: Request, notify = true): void {
    const worker = this.getWorker();
    if (!worker) return;
    const seq = ++this.seq;
    this.inFlight[mode] = { seq, ...request };
    try {
      worker.postMessage({
        seq,
        modo: mode,
        docId: this.objectId(request.doc),
        doc: request.doc,
        hiddenId: this.objectId(request.hidden),
        hidden: [...request.hidden],
      });
    } catch (error) {
      this.fail(error);
      return;
    }
    if (notify) this.notify();
  }

  private receive(reply: ReplyMessage): void {
    const mode = reply.modo;
    const flying = this.inFlight[mode];
    if (!flying || flying.seq !== reply.seq) return;
    if (reply.failure !== undefined || !reply.result) {
      this.fail(reply.failure ?? 'respuesta sin resultado');
      return;
    }
    this.inFlight[mode] = null;
    const result = mergeResults(this.latest[mode]?.result, reply.result);
    this.latest[mode] = { doc: flying.doc, hidden: flying.hidden, result };
    this.owners.set(result, flying.doc);
    if (reply.review) this.reviews.set(result, { doc: flying.doc, items: reply.review });
    if ((reply.ms ?? Infinity) < kFastMs) this.preferWorker = false;
    const next = this.queued[mode];
    if (next) {
      this.queued[mode] = null;
      this.send(mode, next, false);
    }
    this.notify();
  }

  // From here on evaluation stays on the interface thread.
  private fail(error: unknown): void {
    const worker = this.worker;
    this.worker = 'unavailable';
    if (worker && worker !== 'unavailable') {
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
    }
    this.options.log?.(`[eval] el cálculo en segundo plano falló: ${describe(error)}`);
    this.preferWorker = false;
    this.inFlight.a = this.inFlight.m = null;
    this.queued.a = this.queued.m = null;
    this.notify();
  }

  private getWorker(): WorkerPort | null {
    if (this.worker === 'unavailable') return null;
    if (this.worker) return this.worker;
    let worker: WorkerPort | null = null;
    try {
      worker = this.options.createWorker();
    } catch {
      worker = null;
    }
    if (!worker) {
      this.worker = 'unavailable';
      return null;
    }
    worker.onmessage = (event) => this.receive(event.data);
    worker.onerror = (event) => this.fail(event);
    this.worker = worker;
    return worker;
  }

  private objectId(record: object): number {
    let id = this.objectIds.get(record);
    if (id === undefined) {
      id = this.nextObjectId++;
      this.objectIds.set(record, id);
    }
    return id;
  }

  private notify(): void {
    this.revisionCount++;
    for (const callback of [...this.subscribers]) callback();
  }
}

function describe(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message ? message : 'error del hilo de cálculo';
}
