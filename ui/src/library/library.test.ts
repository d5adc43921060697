// The saved list: replacing by name, refusing a rename onto another component, and bundle kinds.
import { describe, expect, it } from 'vitest';
import type { Bundle } from '../core/queries';
import { bundleKind, groupOfBundle, putBundle, removeBundle, replaceBundle } from './library';

function bundle(
  name: string,
  top: 'group' | 'shape' = 'shape',
  kind?: 'piece' | 'structure',
): Bundle {
  return {
    version: 1,
    name,
    metadata: kind ? { kind } : {},
    rootId: 'a',
    nodes: { a: { id: 'a', kind: top } },
    joints: [],
  };
}

describe('library list', () => {
  it('keeps one bundle per name, the newer one last', () => {
    const older = bundle('Caja');
    const newer = bundle('Caja');
    const list = putBundle(putBundle([older, bundle('Placa')], newer), bundle('Disco'));
    expect(list.map((b) => b.name)).toEqual(['Placa', 'Caja', 'Disco']);
    expect(list[1]).toBe(newer);
    expect(removeBundle(list, 'Caja').map((b) => b.name)).toEqual(['Placa', 'Disco']);
  });

  it('refuses a rename to a name another component has, and accepts keeping its own', () => {
    const caja = bundle('Caja');
    const placa = bundle('Placa');
    const list = [caja, placa];
    expect(replaceBundle(list, placa, { ...placa, name: 'Caja' })).toBeNull();
    const renamed = replaceBundle(list, placa, { ...placa, name: 'Placa grande' });
    expect(renamed?.map((b) => b.name)).toEqual(['Caja', 'Placa grande']);
    const same = replaceBundle(list, caja, { ...caja, metadata: { author: 'Ana' } });
    expect(same?.[0]?.metadata.author).toBe('Ana');
  });

  it('lists a bundle by its stated kind first, else by its top node', () => {
    expect(groupOfBundle(bundle('a', 'group', 'piece'))).toBe('plano');
    expect(groupOfBundle(bundle('b', 'group'))).toBe('estructura');
    expect(bundleKind(bundle('c', 'shape'))).toBe('piece');
  });
});
