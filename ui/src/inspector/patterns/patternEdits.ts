// Applying pattern edits: one updateNode per change, under the key of the control that made it,
// and the core's read-outs of the present document.
import { useMemo } from 'react';
import type { PatternReadout } from '../../core/queries';
import type { DocumentJson, NodeJson } from '../../core/types';
import type { Stores } from '../../state/stores';
import { useStores } from '../../state/storesContext';
import { withParams, type PatternParams } from './patternLogic';

export function applyParams(
  stores: Pick<Stores, 'documentStore'>,
  node: NodeJson,
  patch: Partial<PatternParams>,
  key?: string,
) {
  stores.documentStore
    .getState()
    .apply('updateNode', { id: node.id, set: withParams(node, patch) }, key ?? null);
}

/** What a slider passes as onGesture: its drag is one undo step under `key`. */
export function gestureOf(stores: Pick<Stores, 'documentStore'>, key: string) {
  return (phase: 'start' | 'end') => {
    const documents = stores.documentStore.getState();
    if (phase === 'start') documents.beginGesture(key);
    else documents.endGesture();
  };
}

/** The core's read-out of a pattern node, recomputed on every change of the document. */
export function usePatternReadout(doc: DocumentJson, id: string): PatternReadout | null {
  const stores = useStores();
  return useMemo(() => {
    try {
      return stores.session.query('patternReadout', { id });
    } catch {
      return null;
    }
  }, [doc, id, stores]);
}

/** The extent of a node's own parts along the axes of another node, when it has parts. */
export function useExtentIn(doc: DocumentJson, id: string, axesOf: string) {
  const stores = useStores();
  return useMemo(() => {
    if (!doc.nodes[id]) return null;
    try {
      const box = stores.session.query('moduleBounds', { id, axesOf });
      return 'extent' in box && box.extent ? box.extent : null;
    } catch {
      return null;
    }
  }, [doc, id, axesOf, stores]);
}

/** Width and height of the rectangle a plate path module lays. */
export function plateSize(doc: DocumentJson, p: PatternParams): { width: number; height: number } {
  const plate = doc.nodes[p.of];
  const nodes = ((plate?.source?.sketch as { nodes?: { at?: { y?: number } }[] } | undefined)
    ?.nodes ?? []) as { at?: { x?: number; y?: number } }[];
  const ys = nodes.map((n) => n.at?.y).filter((y): y is number => typeof y === 'number');
  const height = ys.length ? Math.max(...ys) - Math.min(...ys) : 60;
  return { width: p.moduleTrace?.width ?? 40, height };
}
