// Access to the web view's local storage, which may be missing or refuse every call.

/** Gives the storage, or null when there is none; may itself throw (a denied storage). */
export type StorageSource = () => Storage | null;

export const browserStorage: StorageSource = () =>
  typeof localStorage === 'undefined' ? null : localStorage;
