// The readings of a cut calibration strip turned into a kerf and a fit clearance.
import { readDraft } from '../inspector/numbers';

export const kStripLength = 120;
export const kStripSlots = 8;

/** The clearance slot i adds to the thickness. */
export const slotClearance = (slot: number) => slot * 0.05;

const toThousandth = (x: number) => Math.round(x * 1000) / 1000;

export interface Calibration {
  kerf?: number;
  clearance?: number;
}

/**
 * What the readings change: a measured length above 0 corrects the kerf (never below 0), a chosen
 * slot sets the clearance; both to the thousandth of a millimetre.
 */
export function calibrate(measured: string, slot: number | null, kerf: number): Calibration {
  const out: Calibration = {};
  const length = readDraft(measured);
  if (length !== null && length > 0) {
    out.kerf = toThousandth(Math.max(0, kerf + (kStripLength - length)));
  }
  if (slot !== null) out.clearance = toThousandth(slotClearance(slot));
  return out;
}

/** The Spanish message after applying: what changed, or that the numbers are missing. */
export function calibrationMessage(change: Calibration): string {
  const items: string[] = [];
  if (change.kerf !== undefined) items.push(`kerf ${change.kerf} mm`);
  if (change.clearance !== undefined) items.push(`holgura ${change.clearance} mm`);
  return items.length ? `Guardado: ${items.join(' · ')}.` : 'Faltan los números.';
}
