// History keys: which presses undo or redo, and that text fields keep their own.
import { describe, expect, it } from 'vitest';
import { historyAction, type HistoryKeyEvent } from './historyKeys';

const field = (tag: string, type?: string, editable = false) =>
  ({
    tagName: tag.toUpperCase(),
    isContentEditable: editable,
    getAttribute: (name: string) => (name === 'type' ? (type ?? null) : null),
  }) as unknown as EventTarget;

const press = (fields: Partial<HistoryKeyEvent>): HistoryKeyEvent => ({
  key: '',
  code: '',
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  target: field('canvas'),
  ...fields,
});

describe('history keys', () => {
  it.each([
    ['Ctrl+Z', { key: 'z', ctrlKey: true }, 'undo'],
    ['Cmd+Z', { key: 'z', metaKey: true }, 'undo'],
    ['Ctrl+Shift+Z', { key: 'Z', ctrlKey: true, shiftKey: true }, 'redo'],
    ['Ctrl+Y', { key: 'y', ctrlKey: true }, 'redo'],
    [
      'Ctrl+Z on a keyboard where that key types another letter',
      { key: 'w', code: 'KeyZ', ctrlKey: true },
      'undo',
    ],
    ['Z alone', { key: 'z' }, null],
    ['Ctrl+Alt+Z', { key: 'z', ctrlKey: true, altKey: true }, null],
    ['Ctrl+S', { key: 's', ctrlKey: true }, null],
    ['Ctrl+Z in the name field', { key: 'z', ctrlKey: true, target: field('input') }, null],
    [
      'Ctrl+Z in a number field',
      { key: 'z', ctrlKey: true, target: field('input', 'number') },
      null,
    ],
    ['Ctrl+Z in a text area', { key: 'z', ctrlKey: true, target: field('textarea') }, null],
    [
      'Ctrl+Z in editable text',
      { key: 'z', ctrlKey: true, target: field('div', undefined, true) },
      null,
    ],
    [
      'Ctrl+Z on a checkbox',
      { key: 'z', ctrlKey: true, target: field('input', 'checkbox') },
      'undo',
    ],
  ])('%s', (_, fields, action) => {
    expect(historyAction(press(fields as Partial<HistoryKeyEvent>))).toBe(action);
  });
});
