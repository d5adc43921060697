// The saved components: the library store's list, its groups, and the names that identify bundles.
import type { CoreSession } from '../core/core';
import type { Bundle } from '../core/queries';
import type { StorageSource } from '../state/storage';

export const kLibraryKey = 'varkel.library';

/** Reading tolerates anything: an unreadable store is an empty library. */
export function loadLibrary(session: CoreSession, storage: StorageSource): Bundle[] {
  try {
    const text = storage()?.getItem(kLibraryKey) ?? null;
    if (text === null) return [];
    return session.query('parseLibrary', { text });
  } catch {
    return [];
  }
}

/** A failed write keeps the list in memory. */
export function saveLibrary(session: CoreSession, storage: StorageSource, bundles: Bundle[]): void {
  try {
    storage()?.setItem(kLibraryKey, session.query('serializeLibrary', { bundles }));
  } catch {
    // The list stays as it is in the panel.
  }
}

/** Adds a bundle, dropping one of the same name: the newer one goes last. */
export function putBundle(bundles: readonly Bundle[], bundle: Bundle): Bundle[] {
  return [...bundles.filter((b) => b.name !== bundle.name), bundle];
}

export function removeBundle(bundles: readonly Bundle[], name: string): Bundle[] {
  return bundles.filter((b) => b.name !== name);
}

/**
 * Replaces an edited bundle (found as the same record or by its former name). A new name that
 * another bundle already has is refused: deleting goes by name and would take both.
 */
export function replaceBundle(
  bundles: readonly Bundle[],
  old: Bundle,
  edited: Bundle,
): Bundle[] | null {
  const at = bundles.findIndex((b) => b === old || b.name === old.name);
  if (bundles.some((b, i) => i !== at && b.name === edited.name)) return null;
  if (at < 0) return [...bundles, edited];
  return bundles.map((b, i) => (i === at ? edited : b));
}

export type BundleKind = 'structure' | 'piece';

export function bundleKind(bundle: Bundle): BundleKind {
  const kind = bundle.metadata?.kind;
  if (kind === 'structure' || kind === 'piece') return kind;
  return bundle.nodes?.[bundle.rootId]?.kind === 'group' ? 'structure' : 'piece';
}

/** The catalogue group under which a saved bundle is also listed; "curvo" lists none. */
export function groupOfBundle(bundle: Bundle): string {
  return bundleKind(bundle) === 'structure' ? 'estructura' : 'plano';
}
