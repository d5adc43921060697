// The typed wrapper over the node build of the core: replies, refusals as values, errors as CoreError.
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CoreError, type CoreSession, type VarkelCore } from './core';
import { loadNodeCore, nodeCoreMissing } from './testing';

const square = (s: number) => [
  { x: 0, y: 0 },
  { x: s, y: 0 },
  { x: s, y: s },
  { x: 0, y: s },
];

describe.skipIf(nodeCoreMissing !== null)(`core wrapper ${nodeCoreMissing ?? ''}`, () => {
  let core: VarkelCore;
  let session: CoreSession;
  beforeAll(async () => {
    core = await loadNodeCore();
  });
  afterEach(() => session?.dispose());

  const addPlate = (name: string) => {
    const root = session.snapshot().rootId;
    const source = { kind: 'polygon', outer: square(120), holes: [] };
    return session.apply('addNode', { parentId: root, kind: 'shape', name, source }, 'agregar', 0);
  };

  it.each([0.1 + 0.2, 1e21, -0, 1e-7, 180, 2.5])('writes %s as JavaScript does', (x) => {
    expect(core.jsNumber(x)).toBe(String(x));
  });

  it('reports a kernel refusal as a CoreError with its class', () => {
    expect(() => core.kernelOp('nope', {})).toThrow(CoreError);
    try {
      core.kernelOp('nope', {});
    } catch (e) {
      expect((e as CoreError).errorClass).toBe('GeometryError');
    }
  });

  it('applies named edits and walks the history', () => {
    session = core.newSession();
    const before = session.revision();
    const added = addPlate('Base');
    expect(added.changed).toBe(true);
    expect('result' in added && added.result.id).toMatch(/^s/);
    expect(session.revision()).toBeGreaterThan(before);
    expect(session.evaluate([], false).assembly?.parts.map((p) => p.label)).toEqual(['BASE']);
    expect(session.undo()).toBe(true);
    expect(session.canRedo()).toBe(true);
    expect(session.evaluate([], false).assembly?.parts).toHaveLength(0);
  });

  it('hands a refused edit back as a value and logs it', () => {
    session = core.newSession();
    const root = session.snapshot().rootId;
    const refused = session.apply('deleteNode', { id: root }, null, 0);
    expect(refused).toMatchObject({
      changed: false,
      errorClass: 'DocumentError',
      message: 'no se puede borrar la raiz',
    });
    expect(session.takeWarnings()).toEqual(['[doc] cambio rechazado: no se puede borrar la raiz']);
    expect(session.takeWarnings()).toEqual([]);
  });

  it('evaluates without hidden nodes, here and in the worker entry', () => {
    session = core.newSession();
    const added = addPlate('Base');
    const id = 'result' in added ? added.result.id : '';
    expect(session.evaluate([id], false).assembly?.parts).toHaveLength(0);
    const evaluator = core.newEvaluator();
    try {
      evaluator.load(session.snapshot());
      const copy = evaluator.evaluate([], false);
      expect(copy.result.assembly?.parts).toHaveLength(1);
      expect(copy.result.assembly?.parts[0]?.contentHash).toMatch(/^[0-9a-f]{16}$/);
      expect(session.review([], false)).toEqual(copy.review);
    } finally {
      evaluator.dispose();
    }
  });

  it('opens its own model text and refuses a cut one', () => {
    session = core.newSession();
    session.apply('rename', { name: 'Repisa' }, 'nombre', 0);
    const text = session.modelText(0, true);
    const other = core.newSession();
    try {
      expect(other.open(text).name).toBe('Repisa');
      expect(other.modelFileName()).toBe('Repisa.varkel');
      expect(other.canUndo()).toBe(false);
      expect(() => other.open(text.slice(0, 40))).toThrow(
        new CoreError(
          'DocumentError',
          'el archivo no es JSON: puede estar cortado o no ser un modelo',
        ),
      );
    } finally {
      other.dispose();
    }
  });
});
