// A check of the background evaluator that the desktop program's self-test runs from the page: a
// fresh worker evaluates the present document once and is closed again.
import type { DocumentJson } from '../core/types';
import type { ReplyMessage, WorkerPort } from './scheduler';

const kGiveUpMs = 20_000;

export function evaluateInWorker(
  createWorker: () => WorkerPort | null,
  doc: DocumentJson,
): Promise<{ parts: number }> {
  return new Promise((resolve, reject) => {
    const worker = createWorker();
    if (!worker) {
      reject(new Error('no hay hilos de cálculo en esta página'));
      return;
    }
    const finish = (outcome: () => void) => {
      clearTimeout(timer);
      worker.terminate();
      outcome();
    };
    const timer = setTimeout(
      () => finish(() => reject(new Error('el hilo de cálculo no contestó'))),
      kGiveUpMs,
    );
    worker.onmessage = ({ data }: { data: ReplyMessage }) => {
      if (data.failure !== undefined || !data.result) {
        finish(() => reject(new Error(data.failure ?? 'respuesta sin resultado')));
      } else {
        const parts = data.result.assembly?.parts.length ?? 0;
        finish(() => resolve({ parts }));
      }
    };
    worker.onerror = (event) =>
      finish(() =>
        reject(new Error((event as { message?: string } | null)?.message ?? 'error del hilo')),
      );
    worker.postMessage({ seq: 1, modo: 'a', docId: 1, doc, hiddenId: 1, hidden: [] });
  });
}
