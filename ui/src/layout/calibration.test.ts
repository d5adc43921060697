import { describe, expect, it } from 'vitest';
import { calibrate, calibrationMessage } from './calibration';

describe('calibration readings', () => {
  it.each([
    ['shorter strip: the beam took more', '119.8', null, { kerf: 0.35 }, 'Guardado: kerf 0.35 mm.'],
    ['longer strip: never a negative kerf', '120.3', null, { kerf: 0 }, 'Guardado: kerf 0 mm.'],
    [
      'a comma is a decimal point',
      '119,9',
      2,
      { kerf: 0.25, clearance: 0.1 },
      'Guardado: kerf 0.25 mm · holgura 0.1 mm.',
    ],
    ['slot only', '', 2, { clearance: 0.1 }, 'Guardado: holgura 0.1 mm.'],
    ['slot 0 is a real choice', '', 0, { clearance: 0 }, 'Guardado: holgura 0 mm.'],
    ['not a number, no slot', 'abc', null, {}, 'Faltan los números.'],
    ['a length of 0 is no reading', '0', null, {}, 'Faltan los números.'],
  ] as const)('%s', (_, measured, slot, change, message) => {
    const got = calibrate(measured, slot, 0.15);
    expect(got).toEqual(change);
    expect(calibrationMessage(got)).toBe(message);
  });
});
