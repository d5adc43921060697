// The model-history keys: Ctrl (or Cmd) + Z undoes, + Shift + Z or + Y redoes, outside text fields.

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

/** A place where the keys belong to the text being typed, not to the model's history. */
export function isTextField(target: EventTarget | null): boolean {
  const element = target as HTMLElement | null;
  if (!element || typeof element.tagName !== 'string') return false;
  if (element.isContentEditable) return true;
  const tag = element.tagName.toLowerCase();
  if (tag === 'textarea') return true;
  if (tag !== 'input') return false;
  const type = (element.getAttribute('type') ?? 'text').toLowerCase();
  return kTextInputTypes.has(type);
}

export type HistoryKeyEvent = Pick<
  KeyboardEvent,
  'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'target'
>;

/** Which history step a key press asks for, by the character or by the physical key. */
export function historyAction(event: HistoryKeyEvent): 'undo' | 'redo' | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  if (isTextField(event.target)) return null;
  const key = event.key.toLowerCase();
  if (key === 'z' || event.code === 'KeyZ') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y' || event.code === 'KeyY') return 'redo';
  return null;
}

/** Listens on the window; returns the function that stops listening. */
export function listenForHistoryKeys(
  win: Window,
  history: { undo: () => void; redo: () => void },
): () => void {
  const onKey = (event: KeyboardEvent) => {
    const action = historyAction(event);
    if (!action) return;
    event.preventDefault();
    if (action === 'undo') history.undo();
    else history.redo();
  };
  win.addEventListener('keydown', onKey);
  return () => win.removeEventListener('keydown', onKey);
}
