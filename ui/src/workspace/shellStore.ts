// The shell's own state: columns, the interface level, dialogs, the user's key bindings and the 3D
// view's lighting. Only the level and the bindings outlive the program.
import { createStore } from 'zustand/vanilla';
import { readBindings, writeBindings, type Bindings } from '../commands/keys';
import type { BindingId } from '../commands/catalogue';
import type { StorageSource } from '../state/storage';

export const kUiKey = 'varkel-ui';
export const kTourKey = 'varkel.tutorial.visto';
export const kMinColumn = 220;
export const kMaxColumn = 460;

export interface Lighting {
  shadows: boolean;
  ao: boolean;
  direction: number;
  elevation: number;
  intensity: number;
  softness: number;
}

export const kDefaultLighting: Lighting = {
  shadows: false,
  ao: true,
  direction: -63.435,
  elevation: 51.389,
  intensity: 2.2,
  softness: 2,
};

export interface ShellState {
  leftOpen: boolean;
  rightOpen: boolean;
  leftWidth: number;
  rightWidth: number;
  basic: boolean;
  tourOpen: boolean;
  commandsOpen: boolean;
  aboutOpen: boolean;
  bindings: Bindings;
  lighting: Lighting;
  /** Columns open before the sketch view closed them. */
  beforeSketch: { left: boolean; right: boolean } | null;

  setColumn: (side: 'left' | 'right', open: boolean) => void;
  setWidth: (side: 'left' | 'right', width: number) => void;
  setBasic: (basic: boolean) => void;
  openTour: () => void;
  closeTour: () => void;
  setDialog: (dialog: 'commandsOpen' | 'aboutOpen', open: boolean) => void;
  bind: (id: BindingId, combo: string | null) => void;
  resetBindings: () => void;
  setLighting: (patch: Partial<Lighting>) => void;
  enterSketch: () => void;
  leaveSketch: () => void;
}

const clampWidth = (w: number) => Math.min(kMaxColumn, Math.max(kMinColumn, Math.round(w)));

export function readBasic(storage: StorageSource): boolean {
  try {
    return storage()?.getItem(kUiKey) !== 'advanced';
  } catch {
    return true;
  }
}

/** Whether the tour is still to be shown; a storage that cannot be read counts as seen. */
export function tourPending(storage: StorageSource): boolean {
  try {
    return storage()?.getItem(kTourKey) !== '1';
  } catch {
    return false;
  }
}

function write(storage: StorageSource, key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // Preferences still hold for this run.
  }
}

export function markRoot(root: HTMLElement | null, basic: boolean): void {
  root?.classList.toggle('ui-basica', basic);
  root?.classList.toggle('ui-avanzada', !basic);
}

export function createShellStore(storage: StorageSource, root: HTMLElement | null) {
  const basic = readBasic(storage);
  markRoot(root, basic);
  return createStore<ShellState>()((set, get) => ({
    leftOpen: true,
    rightOpen: true,
    leftWidth: 288,
    rightWidth: 300,
    basic,
    tourOpen: false,
    commandsOpen: false,
    aboutOpen: false,
    bindings: readBindings(storage),
    lighting: kDefaultLighting,
    beforeSketch: null,

    setColumn: (side, open) => set(side === 'left' ? { leftOpen: open } : { rightOpen: open }),
    setWidth: (side, width) =>
      set(side === 'left' ? { leftWidth: clampWidth(width) } : { rightWidth: clampWidth(width) }),
    setBasic: (next) => {
      write(storage, kUiKey, next ? 'basic' : 'advanced');
      markRoot(root, next);
      set({ basic: next });
    },
    openTour: () => {
      write(storage, kTourKey, '1');
      set({ tourOpen: true, leftOpen: true, rightOpen: true });
    },
    closeTour: () => set({ tourOpen: false }),
    setDialog: (dialog, open) => set({ [dialog]: open } as Partial<ShellState>),
    bind: (id, combo) => {
      const bindings = { ...get().bindings };
      if (combo === null) delete bindings[id];
      else bindings[id] = combo;
      writeBindings(storage, bindings);
      set({ bindings });
    },
    resetBindings: () => {
      writeBindings(storage, {});
      set({ bindings: {} });
    },
    setLighting: (patch) => set((s) => ({ lighting: { ...s.lighting, ...patch } })),
    enterSketch: () =>
      set((s) => ({
        beforeSketch: s.beforeSketch ?? { left: s.leftOpen, right: s.rightOpen },
        leftOpen: false,
        rightOpen: false,
      })),
    leaveSketch: () =>
      set((s) =>
        s.beforeSketch
          ? { leftOpen: s.beforeSketch.left, rightOpen: s.beforeSketch.right, beforeSketch: null }
          : {},
      ),
  }));
}

export type ShellStore = ReturnType<typeof createShellStore>;
