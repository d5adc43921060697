// The background evaluator: a module worker with its own copy of the core, answering requests.
import type { CoreEvaluator } from '../core/core';
import { loadCore } from '../core/load';
import type { DocumentJson } from '../core/types';
import type { NestReply, NestRequest } from '../layout/nestingMessages';
import { stillWanted } from '../layout/nestingMessages';
import type { ReplyMessage, RequestMessage, WarmUpMessage } from './scheduler';

interface WorkerScope {
  onmessage: ((event: MessageEvent<RequestMessage | WarmUpMessage | NestRequest>) => void) | null;
  postMessage(message: ReplyMessage | NestReply): void;
}
const scope = self as unknown as WorkerScope;

const core = loadCore();
const evaluator: Promise<CoreEvaluator> = core.then((loaded) => loaded.newEvaluator());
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
    const held = await evaluator;
    if (request.docId !== lastDocId) {
      held.load(request.doc);
      lastDocId = request.docId;
    }
    if (request.hiddenId !== lastHiddenId) {
      hidden = new Set(request.hidden);
      lastHiddenId = request.hiddenId;
    }
    const start = performance.now();
    const { result, review } = held.evaluate(hidden, modo === 'm');
    return { seq, modo, result, review, ms: performance.now() - start };
  } catch (error) {
    lastDocId = -1;
    return { seq, modo, failure: describe(error) };
  }
}

// Both modes of a throwaway copy: the engine optimises the core's hot code on it. Never answered,
// and a failure here is left for the first real request to meet.
async function warmUp(doc: DocumentJson): Promise<void> {
  const copy = (await core).newEvaluator();
  try {
    copy.load(doc);
    copy.evaluate([], false);
    copy.evaluate([], true);
  } catch {
    // nothing to report: no one asked
  } finally {
    copy.dispose();
  }
}

// A nesting run on demand. The core runs it in one go, so no message can reach this worker until it
// ends: each progress report asks `stillWanted` instead, which the page answers through the
// address it revokes to cancel.
async function nest({ nest: request }: NestRequest): Promise<void> {
  const { id, cancelUrl } = request;
  try {
    const held = await evaluator;
    held.load(request.doc);
    lastDocId = -1;
    const layout = held.nest(request.hidden, request.options, (progress) => {
      scope.postMessage({ nestId: id, progress });
      return stillWanted(cancelUrl);
    });
    scope.postMessage({ nestId: id, layout });
  } catch (error) {
    scope.postMessage({ nestId: id, failure: describe(error) });
  }
}

// Messages are handled in order: each waits for the core, which loads once.
let queue: Promise<unknown> = Promise.resolve();
scope.onmessage = (event) => {
  const message = event.data;
  queue = queue.then(async () => {
    if ('warmUp' in message) await warmUp(message.warmUp);
    else if ('nest' in message) await nest(message);
    else scope.postMessage(await answer(message));
  });
};
