// Key combinations as texts, the user's own bindings, and matching a key press to a command.
import {
  command,
  kBindingIds,
  kBindingNames,
  kCatalogue,
  kSequenceAL,
  type BindingId,
} from './catalogue';
import type { StorageSource } from '../state/storage';

export const kBindingsKey = 'varkel-atajos';
const kMaxBindingLength = 40;

/** The user's bindings: each replaces all factory keys of its command. */
export type Bindings = Partial<Record<BindingId, string>>;

export type KeyPress = Pick<
  KeyboardEvent,
  'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'
>;

const kNamedKeys: Readonly<Record<string, string>> = {
  Delete: 'Supr',
  Backspace: 'Retroceso',
  Escape: 'Esc',
  ' ': 'Espacio',
  Spacebar: 'Espacio',
  Enter: 'Intro',
  Tab: 'Tab',
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
};
const kModifierKeys = new Set(['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'Dead', 'AltGraph']);

function keyName(key: string): string {
  const named = kNamedKeys[key];
  if (named) return named;
  if ([...key].length === 1) return key.toUpperCase();
  return key;
}

function joined(press: KeyPress, name: string): string {
  const parts: string[] = [];
  if (press.ctrlKey || press.metaKey) parts.push('Ctrl');
  if (press.shiftKey) parts.push('Shift');
  if (press.altKey) parts.push('Alt');
  parts.push(name);
  return parts.join('+');
}

/** The text of a press ("Ctrl+Shift+Z"); empty for a modifier or a dead key alone. */
export function combination(press: KeyPress): string {
  if (!press.key || kModifierKeys.has(press.key)) return '';
  return joined(press, keyName(press.key));
}

const isLatinLetter = (key: string) => /^[a-z]$/i.test(key);

/**
 * The same text with the letter of the physical key, for layouts whose letter keys type other
 * characters (Cyrillic, Greek). A press that types a Latin letter is taken by its character
 * alone: on a QWERTZ keyboard the key in Z's place types y, and Ctrl+y there means redo.
 */
export function physicalCombination(press: KeyPress): string {
  if (!press.key || kModifierKeys.has(press.key) || isLatinLetter(press.key)) return '';
  const letter = /^Key([A-Z])$/.exec(press.code ?? '');
  return letter ? joined(press, letter[1]!) : '';
}

/** Keeps only the nine binding ids with a short, non-empty text; anything else reads as none. */
export function parseBindings(text: string | null): Bindings {
  if (!text) return {};
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return {};
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) return {};
  const bindings: Bindings = {};
  for (const id of kBindingIds) {
    const combo = (value as Record<string, unknown>)[id];
    if (typeof combo === 'string' && combo.length > 0 && combo.length < kMaxBindingLength) {
      bindings[id] = combo;
    }
  }
  return bindings;
}

export function readBindings(storage: StorageSource): Bindings {
  try {
    return parseBindings(storage()?.getItem(kBindingsKey) ?? null);
  } catch {
    return {};
  }
}

export function writeBindings(storage: StorageSource, bindings: Bindings): void {
  try {
    const s = storage();
    if (Object.keys(bindings).length === 0) s?.removeItem(kBindingsKey);
    else s?.setItem(kBindingsKey, JSON.stringify(bindings));
  } catch {
    // The bindings still hold for this run.
  }
}

/** The keys a command answers to now: the user's one, else the factory ones. */
export function currentKeys(id: string, bindings: Bindings): readonly string[] {
  const custom = bindings[id as BindingId];
  if (custom) return [custom];
  return command(id)?.teclas ?? [];
}

/** The keys of a command as shown in menus and tooltips. */
export function keyText(id: string, bindings: Bindings): string {
  const keys = currentKeys(id, bindings);
  return keys.length > 0 ? keys.join(' · ') : '—';
}

/** The rebindable command a press runs, or null. */
export function matchCommand(press: KeyPress, bindings: Bindings): BindingId | null {
  const combo = combination(press);
  const physical = physicalCombination(press);
  if (!combo && !physical) return null;
  for (const id of kBindingIds) {
    for (const keys of currentKeys(id, bindings)) {
      if (keys === kSequenceAL) continue;
      if (keys === combo || keys === physical) return id;
    }
  }
  return null;
}

const kReserved = new Set(['Esc', 'Tab']);
const kBrowserKeys = new Set(['Ctrl+W', 'Ctrl+T', 'Ctrl+N']);

export type CaptureVerdict =
  | { ok: true; message: string; values?: Record<string, string> }
  | { ok: false; message: string; values?: Record<string, string> };

/** Whether `combo` may become the key of `id`, with the status line for the dialog. */
export function judgeCapture(id: BindingId, combo: string, bindings: Bindings): CaptureVerdict {
  if (kReserved.has(combo)) {
    return {
      ok: false,
      message: '{combination} no se puede atar: es como se sale y se recorre el programa.',
      values: { combination: combo },
    };
  }
  if (kBrowserKeys.has(combo)) {
    return {
      ok: false,
      message: '{combination} se la queda el navegador antes de que llegue acá.',
      values: { combination: combo },
    };
  }
  const taken = 'Esa tecla ya es de «{n}». Elegí otra, o cancelá.';
  for (const other of kBindingIds) {
    if (other !== id && currentKeys(other, bindings).includes(combo)) {
      return { ok: false, message: taken, values: { n: kBindingNames[other] } };
    }
  }
  // Keys of commands that cannot be rebound run before any binding would: taking them would make
  // one key do two things, or silently lose the fixed command.
  for (const fixed of kCatalogue) {
    if (fixed.reatable || !fixed.teclas?.includes(combo)) continue;
    return { ok: false, message: taken, values: { n: fixed.nombre } };
  }
  return { ok: true, message: 'Guardá para dejarla puesta.' };
}
