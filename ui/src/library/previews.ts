// Library previews: one picture per entry or bundle, material and fit, computed once and kept.
import { useEffect, useReducer, useRef, useState } from 'react';
import type { CoreSession } from '../core/core';
import type { Bundle, Preview } from '../core/queries';
import type { DocumentJson, JsonObject, MaterialJson } from '../core/types';

/** How long the material and fit must stay put before the previews follow them. */
export const kPreviewSettleMs = 350;

export interface PreviewContext {
  material: MaterialJson;
  fit: JsonObject;
  key: string;
}

export function previewContextOf(doc: DocumentJson): PreviewContext {
  return {
    material: doc.material,
    fit: doc.fit,
    key: JSON.stringify([doc.material, doc.fit]),
  };
}

/**
 * The material and fit the previews are drawn with: the present ones, but only once they have
 * stopped changing, so that dragging "Juego total" does not redraw every preview per movement.
 */
export function useSettledPreviewContext(doc: DocumentJson): PreviewContext {
  const latest = previewContextOf(doc);
  const [settled, setSettled] = useState(latest);
  useEffect(() => {
    if (latest.key === settled.key) return;
    const timer = setTimeout(() => setSettled(latest), kPreviewSettleMs);
    return () => clearTimeout(timer);
    // Only the key tells a change; the records themselves are new on every snapshot.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [latest.key, settled.key]);
  return settled;
}

interface Wanted {
  entry?: string;
  bundle?: Bundle;
}

interface Request {
  what: Wanted;
  context: PreviewContext;
  /** False once the card that asked is gone or wants another picture. */
  wanted: () => boolean;
  done: () => void;
}

/**
 * Pictures by entry or bundle, material and fit. They are drawn one at a time between other work
 * of the interface thread, so that opening a group never stalls the page.
 */
export class PreviewCache {
  private readonly entries = new Map<string, Preview | null>();
  private readonly bundles = new WeakMap<Bundle, Map<string, Preview | null>>();
  private readonly queue: Request[] = [];
  private scheduled = false;

  constructor(private readonly session: CoreSession) {}

  /** The picture when it is drawn already; undefined while it is not. */
  peek(what: Wanted, context: PreviewContext): Preview | null | undefined {
    if (what.bundle) return this.bundles.get(what.bundle)?.get(context.key);
    return this.entries.get(`${what.entry}|${context.key}`);
  }

  request(what: Wanted, context: PreviewContext, wanted: () => boolean, done: () => void): void {
    this.queue.push({ what, context, wanted, done });
    if (!this.scheduled) {
      this.scheduled = true;
      setTimeout(() => this.drawNext(), 0);
    }
  }

  private drawNext(): void {
    this.scheduled = false;
    const next = this.queue.shift();
    if (next) {
      if (next.wanted() && this.peek(next.what, next.context) === undefined) {
        this.store(next.what, next.context, this.compute(next.what, next.context));
      }
      if (next.wanted()) next.done();
    }
    if (this.queue.length > 0) {
      this.scheduled = true;
      setTimeout(() => this.drawNext(), 0);
    }
  }

  private store(what: Wanted, context: PreviewContext, preview: Preview | null): void {
    if (what.bundle) {
      let byContext = this.bundles.get(what.bundle);
      if (!byContext) this.bundles.set(what.bundle, (byContext = new Map()));
      byContext.set(context.key, preview);
    } else {
      this.entries.set(`${what.entry}|${context.key}`, preview);
    }
  }

  private compute(what: Wanted, context: PreviewContext): Preview | null {
    try {
      return this.session.query('preview', {
        ...what,
        material: context.material,
        fit: context.fit,
      });
    } catch {
      return null;
    }
  }
}

/** A card's picture: undefined while it waits for its turn, null when nothing can be drawn. */
export function usePreview(
  cache: PreviewCache,
  what: Wanted,
  context: PreviewContext,
): Preview | null | undefined {
  const [, redraw] = useReducer((x: number) => x + 1, 0);
  const known = cache.peek(what, context);
  // While a new picture waits, the card keeps the one it showed.
  const shown = useRef<Preview | null | undefined>(undefined);
  if (known !== undefined) shown.current = known;
  const { entry, bundle } = what;
  useEffect(() => {
    if (known !== undefined) return;
    let live = true;
    cache.request(
      { entry, bundle },
      context,
      () => live,
      () => redraw(),
    );
    return () => {
      live = false;
    };
    // The context is told by its key; its records are new on every snapshot.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [cache, known, entry, bundle, context.key]);
  return known !== undefined ? known : shown.current;
}
