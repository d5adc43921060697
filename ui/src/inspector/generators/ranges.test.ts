// The generator panels' own rules: ranges that follow the thickness and the other sizes, and the
// values they store in place of the ones asked.
import { describe, expect, it } from 'vitest';
import {
  axleDiscs,
  boxSlidePlay,
  frameBorderMax,
  guideMin,
  guideRange,
  guideShown,
  oneDecimal,
  pinLayers,
  pivotOffsetRange,
  rangeIncluding,
  rimHoles,
  steppedLidRanges,
  tubeArc,
  wheelRanges,
  wheelSpokes,
  withFrameSize,
  withSlidePlay,
  withTireLayers,
} from './ranges';

describe('generator panel ranges', () => {
  it('keeps every value the program sets inside the range', () => {
    // A T lid fitted to a small box is 34 wide against a form minimum of 60.
    expect(rangeIncluding(60, 600, 34)).toEqual({ min: 34, max: 600 });
    expect(rangeIncluding(60, 600, 700)).toEqual({ min: 60, max: 700 });
    expect(rangeIncluding(60, 600, 120)).toEqual({ min: 60, max: 600 });
    expect(rangeIncluding(60, 600, Number.NaN)).toEqual({ min: 60, max: 600 });
  });

  it('sizes the sliding lid guides from the thickness and the play', () => {
    // 3 mm and 0.3 play: 3 + 0.15 + 1.5 = 4.65, rounded up to half millimetres.
    expect(guideMin(3, 0.3)).toBe(5);
    expect(guideMin(6, 2)).toBe(8.5);
    expect(guideShown(3, 0.3)).toBe(6);
    expect(guideShown(6, 2)).toBe(12);
    // A narrow wall still leaves half a millimetre of travel.
    expect(guideRange(3, 0.3, 9)).toEqual({ min: 5, max: 5.5 });
    expect(guideRange(3, 0.3, 180)).toEqual({ min: 5, max: 60 });
    // The box's own play, else the fit's moving play, never below 0.2.
    expect(boxSlidePlay({ slidePlay: 1.5 }, { clearance: 0.1 })).toBe(1.5);
    expect(boxSlidePlay({}, { clearance: 0.1 })).toBeCloseTo(0.3, 12);
    expect(boxSlidePlay({}, { clearance: 0, play: 0.05 })).toBe(0.2);
    // A larger play raises a set guide below the new minimum and leaves the others alone.
    const next = withSlidePlay({ guideWidth: 5, guideBackWidth: 20, width: 180 }, 3, 4);
    expect(next).toEqual({
      guideWidth: guideMin(3, 4),
      guideBackWidth: 20,
      width: 180,
      slidePlay: 4,
    });
    expect(withSlidePlay({}, 3, 4)).toEqual({ slidePlay: 4 });
  });

  it('limits the lid pivots to what the plate holds', () => {
    expect(pivotOffsetRange(3, 110, 3)).toEqual({ min: 3, max: 106.5 });
    // A lid too shallow for its arm keeps a one-point range at t.
    expect(pivotOffsetRange(3, 5, 3)).toEqual({ min: 3, max: 3 });
    const r = steppedLidRanges(3, {
      width: 180,
      depth: 110,
      armReach: 16,
      shoulderInset: 24,
      neckDepth: 14,
    });
    expect(r.armReach).toEqual({ min: 3, max: 24 });
    expect(r.armDepth).toEqual({ min: 0.5, max: 95.5 });
    expect(r.shoulderInset).toEqual({ min: 16, max: 60 });
    expect(r.neckDepth).toEqual({ min: 3, max: 110 / 3 });
    expect(oneDecimal(194)).toBe('194');
    expect(oneDecimal(113.7)).toBe('113.7');
    expect(oneDecimal(113.66)).toBe('113.7');
  });

  it('counts the discs of a cut axle and the layers a pin crosses', () => {
    expect(axleDiscs(40, 3)).toBe(14);
    expect(axleDiscs(39, 3)).toBe(13);
    expect(axleDiscs(2, 3)).toBe(1);
    expect(pinLayers(12, 3)).toBe(4);
    expect(pinLayers(12.04, 3)).toBe(4);
    expect(pinLayers(12.5, 3)).toBe(0);
    expect(pinLayers(1, 3)).toBe(0);
  });

  it('stores counts that can be built in place of the ones asked', () => {
    expect([0, 1, 2, 3, 16].map(wheelSpokes)).toEqual([0, 0, 0, 3, 16]);
    expect([0, 1, 2, 3, 16].map(rimHoles)).toEqual([0, 3, 3, 3, 16]);
    expect(withTireLayers({ layers: 4, rimLayers: 3 }, 2)).toEqual({ layers: 2, rimLayers: 2 });
    expect(withTireLayers({ layers: 4, rimLayers: 1 }, 2)).toEqual({ layers: 2, rimLayers: 1 });
    // The absent rim count is 2: lowering the rings to 1 stores it.
    expect(withTireLayers({}, 1)).toEqual({ layers: 1, rimLayers: 1 });
  });

  it('follows the wheel and gear sizes', () => {
    // The catalogue wheel: hub 2.5 + 7 = 9.5.
    const r = wheelRanges({ outer: 60, inner: 44, tread: 6, hubRadius: 9.5 });
    expect(r.inner).toEqual({ min: 12, max: 53 });
    expect(r.tread).toEqual({ min: 1, max: 15 });
    expect(r.bore).toEqual({ min: 0, max: 84 });
    // A wheel all hub keeps a range of at least one step.
    const tight = wheelRanges({ outer: 14, inner: 12, tread: 6, hubRadius: 9.5 });
    expect(tight.inner).toEqual({ min: 12, max: 13 });
    expect(tight.tread.max).toBe(2);
  });

  it('keeps a frame window and a tube of whole panels', () => {
    expect(frameBorderMax(120, 80)).toBe(39);
    expect(frameBorderMax(3, 3)).toBe(1);
    expect(withFrameSize({ width: 120, height: 80, border: 30 }, 'height', 40)).toEqual({
      width: 120,
      height: 40,
      border: 19,
    });
    expect(withFrameSize({ border: 10 }, 'width', 200)).toEqual({ width: 200, border: 10 });
    expect(tubeArc(12, 360)).toEqual({ panels: 12, degrees: 360 });
    expect(tubeArc(12, 100)).toEqual({ panels: 3, degrees: 90 });
    expect(tubeArc(5, 30)).toEqual({ panels: 1, degrees: 72 });
  });
});
