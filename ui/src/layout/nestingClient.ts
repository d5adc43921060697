// Runs a nesting on demand in a worker of its own, so the page stays responsive: progress as it
// comes, and a cancel that the worker answers with the best layout found so far.
import type {
  DocumentJson,
  NestingOptionsJson,
  NestingProgress,
  SheetLayoutJson,
} from '../core/types';
import type { NestReply, NestRequest } from './nestingMessages';

/** What the client needs of a worker: a module worker, or a fake in tests. */
export interface NestWorker {
  postMessage(message: NestRequest): void;
  terminate(): void;
  onmessage: ((event: { data: NestReply }) => void) | null;
  onerror: ((event: unknown) => void) | null;
}

export interface NestRun {
  /** The layout; rejected with the core's message when the run fails. */
  done: Promise<SheetLayoutJson>;
  /** Asks the search to stop; `done` then brings the best layout so far. */
  cancel: () => void;
}

export interface NestJob {
  doc: DocumentJson;
  hidden: Iterable<string>;
  options: NestingOptionsJson;
  onProgress?: (progress: NestingProgress) => void;
}

export interface NestPlatform {
  createWorker: () => NestWorker | null;
  /** Runs here when there is no worker at all. */
  nestHere: (job: NestJob) => SheetLayoutJson;
  createFlag?: () => { url: string; lower: () => void } | null;
}

let nextId = 1;

/** A flag the worker can read synchronously: an object address, lowered by revoking it. */
export function objectUrlFlag(): { url: string; lower: () => void } | null {
  if (typeof URL === 'undefined' || typeof URL.createObjectURL !== 'function') return null;
  const url = URL.createObjectURL(new Blob(['1'], { type: 'text/plain' }));
  let lowered = false;
  return {
    url,
    lower: () => {
      if (lowered) return;
      lowered = true;
      URL.revokeObjectURL(url);
    },
  };
}

function describe(error: unknown): string {
  if (error instanceof Error) return error.message;
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message ? message : 'el cálculo en segundo plano falló';
}

export function startNesting(job: NestJob, platform: NestPlatform): NestRun {
  let worker: NestWorker | null = null;
  try {
    worker = platform.createWorker();
  } catch {
    worker = null;
  }
  if (!worker) {
    const done = new Promise<SheetLayoutJson>((resolve, reject) => {
      try {
        resolve(platform.nestHere(job));
      } catch (error) {
        reject(error);
      }
    });
    return { done, cancel: () => {} };
  }
  const id = nextId++;
  const flag = (platform.createFlag ?? objectUrlFlag)();
  const running = worker;
  const done = new Promise<SheetLayoutJson>((resolve, reject) => {
    const finish = () => {
      running.onmessage = null;
      running.onerror = null;
      running.terminate();
      flag?.lower();
    };
    running.onmessage = ({ data }) => {
      if (data.nestId !== id) return;
      if ('progress' in data) {
        job.onProgress?.(data.progress);
        return;
      }
      finish();
      if ('layout' in data) resolve(data.layout);
      else reject(new Error(data.failure));
    };
    running.onerror = (event) => {
      finish();
      reject(new Error(describe(event)));
    };
  });
  running.postMessage({
    nest: {
      id,
      doc: job.doc,
      hidden: [...job.hidden],
      options: job.options,
      cancelUrl: flag?.url ?? null,
    },
  });
  return { done, cancel: () => flag?.lower() };
}
