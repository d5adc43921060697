// Library previews: one picture per entry or bundle, material and fit, computed once and kept.
import { useEffect, useState } from 'react';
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

export class PreviewCache {
  private readonly entries = new Map<string, Preview | null>();
  private readonly bundles = new WeakMap<Bundle, Map<string, Preview | null>>();
  /** How many pictures were computed; a second look at the same one costs nothing. */
  computed = 0;

  constructor(private readonly session: CoreSession) {}

  entry(id: string, context: PreviewContext): Preview | null {
    const key = `${id}|${context.key}`;
    if (!this.entries.has(key)) {
      this.entries.set(key, this.compute({ entry: id }, context));
    }
    return this.entries.get(key) ?? null;
  }

  bundle(bundle: Bundle, context: PreviewContext): Preview | null {
    let byContext = this.bundles.get(bundle);
    if (!byContext) this.bundles.set(bundle, (byContext = new Map()));
    if (!byContext.has(context.key)) {
      byContext.set(context.key, this.compute({ bundle }, context));
    }
    return byContext.get(context.key) ?? null;
  }

  private compute(what: { entry?: string; bundle?: Bundle }, context: PreviewContext) {
    this.computed++;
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
