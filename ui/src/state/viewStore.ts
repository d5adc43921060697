// The view store: what the user looks at and has selected; never part of the document or history.
import { createStore } from 'zustand/vanilla';
import type { MaterialJson, Vec3 } from '../core/types';
import type { StorageSource } from './storage';

export type Theme = 'light' | 'dark' | 'auto';
export type ViewMode = 'ensamble' | 'boceto' | 'despiece';
export type Gizmo = 'off' | 'translate' | 'rotate' | 'alinear';

export interface Drill {
  d: number;
  mark: boolean;
}
/** A point marked on a part, in world coordinates. */
export interface Anchor {
  nodeId: string;
  point: Vec3;
}

export const kThemeKey = 'varkel.theme';

export interface ViewState {
  selected: string | null;
  selection: readonly string[];
  /** The crossing the crossing panel answers for (the 3D view highlights it). */
  activeJoint: { a: string; b: string } | null;
  hidden: ReadonlySet<string>;
  expanded: ReadonlySet<string>;
  explode: number;
  plancha: number;
  frameToken: number;
  sheetIndex: number;
  view: ViewMode;
  pincel: MaterialJson | null;
  theme: Theme;
  gizmo: Gizmo;
  drill: Drill;
  axleMm: number;
  aviso: string | null;
  seeThrough: number;
  looks: Readonly<Record<string, number>>;
  tints: Readonly<Record<string, string>>;
  anchors: readonly Anchor[];

  select: (id: string | null) => void;
  toggleSelected: (id: string) => void;
  addToSelection: (ids: readonly string[]) => void;
  toggleHidden: (id: string) => void;
  setHidden: (ids: Iterable<string>) => void;
  toggleExpanded: (id: string) => void;
  expand: (ids: Iterable<string>) => void;
  setExplode: (amount: number) => void;
  setPlancha: (amount: number) => void;
  requestFrame: () => void;
  setSheetIndex: (index: number) => void;
  setView: (view: ViewMode) => void;
  setPincel: (material: MaterialJson | null) => void;
  setTheme: (theme: Theme) => void;
  setGizmo: (gizmo: Gizmo) => void;
  setDrill: (patch: Partial<Drill>) => void;
  setAxleMm: (mm: number) => void;
  setAviso: (text: string | null) => void;
  setSeeThrough: (opacity: number) => void;
  setLook: (id: string, opacity: number | null) => void;
  setTint: (id: string, color: string | null) => void;
  pushAnchor: (anchor: Anchor) => void;
  clearAnchors: () => void;
  setActiveJoint: (joint: { a: string; b: string } | null) => void;
}

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));

function toggled(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set);
  if (!next.delete(id)) next.add(id);
  return next;
}

function withEntry<T>(map: Readonly<Record<string, T>>, id: string, value: T | null) {
  const next = { ...map };
  if (value === null) delete next[id];
  else next[id] = value;
  return next;
}

/** Any stored value other than the three themes reads as "auto". */
export function readTheme(storage: StorageSource): Theme {
  try {
    const stored = storage()?.getItem(kThemeKey);
    return stored === 'light' || stored === 'dark' ? stored : 'auto';
  } catch {
    return 'auto';
  }
}

/** Marks the page with the theme ("auto" leaves it to the system) and remembers it. */
export function applyTheme(theme: Theme, root: HTMLElement | null, storage: StorageSource): void {
  if (root) {
    if (theme === 'auto') root.removeAttribute('data-theme');
    else root.setAttribute('data-theme', theme);
  }
  try {
    storage()?.setItem(kThemeKey, theme);
  } catch {
    // The theme still applies for this run.
  }
}

export interface ViewStoreOptions {
  storage: StorageSource;
  root: HTMLElement | null;
}

export function createViewStore({ storage, root }: ViewStoreOptions) {
  const theme = readTheme(storage);
  applyTheme(theme, root, storage);
  return createStore<ViewState>()((set) => ({
    selected: null,
    selection: [],
    activeJoint: null,
    hidden: new Set(),
    expanded: new Set(),
    explode: 0,
    plancha: 0,
    frameToken: 0,
    sheetIndex: 0,
    view: 'ensamble',
    pincel: null,
    theme,
    gizmo: 'off',
    drill: { d: 4.3, mark: false },
    axleMm: 3,
    aviso: null,
    seeThrough: 1,
    looks: {},
    tints: {},
    anchors: [],

    select: (id) => set({ selected: id, selection: id === null ? [] : [id] }),
    toggleSelected: (id) =>
      set((s) => {
        const selection = s.selection.includes(id)
          ? s.selection.filter((x) => x !== id)
          : [...s.selection, id];
        return { selection, selected: selection.at(-1) ?? null };
      }),
    addToSelection: (ids) =>
      set((s) => {
        const selection = [...s.selection];
        for (const id of ids) if (!selection.includes(id)) selection.push(id);
        return { selection, selected: selection.at(-1) ?? null };
      }),
    toggleHidden: (id) => set((s) => ({ hidden: toggled(s.hidden, id) })),
    setHidden: (ids) => set({ hidden: new Set(ids) }),
    toggleExpanded: (id) => set((s) => ({ expanded: toggled(s.expanded, id) })),
    expand: (ids) => set((s) => ({ expanded: new Set([...s.expanded, ...ids]) })),
    setExplode: (explode) => set({ explode }),
    setPlancha: (plancha) => set({ plancha }),
    requestFrame: () => set((s) => ({ frameToken: s.frameToken + 1 })),
    setSheetIndex: (sheetIndex) => set({ sheetIndex }),
    setView: (view) => set({ view }),
    setPincel: (pincel) => set({ pincel }),
    setTheme: (next) => {
      applyTheme(next, root, storage);
      set({ theme: next });
    },
    setGizmo: (gizmo) => set({ gizmo }),
    setDrill: (patch) => set((s) => ({ drill: { ...s.drill, ...patch } })),
    setAxleMm: (axleMm) => set({ axleMm }),
    setAviso: (aviso) => set({ aviso }),
    setSeeThrough: (opacity) => set({ seeThrough: clamp(opacity, 0.15, 1) }),
    setLook: (id, opacity) =>
      set((s) => ({
        looks: withEntry(s.looks, id, opacity === null ? null : clamp(opacity, 0.05, 1)),
      })),
    setTint: (id, color) => set((s) => ({ tints: withEntry(s.tints, id, color) })),
    pushAnchor: (anchor) => set((s) => ({ anchors: [...s.anchors, anchor].slice(-2) })),
    clearAnchors: () => set({ anchors: [] }),
    setActiveJoint: (activeJoint) => set({ activeJoint }),
  }));
}
