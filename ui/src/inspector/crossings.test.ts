import { describe, expect, it } from 'vitest';
import type { ViewResultJson } from '../core/types';
import { choiceOf, crossingsOfSelection, isUncut, pairKeyOf, refusalOf } from './crossings';

function resultWith(crossings: unknown[]) {
  return {
    assembly: { id: 'd', label: 'D', parts: [], voids: [], size: { x: 0, y: 0, z: 0 }, crossings },
    warnings: [],
    jointProblems: [],
    error: null,
  } as unknown as ViewResultJson;
}

describe('crossings of the selection', () => {
  const result = resultWith([
    { a: 'g/n1/pieza', b: 'g/n2/pieza', kind: 'finger', cut: true },
    {
      a: 'n3/pieza',
      b: 'g/n1/pieza',
      kind: 'cross',
      mode: 'carve',
      cut: true,
      jointId: 'j:cruz:1',
    },
    { a: 'g/n1/pieza', b: 'g/n1/tapa', kind: 'finger', cut: true },
    { a: 'n3/pieza', b: 'g/n2/pieza:fragment:1', kind: 'cross', cut: false, jointId: 'j:cruz:2' },
  ]);

  it('sees each crossing from the selected node, and only those between two selected', () => {
    const one = crossingsOfSelection(result, ['n1']);
    expect(one.map((c) => [c.mine, c.other])).toEqual([
      ['g/n1/pieza', 'g/n2/pieza'],
      ['g/n1/pieza', 'n3/pieza'],
    ]);
    expect(crossingsOfSelection(result, ['g']).length).toBe(2);
    const two = crossingsOfSelection(result, ['n3', 'n2']);
    expect(two.map((c) => c.other)).toEqual(['g/n2/pieza:fragment:1']);
    expect(crossingsOfSelection(result, ['n1', 'n2', 'n3'])).toEqual([]);
  });

  it('reads the choice, the flat-contact refusals and the uncut declared joints', () => {
    const [finger, carve] = crossingsOfSelection(result, ['n1']).map((c) => c.crossing);
    expect([choiceOf(finger!), choiceOf(carve!)]).toEqual(['joint', 'carve']);
    expect(isUncut(crossingsOfSelection(result, ['n3', 'n2'])[0]!.crossing)).toBe(true);
    expect(isUncut(carve!)).toBe(false);
    const flat = { a: 'x/p', b: 'y/p', mode: 'free', cut: false, at: { a: {}, b: {} } };
    expect(refusalOf(flat, 'carve')).toContain('apoyadas de plano no hay huella');
    expect(refusalOf(flat, 'free')).toBeNull();
    expect(refusalOf(finger!, 'joint')).toBeNull();
    expect(pairKeyOf({ a: 'g/n2/pieza', b: 'n1/pieza', cut: true })).toBe('n1/pieza|n2/pieza');
  });
});
