// The corner record as the corner block edits it: exceptions found again by their place along the
// outline, and a record that goes away when it asks for nothing.
import { describe, expect, it } from 'vitest';
import {
  clearException,
  cornerNote,
  exceptionAt,
  sameCorner,
  setException,
  setGeneral,
} from './corners';

describe('corner exceptions', () => {
  it.each([
    [0.25, 0.25009, true],
    [0.25, 0.2502, false],
    // Across the start of the ring.
    [0.99995, 0.00004, true],
    [0.00004, 0.99995, true],
    [0.9998, 0.0001, false],
    [0, 1, true],
  ])('%s and %s are the same corner: %s', (a, b, same) => {
    expect(sameCorner(a, b)).toBe(same);
  });

  it('replaces, finds and clears a corner’s own size', () => {
    let c = setGeneral(null, 'chamfer', 5);
    expect(c).toEqual({ kind: 'chamfer', size: 5 });
    c = setException(c, 0.5, 2);
    c = setException(c, 0.50005, 3);
    expect(c?.except).toEqual([{ at: 0.50005, size: 3 }]);
    c = setException(c, 0.99999, 1);
    expect(exceptionAt(c, 0.00002)?.size).toBe(1);
    expect(exceptionAt(c, 0.3)).toBeUndefined();
    c = clearException(c, 0);
    expect(c?.except).toEqual([{ at: 0.50005, size: 3 }]);
  });

  it('removes the record with no size and no exceptions, keeps it while one remains', () => {
    const kept = setGeneral(setException(null, 0.1, 4), 'fillet', 0);
    expect(kept).toEqual({ kind: 'fillet', size: 0, except: [{ at: 0.1, size: 4 }] });
    expect(clearException(kept, 0.1)).toBeNull();
    expect(setGeneral({ kind: 'chamfer', size: 3 }, 'chamfer', 0)).toBeNull();
  });
});

describe('the corner note', () => {
  it('counts the corners that stay sharp, else says where the size goes', () => {
    expect(cornerNote('chamfer', 1, 5)).toEqual({
      bold: 1,
      pieces: [
        'esquina no acepta',
        'esta medida y',
        'queda viva',
        ': el lado es más corto que el doble de lo pedido. Las demás sí.',
      ],
    });
    expect(cornerNote('fillet', 2, 5).pieces[0]).toBe('esquinas no aceptan');
    expect(cornerNote('chamfer', 0, 5).pieces.slice(0, 2)).toEqual(['Entra en las', 5]);
    expect(cornerNote('fillet', 0, 5).pieces).toHaveLength(1);
  });
});
