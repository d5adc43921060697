// The background evaluator: a module worker with its own copy of the core, answering requests.
import type { CoreEvaluator } from '../core/core';
import { loadCore } from '../core/load';
import type { ReplyMessage, RequestMessage } from './scheduler';

interface WorkerScope {
  onmessage: ((event: MessageEvent<RequestMessage>) => void) | null;
  postMessage(message: ReplyMessage): void;
}
const scope = self as unknown as WorkerScope;

const evaluator: Promise<CoreEvaluator> = loadCore().then((core) => core.newEvaluator());
// The copy held for the last document id: repeated ids keep hitting the core's caches.
let lastDocId = -1;
let lastHiddenId = -1;
let hidden: Set<string> = new Set();

function describe(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

async function answer(request: RequestMessage): Promise<ReplyMessage> {
  const { seq, modo } = request;
  try {
    const core = await evaluator;
    if (request.docId !== lastDocId) {
      core.load(request.doc);
      lastDocId = request.docId;
    }
    if (request.hiddenId !== lastHiddenId) {
      hidden = new Set(request.hidden);
      lastHiddenId = request.hiddenId;
    }
    const start = performance.now();
    const { result, review } = core.evaluate(hidden, modo === 'm');
    return { seq, modo, result, review, ms: performance.now() - start };
  } catch (error) {
    lastDocId = -1;
    return { seq, modo, failure: describe(error) };
  }
}

// Requests are answered in order: each waits for the core, which loads once.
let queue: Promise<unknown> = Promise.resolve();
scope.onmessage = (event) => {
  queue = queue.then(async () => scope.postMessage(await answer(event.data)));
};
