// The automatic save's storage keys, and discarding it (the crash screen's way out).
import { browserStorage, type StorageSource } from './storage';

export const kSavedKey = 'varkel.doc';
export const kBackupKey = 'varkel.doc.backup';

const pendingSaves = new Set<() => void>();

/** Registers a pending save to drop when the save is discarded; returns the unregistration. */
export function cancelOnDiscard(cancel: () => void): () => void {
  pendingSaves.add(cancel);
  return () => pendingSaves.delete(cancel);
}

/**
 * Removes the automatic save and its backup. A save still waiting on its timer is dropped first,
 * or leaving the page would write back the very model being discarded.
 */
export function clearSaved(storage: StorageSource = browserStorage): void {
  for (const cancel of pendingSaves) cancel();
  try {
    const s = storage();
    s?.removeItem(kSavedKey);
    s?.removeItem(kBackupKey);
  } catch {
    // Nothing to discard where nothing can be stored.
  }
}
