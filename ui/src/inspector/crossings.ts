// The crossings of the selection and the answers the inspector and the crossing panel give them.
import type { CrossingJson, DocumentJson, ViewResultJson } from '../core/types';
import type { Stores } from '../state/stores';

export type CrossingChoice = 'joint' | 'carve' | 'free';

/** Whether a part id belongs to the node (or a node beneath it). */
export function partOfNode(partId: string, node: string): boolean {
  const segments = partId.split(':fragment:')[0]!.split('/');
  return segments.slice(0, -1).some((segment) => segment.split('#')[0] === node);
}

/** The node that made a part. */
export function nodeOfPart(partId: string): string {
  const segments = partId.split(':fragment:')[0]!.split('/');
  return (segments.at(-2) ?? '').split('#')[0]!;
}

export interface SelectedCrossing {
  crossing: CrossingJson;
  /** The part of the crossing on the selected node's side, and the other one. */
  mine: string;
  other: string;
}

/**
 * The crossings that involve the selected node, or, with two nodes selected, those between them;
 * each seen from the (first) selected node.
 */
export function crossingsOfSelection(
  result: ViewResultJson | null,
  selection: readonly string[],
): SelectedCrossing[] {
  const crossings = (result?.assembly?.crossings ?? []) as CrossingJson[];
  if (selection.length === 0 || selection.length > 2) return [];
  const [first, second] = selection as [string, string | undefined];
  const out: SelectedCrossing[] = [];
  for (const crossing of crossings) {
    const aMine = partOfNode(crossing.a, first);
    const bMine = partOfNode(crossing.b, first);
    if (aMine === bMine) continue;
    const mine = aMine ? crossing.a : crossing.b;
    const other = aMine ? crossing.b : crossing.a;
    if (second !== undefined && !partOfNode(other, second)) continue;
    out.push({ crossing, mine, other });
  }
  return out;
}

/** The choice a crossing shows: its declared cut, else the automatic joint. */
export function choiceOf(crossing: CrossingJson): CrossingChoice {
  if (crossing.mode === 'carve') return 'carve';
  if (crossing.mode === 'free') return 'free';
  return 'joint';
}

/** Why a choice cannot be made on this crossing, or null. */
export function refusalOf(crossing: CrossingJson, choice: CrossingChoice): string | null {
  if (!crossing.at) return null;
  if (choice === 'joint') {
    return 'apoyadas de plano no hay nada que atravesar: para trabarlas, encastralas de canto';
  }
  if (choice === 'carve') {
    return 'apoyadas de plano no hay huella que sacar: el recorte es para dos que se atraviesan';
  }
  return null;
}

/** Declared but not cutting, and not left uncut on purpose. */
export function isUncut(crossing: CrossingJson): boolean {
  return crossing.jointId !== undefined && !crossing.cut && crossing.mode !== 'free';
}

/** The name of a part's node, "pieza" when it has none. */
export function nodeName(doc: DocumentJson, partId: string, nameless = 'pieza'): string {
  return doc.nodes[nodeOfPart(partId)]?.name || nameless;
}

/** Answers a crossing with a choice, as one step keyed by the pair; the outcome goes to the toast. */
export function answerCrossing(
  stores: Stores,
  selected: SelectedCrossing,
  choice: CrossingChoice,
): void {
  const { crossing } = selected;
  const outcome = stores.documentStore
    .getState()
    .apply(
      'setCrossingMode',
      { crossing, mode: choice, selected: selected.mine, now: Date.now() },
      `cruce:${crossing.a}|${crossing.b}`,
    );
  const view = stores.viewStore.getState();
  view.setGizmo('off');
  if ('message' in outcome) view.setAviso(outcome.message);
  else if (outcome.result?.message) view.setAviso(outcome.result.message);
}

/** The pair key of a crossing's two part paths (node and local part), sorted. */
export function pairKeyOf(crossing: CrossingJson): string {
  const path = (id: string) => id.split('/').slice(-2).join('/');
  return [path(crossing.a), path(crossing.b)].sort().join('|');
}

/** Sets or resets the count of fingers or tabs of a crossing; a drag is one step. */
export function setCrossingCount(stores: Stores, crossing: CrossingJson, n: number | null): void {
  const key = `dientes:${pairKeyOf(crossing)}`;
  const documents = stores.documentStore.getState();
  if (n === null) documents.apply('resetCrossingFingers', { crossing }, key);
  else documents.apply('setCrossingFingers', { crossing, n }, key);
}
