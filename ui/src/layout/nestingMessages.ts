// Messages between the page and a worker running a nesting on demand, and the worker's way of
// hearing a cancel while the core keeps it busy.
import type {
  DocumentJson,
  NestingOptionsJson,
  NestingProgress,
  SheetLayoutJson,
} from '../core/types';

export interface NestRequest {
  nest: {
    id: number;
    doc: DocumentJson;
    hidden: string[];
    options: NestingOptionsJson;
    /** An object address of the page's; the page revokes it to cancel. */
    cancelUrl: string | null;
  };
}

export type NestReply =
  | { nestId: number; progress: NestingProgress }
  | { nestId: number; layout: SheetLayoutJson }
  | { nestId: number; failure: string };

/**
 * True while the page still wants the run. A worker whose core is busy gets no messages, but it can
 * still read an object address synchronously: the page's revoking it is the cancel. This needs no
 * shared memory, so it works in every web view the program runs in, isolated or not.
 */
export function stillWanted(cancelUrl: string | null): boolean {
  if (!cancelUrl || typeof XMLHttpRequest === 'undefined') return true;
  try {
    const request = new XMLHttpRequest();
    request.open('GET', cancelUrl, false);
    request.send();
    return request.status === 200 || request.status === 0 ? request.responseText === '1' : false;
  } catch {
    return false;
  }
}
