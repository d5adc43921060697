// The shell's own state: what persists, what falls back when storage fails, and the columns the
// sketch view closes and gives back.
import { describe, expect, it } from 'vitest';
import { deniedStorage, MemoryStorage } from '../testing/storage';
import { createShellStore, kTourKey, kUiKey, tourPending } from './shellStore';

describe('shell state', () => {
  it('starts basic, remembers advanced, and the tour is seen once opened', () => {
    const storage = new MemoryStorage();
    const shell = createShellStore(() => storage, null);
    expect(shell.getState().basic).toBe(true);
    shell.getState().setBasic(false);
    expect(storage.getItem(kUiKey)).toBe('advanced');
    expect(createShellStore(() => storage, null).getState().basic).toBe(false);
    expect(tourPending(() => storage)).toBe(true);
    shell.getState().openTour();
    expect(storage.getItem(kTourKey)).toBe('1');
    expect(tourPending(() => storage)).toBe(false);
  });

  it('never stops on a denied storage: basic, tour counted as seen, bindings empty', () => {
    const shell = createShellStore(deniedStorage, null);
    expect(shell.getState().basic).toBe(true);
    expect(shell.getState().bindings).toEqual({});
    expect(tourPending(deniedStorage)).toBe(false);
    shell.getState().setBasic(false);
    shell.getState().bind('mover', 'Ctrl+M');
    expect(shell.getState().bindings).toEqual({ mover: 'Ctrl+M' });
  });

  it('gives back the columns the sketch closed, undoing a change made meanwhile', () => {
    const shell = createShellStore(() => new MemoryStorage(), null);
    shell.getState().setColumn('right', false);
    shell.getState().enterSketch();
    expect([shell.getState().leftOpen, shell.getState().rightOpen]).toEqual([false, false]);
    shell.getState().setColumn('left', true);
    shell.getState().leaveSketch();
    expect([shell.getState().leftOpen, shell.getState().rightOpen]).toEqual([true, false]);
    shell.getState().setWidth('left', 1000);
    shell.getState().setWidth('right', 10);
    expect([shell.getState().leftWidth, shell.getState().rightWidth]).toEqual([460, 220]);
  });
});
