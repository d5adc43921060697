// The three window-level key handlers: the model's history and saving, the workspace's command
// keys, and the two-key sequence A then L.
import { combination, matchCommand, physicalCombination, type Bindings } from './keys';
import type { ViewMode } from '../state/viewStore';

const kTextInputTypes = new Set([
  'text',
  'search',
  'url',
  'tel',
  'email',
  'password',
  'number',
  'date',
  'datetime-local',
  'month',
  'time',
  'week',
]);

/** Numeric fields whose changes go to the model's history carry this attribute. */
export const kHistoryFieldAttribute = 'data-model-history';

function asElement(target: EventTarget | null): HTMLElement | null {
  const element = target as HTMLElement | null;
  return element && typeof element.tagName === 'string' ? element : null;
}

/** A place where the keys belong to the text being typed, not to the model's history. */
export function isTextField(target: EventTarget | null): boolean {
  const element = asElement(target);
  if (!element) return false;
  if (element.isContentEditable) return true;
  const tag = element.tagName.toLowerCase();
  if (tag === 'textarea') return true;
  if (tag !== 'input') return false;
  const type = (element.getAttribute('type') ?? 'text').toLowerCase();
  return kTextInputTypes.has(type);
}

function isHistoryField(target: EventTarget | null): boolean {
  return asElement(target)?.hasAttribute(kHistoryFieldAttribute) ?? false;
}

/** Inputs of any type, text areas, drop-downs and editable elements keep their keys. */
function isFormControl(target: EventTarget | null): boolean {
  const element = asElement(target);
  if (!element) return false;
  if (element.isContentEditable) return true;
  const tag = element.tagName.toLowerCase();
  return tag === 'input' || tag === 'textarea' || tag === 'select';
}

function isInputOrTextArea(target: EventTarget | null): boolean {
  const tag = asElement(target)?.tagName.toLowerCase();
  return tag === 'input' || tag === 'textarea';
}

export type KeyEvent = Pick<
  KeyboardEvent,
  'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'target' | 'preventDefault'
>;

/** Which history step the factory keys ask for. */
function factoryHistory(event: KeyEvent): 'undo' | 'redo' | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  // The physical key counts only when the character is not a Latin letter (see
  // physicalCombination): Ctrl+y on a QWERTZ keyboard is redo, never undo.
  const combo = combination(event);
  const physical = physicalCombination(event);
  const letter = (text: string) => text.split('+').at(-1);
  const letters = [letter(combo), letter(physical)];
  if (letters.includes('Z')) return event.shiftKey ? 'redo' : 'undo';
  if (letters.includes('Y')) return 'redo';
  return null;
}

/** Which history step a press asks for under these bindings. */
export function historyAction(event: KeyEvent, bindings: Bindings): 'undo' | 'redo' | null {
  const custom = bindings.deshacer !== undefined || bindings.rehacer !== undefined;
  if (isTextField(event.target) && !isHistoryField(event.target)) return null;
  if (!custom) return factoryHistory(event);
  const match = matchCommand(event, bindings);
  if (match === 'deshacer') return 'undo';
  if (match === 'rehacer') return 'redo';
  return null;
}

export interface KeyActions {
  bindings: () => Bindings;
  view: () => ViewMode;
  anchorCount: () => number;
  undo: () => void;
  redo: () => void;
  save: () => void;
  selectAll: () => void;
  /** Deletes the selection; false when nothing was deleted. */
  deleteSelection: () => boolean;
  setGizmo: (gizmo: 'off' | 'translate' | 'rotate') => void;
  toggleAlign: () => void;
  frame: () => void;
  apoyar: () => void;
  cruzar: () => void;
  emparejar: (turn: boolean) => void;
}

/** 1. The model's history, then saving. */
export function historyHandler(actions: KeyActions) {
  return (event: KeyEvent) => {
    const bindings = actions.bindings();
    const action = historyAction(event, bindings);
    if (action) {
      event.preventDefault();
      const field = asElement(event.target);
      if (field && isHistoryField(field)) field.blur();
      if (action === 'undo') actions.undo();
      else actions.redo();
      return;
    }
    if (isTextField(event.target)) return;
    if (matchCommand(event, bindings) === 'guardar') {
      event.preventDefault();
      actions.save();
    }
  };
}

/** 2. The workspace's command keys, outside every form control. */
export function commandHandler(actions: KeyActions) {
  return (event: KeyEvent) => {
    if (isFormControl(event.target)) return;
    const view = actions.view();
    const ctrl = event.ctrlKey || event.metaKey;
    if (view === 'ensamble' && ctrl && !event.altKey && combination(event).endsWith('+A')) {
      event.preventDefault();
      actions.selectAll();
      return;
    }
    const match = matchCommand(event, actions.bindings());
    const plain = !ctrl && !event.altKey && !event.shiftKey;
    if (match === null) {
      if (event.key === 'Escape' && plain) actions.setGizmo('off');
      else if (view === 'ensamble' && plain && event.key.toLowerCase() === 'e') {
        event.preventDefault();
        actions.frame();
      }
      return;
    }
    switch (match) {
      case 'eliminar':
        if (view === 'boceto') return;
        if (actions.deleteSelection()) event.preventDefault();
        return;
      case 'mover':
        actions.setGizmo('translate');
        return;
      case 'girar':
        actions.setGizmo('rotate');
        return;
      case 'apoyar':
        actions.apoyar();
        return;
      case 'cruzar':
        actions.cruzar();
        return;
      default:
        return;
    }
  };
}

const kSequenceMs = 1000;

/** 3. "Emparejar puntos" by its own binding, or the sequence A then L. */
export function sequenceHandler(actions: KeyActions, now: () => number = () => performance.now()) {
  let last: { key: string; at: number } | null = null;
  return (event: KeyEvent) => {
    if (isInputOrTextArea(event.target) || asElement(event.target)?.isContentEditable) return;
    const bindings = actions.bindings();
    if (bindings.emparejar !== undefined) {
      // A user's binding may well hold Ctrl or Alt: only the bare sequence filters modifiers.
      if (matchCommand(event, bindings) === 'emparejar') {
        event.preventDefault();
        actions.emparejar(event.shiftKey);
      }
      return;
    }
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const key = event.key.toLowerCase();
    const at = now();
    if (key === 'l' && last?.key === 'a' && at - last.at <= kSequenceMs) {
      last = null;
      if (actions.anchorCount() === 2) actions.emparejar(event.shiftKey);
      else actions.toggleAlign();
      return;
    }
    last = { key, at };
  };
}

/** Listens on the window in the fixed order; returns the function that stops listening. */
export function installKeyHandlers(win: Window, actions: KeyActions): () => void {
  const handlers = [historyHandler(actions), commandHandler(actions), sequenceHandler(actions)];
  for (const handler of handlers) win.addEventListener('keydown', handler);
  return () => {
    for (const handler of handlers) win.removeEventListener('keydown', handler);
  };
}
