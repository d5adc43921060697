// The layout view's calls into the node build of the core: nesting on demand stopped from its
// progress report, and the files of the sheet the page shows.
import { beforeAll, describe, expect, it } from 'vitest';
import type { VarkelCore } from '../core/core';
import { CoreError } from '../core/core';
import { loadNodeCore, nodeCoreMissing } from '../core/testing';
import type { FlatPartJson } from '../core/types';
import { sheetForExport } from './sheetModel';

const rect = (w: number, h: number) => [
  { x: 0, y: 0 },
  { x: w, y: 0 },
  { x: w, y: h },
  { x: 0, y: h },
];

describe.skipIf(nodeCoreMissing !== null)(`sheet calls ${nodeCoreMissing ?? ''}`, () => {
  let core: VarkelCore;
  beforeAll(async () => {
    core = await loadNodeCore();
  });

  const plates = (count: number) => {
    const session = core.newSession();
    const root = session.snapshot().rootId;
    for (let i = 0; i < count; i++) {
      const source = {
        kind: 'polygon',
        outer: rect(30 + (i % 6) * 13, 20 + (i % 5) * 17),
        holes: [],
      };
      session.apply('addNode', { parentId: root, kind: 'shape', name: `P${i}`, source }, null, i);
    }
    const doc = session.snapshot();
    session.dispose();
    return doc;
  };

  it('stops a search when its progress report says so, answering with a whole layout', () => {
    const evaluator = core.newEvaluator();
    evaluator.load(plates(40));
    let reports = 0;
    const layout = evaluator.nest([], { mode: 'maximum', gap: 4 }, () => {
      reports++;
      return false;
    });
    evaluator.dispose();
    expect(reports).toBeLessThanOrEqual(1);
    expect(layout.unplaced).toEqual([]);
    expect(layout.sheets.reduce((n, s) => n + s.items.length, 0)).toBe(40);
  });

  it('refuses options it cannot read with its message', () => {
    const evaluator = core.newEvaluator();
    evaluator.load(plates(1));
    expect(() => evaluator.nest([], { mode: 'lento' as 'quick' })).toThrow(
      new CoreError('DocumentError', 'Configuración de optimización inválida'),
    );
    evaluator.dispose();
  });

  it('writes the shown sheet as SVG, DXF and PDF', () => {
    const session = core.newSession();
    const root = session.snapshot().rootId;
    session.apply(
      'addNode',
      {
        parentId: root,
        kind: 'shape',
        name: 'Placa',
        source: { kind: 'polygon', outer: rect(80, 40), holes: [] },
      },
      null,
      0,
    );
    const result = session.evaluate([], true);
    session.dispose();
    const parts = new Map<string, FlatPartJson>(result.assembly!.parts.map((p) => [p.id, p]));
    const sheet = sheetForExport(result.nesting!.sheets[0]!, parts);
    const svg = core.sheetFile({ format: 'svg', sheet });
    expect(svg.mediaType).toBe('image/svg+xml');
    expect(svg.text).toMatch(/^<\?xml version="1.0" encoding="UTF-8"\?>\n<svg /);
    expect(svg.text).toContain(`<title>${parts.values().next().value!.label}</title>`);
    const dxf = core.sheetFile({ format: 'dxf', sheet });
    expect(dxf.text.match(/\nPOLYLINE\n8\nCORTE\n66\n1\n70\n1\n/g)?.length).toBe(1);
    const pdf = core.sheetPdf({ modelName: 'Caja', sheet, language: 'es' });
    expect(new TextDecoder().decode(pdf.subarray(0, 5))).toBe('%PDF-');
  });
});
