// Key presses to commands: combination texts, the history keys, bindings, capture and the A-L
// sequence.
import { describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '../testing/storage';
import { kCatalogue, kMenus, verifyCatalogue, type Command } from './catalogue';
import {
  commandHandler,
  historyAction,
  historyHandler,
  kHistoryFieldAttribute,
  sequenceHandler,
  type KeyActions,
  type KeyEvent,
} from './handlers';
import {
  combination,
  judgeCapture,
  keyText,
  kBindingsKey,
  matchCommand,
  parseBindings,
  readBindings,
  writeBindings,
  type Bindings,
} from './keys';

const field = (tag: string, type?: string, editable = false, history = false) =>
  ({
    tagName: tag.toUpperCase(),
    isContentEditable: editable,
    getAttribute: (name: string) => (name === 'type' ? (type ?? null) : null),
    hasAttribute: (name: string) => history && name === kHistoryFieldAttribute,
    blur: vi.fn(),
  }) as unknown as EventTarget;

const press = (fields: Partial<KeyEvent>): KeyEvent => ({
  key: '',
  code: '',
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  target: field('canvas'),
  preventDefault: vi.fn(),
  ...fields,
});

describe('history keys', () => {
  it.each([
    ['Ctrl+Z', { key: 'z', ctrlKey: true }, 'undo'],
    ['Cmd+Z', { key: 'z', metaKey: true }, 'undo'],
    ['Ctrl+Shift+Z', { key: 'Z', ctrlKey: true, shiftKey: true }, 'redo'],
    ['Ctrl+Y', { key: 'y', ctrlKey: true }, 'redo'],
    [
      'Ctrl+Z on a layout whose Z key types a non-Latin letter',
      { key: 'я', code: 'KeyZ', ctrlKey: true },
      'undo',
    ],
    // QWERTZ: the key in Z's place types y and the key in Y's place types z.
    [
      'Ctrl+y typed on the QWERTZ key in Z’s place',
      { key: 'y', code: 'KeyZ', ctrlKey: true },
      'redo',
    ],
    [
      'Ctrl+z typed on the QWERTZ key in Y’s place',
      { key: 'z', code: 'KeyY', ctrlKey: true },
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
    [
      'Ctrl+Z in a model-history number field',
      { key: 'z', ctrlKey: true, target: field('input', 'number', false, true) },
      'undo',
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
    expect(historyAction(press(fields as Partial<KeyEvent>), {})).toBe(action);
  });

  it('follows a custom undo binding and drops the factory Ctrl+Z', () => {
    const bindings: Bindings = { deshacer: 'Ctrl+U' };
    expect(historyAction(press({ key: 'u', ctrlKey: true }), bindings)).toBe('undo');
    expect(historyAction(press({ key: 'z', ctrlKey: true }), bindings)).toBe(null);
    expect(historyAction(press({ key: 'y', ctrlKey: true }), bindings)).toBe('redo');
  });
});

describe('combinations and matching', () => {
  it.each([
    [{ key: 'z', ctrlKey: true, shiftKey: true }, 'Ctrl+Shift+Z'],
    [{ key: 'm', metaKey: true, altKey: true }, 'Ctrl+Alt+M'],
    [{ key: 'Delete' }, 'Supr'],
    [{ key: 'Backspace' }, 'Retroceso'],
    [{ key: 'Escape' }, 'Esc'],
    [{ key: ' ' }, 'Espacio'],
    [{ key: 'Enter' }, 'Intro'],
    [{ key: 'ArrowLeft', shiftKey: true }, 'Shift+←'],
    [{ key: 'F5' }, 'F5'],
    [{ key: 'Shift', shiftKey: true }, ''],
    [{ key: 'Dead' }, ''],
  ])('%o reads %s', (fields, text) => {
    expect(combination(press(fields))).toBe(text);
  });

  it('binding Mover to Ctrl+M frees M, and restoring brings it back', () => {
    expect(matchCommand(press({ key: 'm' }), {})).toBe('mover');
    const custom: Bindings = { mover: 'Ctrl+M' };
    expect(matchCommand(press({ key: 'm' }), custom)).toBe(null);
    expect(matchCommand(press({ key: 'm', ctrlKey: true }), custom)).toBe('mover');
    expect(keyText('mover', custom)).toBe('Ctrl+M');
    expect(keyText('rehacer', {})).toBe('Ctrl+Shift+Z · Ctrl+Y');
    expect(keyText('nuevo', {})).toBe('—');
  });

  it('never matches the A-L sequence as a key', () => {
    expect(matchCommand(press({ key: 'A-L' }), {})).toBe(null);
  });

  it('reads, writes and forgets stored bindings', () => {
    const storage = new MemoryStorage();
    writeBindings(() => storage, { mover: 'Ctrl+M' });
    expect(readBindings(() => storage)).toEqual({ mover: 'Ctrl+M' });
    writeBindings(() => storage, {});
    expect(storage.getItem(kBindingsKey)).toBe(null);
    expect(
      parseBindings(
        JSON.stringify({ mover: '', girar: 'x'.repeat(40), apoyar: 3, otro: 'K', cruzar: 'J' }),
      ),
    ).toEqual({ cruzar: 'J' });
    for (const bad of ['[1]', '"M"', '{', 'null']) expect(parseBindings(bad)).toEqual({});
  });
});

describe('capturing a new key', () => {
  it.each([
    ['girar', 'Ctrl+Z', 'Esa tecla ya es de «{n}». Elegí otra, o cancelá.', { n: 'Deshacer' }],
    [
      'girar',
      'Esc',
      '{combination} no se puede atar: es como se sale y se recorre el programa.',
      { combination: 'Esc' },
    ],
    [
      'mover',
      'Ctrl+W',
      '{combination} se la queda el navegador antes de que llegue acá.',
      { combination: 'Ctrl+W' },
    ],
    // Keys of commands that cannot be rebound are refused too.
    ['mover', 'E', 'Esa tecla ya es de «{n}». Elegí otra, o cancelá.', { n: 'Encuadrar' }],
    [
      'eliminar',
      'Ctrl+A',
      'Esa tecla ya es de «{n}». Elegí otra, o cancelá.',
      { n: 'Seleccionar todo' },
    ],
  ] as const)('%s to %s is refused', (id, combo, message, values) => {
    expect(judgeCapture(id, combo, {})).toEqual({ ok: false, message, values });
  });

  it('accepts a free key, and its own current key', () => {
    expect(judgeCapture('mover', 'Ctrl+M', {}).ok).toBe(true);
    expect(judgeCapture('mover', 'M', {}).ok).toBe(true);
  });
});

function actionsWith(overrides: Partial<KeyActions>): KeyActions {
  return {
    bindings: () => ({}),
    view: () => 'ensamble',
    anchorCount: () => 0,
    undo: vi.fn(),
    redo: vi.fn(),
    save: vi.fn(),
    selectAll: vi.fn(),
    deleteSelection: vi.fn(() => true),
    setGizmo: vi.fn(),
    toggleAlign: vi.fn(),
    frame: vi.fn(),
    apoyar: vi.fn(),
    cruzar: vi.fn(),
    emparejar: vi.fn(),
    ...overrides,
  };
}

describe('key handlers', () => {
  it('saves with Ctrl+S outside text fields only', () => {
    const actions = actionsWith({});
    const handler = historyHandler(actions);
    const event = press({ key: 's', ctrlKey: true });
    handler(event);
    expect(actions.save).toHaveBeenCalledTimes(1);
    expect(event.preventDefault).toHaveBeenCalled();
    handler(press({ key: 's', ctrlKey: true, target: field('input') }));
    expect(actions.save).toHaveBeenCalledTimes(1);
  });

  it('runs the command keys by view, and leaves form controls alone', () => {
    const actions = actionsWith({});
    const handler = commandHandler(actions);
    handler(press({ key: 'a', ctrlKey: true }));
    handler(press({ key: 'e' }));
    handler(press({ key: 'm' }));
    handler(press({ key: 'r' }));
    handler(press({ key: 'Escape' }));
    handler(press({ key: 'Delete', target: field('input', 'number') }));
    handler(press({ key: 'm', target: field('select') }));
    expect(actions.selectAll).toHaveBeenCalledTimes(1);
    expect(actions.frame).toHaveBeenCalledTimes(1);
    expect(vi.mocked(actions.setGizmo).mock.calls).toEqual([['translate'], ['rotate'], ['off']]);
    expect(actions.deleteSelection).not.toHaveBeenCalled();
    handler(press({ key: 'Delete' }));
    expect(actions.deleteSelection).toHaveBeenCalledTimes(1);

    const sketch = actionsWith({ view: () => 'boceto' });
    commandHandler(sketch)(press({ key: 'Delete' }));
    commandHandler(sketch)(press({ key: 'a', ctrlKey: true }));
    expect(sketch.deleteSelection).not.toHaveBeenCalled();
    expect(sketch.selectAll).not.toHaveBeenCalled();
  });

  it('toggles align faces with A then L, or matches points with two anchors', () => {
    let clock = 0;
    let anchors = 0;
    const actions = actionsWith({ anchorCount: () => anchors });
    const handler = sequenceHandler(actions, () => clock);
    handler(press({ key: 'a' }));
    clock = 500;
    handler(press({ key: 'L' }));
    expect(actions.toggleAlign).toHaveBeenCalledTimes(1);
    handler(press({ key: 'a' }));
    clock = 1600;
    handler(press({ key: 'l' }));
    expect(actions.toggleAlign).toHaveBeenCalledTimes(1);
    anchors = 2;
    handler(press({ key: 'a' }));
    handler(press({ key: 'l', shiftKey: true }));
    expect(actions.emparejar).toHaveBeenCalledWith(true);
    handler(press({ key: 'a', target: field('input') }));
    handler(press({ key: 'l', target: field('input') }));
    expect(actions.emparejar).toHaveBeenCalledTimes(1);
  });

  it('runs a custom Emparejar puntos binding held with Ctrl or Alt', () => {
    for (const [binding, fields] of [
      ['Ctrl+K', { key: 'k', ctrlKey: true }],
      ['Alt+K', { key: 'k', altKey: true }],
    ] as const) {
      const actions = actionsWith({ bindings: () => ({ emparejar: binding }) });
      sequenceHandler(actions)(press(fields));
      expect(actions.emparejar).toHaveBeenCalledTimes(1);
    }
  });
});

describe('the catalogue', () => {
  it('holds 58 commands and every menu entry', () => {
    expect(kCatalogue).toHaveLength(58);
    expect(() => verifyCatalogue()).not.toThrow();
    expect(Object.values(kMenus).flat().length).toBeGreaterThan(0);
  });

  it('refuses a rebindable command without factory keys and a menu entry it lacks', () => {
    const bare: Command[] = [
      { id: 'mover', seccion: 'ver', nombre: 'Mover', hace: '', donde: '', reatable: 'mover' },
    ];
    expect(() => verifyCatalogue(bare, {})).toThrow(
      'el catalogo no dice las teclas de fabrica de «mover»',
    );
    expect(() => verifyCatalogue(kCatalogue, { ver: ['volar'] })).toThrow(
      'el menu pide «volar», que no esta en el catalogo',
    );
  });
});
