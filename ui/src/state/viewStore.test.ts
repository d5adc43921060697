// The view store: selection rules, clamps, kept anchors and the stored theme.
import { describe, expect, it } from 'vitest';
import { deniedStorage, MemoryStorage } from '../testing/storage';
import { createViewStore, kThemeKey, readTheme } from './viewStore';

const fresh = (storage: () => Storage | null = () => new MemoryStorage()) =>
  createViewStore({ storage, root: null });
const point = (x: number) => ({ nodeId: `s${x}`, point: { x, y: 0, z: 0 } });

describe('view store', () => {
  it.each([
    [0.05, 0.15],
    [0.5, 0.5],
    [3, 1],
  ])('stores see-through %s as %s', (asked, kept) => {
    const view = fresh();
    view.getState().setSeeThrough(asked);
    expect(view.getState().seeThrough).toBe(kept);
  });

  it('clamps per-node opacity and removes it with none', () => {
    const view = fresh();
    view.getState().setLook('s1', 0);
    view.getState().setLook('s2', 0.5);
    expect(view.getState().looks).toEqual({ s1: 0.05, s2: 0.5 });
    view.getState().setLook('s1', null);
    expect(view.getState().looks).toEqual({ s2: 0.5 });
  });

  it('keeps the last two anchors', () => {
    const view = fresh();
    for (const x of [1, 2, 3]) view.getState().pushAnchor(point(x));
    expect(view.getState().anchors).toEqual([point(2), point(3)]);
  });

  it('keeps the primary selection the last selected', () => {
    const view = fresh();
    const s = () => view.getState();
    s().select('a');
    s().addToSelection(['b', 'a', 'c']);
    expect([s().selection, s().selected]).toEqual([['a', 'b', 'c'], 'c']);
    s().toggleSelected('c');
    expect([s().selection, s().selected]).toEqual([['a', 'b'], 'b']);
    s().select(null);
    expect([s().selection, s().selected]).toEqual([[], null]);
  });

  it('toggles hidden nodes into a new set', () => {
    const view = fresh();
    const before = view.getState().hidden;
    view.getState().toggleHidden('s1');
    expect([...view.getState().hidden]).toEqual(['s1']);
    expect(before.size).toBe(0);
    view.getState().toggleHidden('s1');
    expect(view.getState().hidden.size).toBe(0);
  });
});

describe('theme', () => {
  it.each([
    ['light', 'light'],
    ['dark', 'dark'],
    ['auto', 'auto'],
    ['Dark', 'auto'],
    [null, 'auto'],
  ])('reads the stored value %j as %s', (stored, theme) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.setItem(kThemeKey, stored);
    expect(readTheme(() => storage)).toBe(theme);
  });

  it('marks the page root and stores the theme; auto removes the mark', () => {
    const storage = new MemoryStorage();
    const attributes = new Map<string, string>();
    const root = {
      setAttribute: (k: string, v: string) => attributes.set(k, v),
      removeAttribute: (k: string) => attributes.delete(k),
    } as unknown as HTMLElement;
    const view = createViewStore({ storage: () => storage, root });
    view.getState().setTheme('dark');
    expect([attributes.get('data-theme'), storage.getItem(kThemeKey)]).toEqual(['dark', 'dark']);
    view.getState().setTheme('auto');
    expect([attributes.has('data-theme'), view.getState().theme]).toEqual([false, 'auto']);
  });

  it('works without a usable storage', () => {
    const view = fresh(deniedStorage);
    view.getState().setTheme('light');
    expect(view.getState().theme).toBe('light');
  });
});
