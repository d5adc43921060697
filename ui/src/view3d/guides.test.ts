import { describe, expect, it } from 'vitest';
import { GuideCurves } from './guides';

describe('guide curves', () => {
  it('draws each usable curve dashed, skips broken ones, and keeps lines that did not change', () => {
    const guides = new GuideCurves();
    const curves = [
      [
        { x: 0, y: 0, z: 10.2 },
        { x: 100, y: 0, z: 10.2 },
        { x: Number.NaN, y: 0, z: 0 },
      ],
      [{ x: 5, y: 5, z: 5 }],
      [
        { x: 300, y: 0, z: 0.2 },
        { x: 300, y: 200, z: 0.2 },
      ],
    ];
    guides.update(curves);
    expect(guides.count).toBe(2);
    const first = guides.group.children[0];
    const box = guides.bounds();
    expect(box.min.toArray()).toEqual([0, 0, expect.closeTo(0.2, 5)]);
    expect(box.max.toArray()).toEqual([300, 200, expect.closeTo(10.2, 5)]);
    // The same curves from a new evaluation leave the lines as they are.
    guides.update(JSON.parse(JSON.stringify(curves)));
    expect(guides.group.children[0]).toBe(first);
    guides.update([]);
    expect(guides.count).toBe(0);
    expect(guides.bounds().isEmpty()).toBe(true);
    guides.dispose();
  });
});
