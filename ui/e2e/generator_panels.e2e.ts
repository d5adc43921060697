// Every generator's panel as a user reaches it: a model with that generator opened, its shape
// selected, one value changed in the panel, the 3D view and the panel's read-out following, and
// the change undone in one step. The T lid is fitted to a box with "Ajustar a la caja".
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openFile, openTab, repoRoot, servedBrowser, type Tab } from './harness';
import { flatAt, modelFile, rectPoints } from './models';

const shots = path.join(repoRoot, 'ui/e2e/screenshots');
const env = servedBrowser();

const shape = (id: string, name: string, kind: string, params: Record<string, unknown>, x = 0) => ({
  id,
  name,
  placement: flatAt(x),
  source: { kind, params },
});

/** What a case does in the panel: types into a field, ticks a box or picks an option. */
type Action =
  { fill: string; value: string } | { click: string } | { select: string; option: string };

interface Case {
  kind: string;
  shapes: Record<string, unknown>[];
  fit?: Record<string, unknown>;
  action: Action;
  /** Parts drawn before and after the change; one number when the count stays. */
  parts: [number, number] | number;
  /** A read-out of the panel (its test id) and a text it shows after the change. */
  readout?: [string, string];
  /** A field's shown value before and after. */
  field?: [string, string, string];
}

const cases: Case[] = [
  {
    kind: 'box',
    shapes: [
      shape('s1', 'Caja', 'box', {
        width: 180,
        depth: 110,
        height: 70,
        lid: true,
        lidStyle: 'sliding',
        fingerWidth: 15,
      }),
    ],
    action: { fill: 'par-slidePlay', value: '4' },
    parts: 8,
    // The side guide shows what a 4 mm play needs: 3 + 2 + 1.5.
    field: ['par-guideWidth', '6.0 mm', '6.5 mm'],
  },
  {
    kind: 'tray',
    shapes: [shape('s1', 'Bandeja', 'tray', { width: 180, depth: 110, height: 35, rimWidth: 18 })],
    action: { click: 'par-bottom' },
    parts: 10,
  },
  {
    kind: 'truss',
    shapes: [
      shape('s1', 'Truss', 'truss', {
        length: 300,
        height: 60,
        posts: 7,
        pattern: 'pratt',
        chord: 8,
        member: 5,
      }),
    ],
    action: { fill: 'par-height', value: '90' },
    parts: 1,
  },
  {
    kind: 'storage-rack',
    shapes: [
      shape('s1', 'Estante', 'storage-rack', {
        innerWidth: 160,
        depth: 120,
        levels: 3,
        levelHeight: 70,
      }),
    ],
    action: { fill: 'par-levels', value: '4' },
    parts: [6, 7],
  },
  {
    kind: 'drawer-rack',
    shapes: [
      shape('s1', 'Cajonera', 'drawer-rack', {
        drawerWidth: 150,
        drawerDepth: 120,
        drawers: 3,
        drawerHeight: 60,
      }),
    ],
    action: { fill: 'par-drawers', value: '2' },
    parts: [21, 15],
  },
  {
    kind: 'sliding-lid',
    shapes: [
      shape('s1', 'Caja', 'box', { width: 200, depth: 120, height: 80, lid: true }),
      shape('s2', 'Tapa', 'sliding-lid', { openingWidth: 150, openingDepth: 100, rail: 'u' }, 400),
    ],
    action: { click: 'ajustar' },
    parts: [9, 8],
    readout: [
      'ajuste-nota',
      'Tapa ajustada al hueco 194 × 114 mm · a la caja se le sacó su tapa propia para dejar lugar · sale por el frente: esa pared tiene que quedar por debajo de la tapa',
    ],
  },
  {
    kind: 't-lid',
    shapes: [shape('s1', 'Tapa T', 't-lid', { width: 180, depth: 110, armReach: 16 })],
    action: { fill: 'par-armDepth', value: '5' },
    parts: 1,
    // hypot(5, 3) + 0.3
    readout: ['orificio-giro', 'Orificio de giro: 6.13 mm.'],
  },
  {
    kind: 'stepped-lid',
    shapes: [
      shape('s1', 'Escalonada', 'stepped-lid', {
        width: 180,
        depth: 110,
        armReach: 16,
        shoulderInset: 24,
        neckDepth: 14,
      }),
    ],
    action: { fill: 'par-armDepth', value: '5' },
    parts: 1,
    readout: ['orificio-giro', 'Orificio de giro: 6.13 mm.'],
  },
  {
    kind: 'flex-box',
    shapes: [shape('s1', 'Flex', 'flex-box', { width: 180, depth: 110, height: 70, radius: 25 })],
    action: { select: 'par-lid', option: 'none' },
    parts: [3, 2],
  },
  {
    kind: 'axle',
    shapes: [shape('s1', 'Eje', 'axle', { diameter: 3, length: 40 })],
    action: { click: 'par-cut' },
    parts: [3, 16],
    readout: ['eje-nota', '14 discos de 3 mm para apilar y pegar.'],
  },
  {
    kind: 'pin',
    shapes: [shape('s1', 'Pasador', 'pin', { length: 12, lock: true })],
    action: { fill: 'par-length', value: '15' },
    parts: 2,
    readout: ['pasador-nota', 'Atraviesa 15 mm · 5 capas de 3 mm. Sección 3 × 3 mm'],
  },
  {
    kind: 'gear',
    shapes: [shape('s1', 'Engranaje', 'gear', { teeth: 16, module: 4, bore: 5 })],
    action: { fill: 'par-teeth', value: '20' },
    parts: 1,
    readout: ['gear-primitivo', '80.0 mm'],
  },
  {
    kind: 'wheel',
    shapes: [
      shape('s1', 'Rueda', 'wheel', {
        outer: 60,
        inner: 44,
        lugs: 18,
        tread: 6,
        spokes: 6,
        spokeWidth: 7,
        bore: 5,
      }),
    ],
    action: { fill: 'par-outer', value: '70' },
    parts: 1,
    readout: ['rueda-exterior', '140.0 mm'],
  },
  {
    kind: 'frame',
    shapes: [shape('s1', 'Marco', 'frame', { width: 120, height: 80, border: 20 })],
    action: { fill: 'par-border', value: '10' },
    parts: 1,
    readout: ['marco-ventana', '100 × 60 mm'],
  },
  {
    kind: 'house',
    shapes: [
      shape('s1', 'Casa', 'house', {
        width: 140,
        depth: 100,
        wallHeight: 80,
        roofRise: 45,
        overhang: 6,
        fingerWidth: 14,
      }),
    ],
    action: { fill: 'par-roofRise', value: '70' },
    parts: 7,
    readout: ['casa-pendiente', '45.0°'],
  },
  {
    kind: 'waffle',
    shapes: [
      shape('s1', 'Waffle', 'waffle', {
        profile: rectPoints(200, 100),
        width: 60,
        along: 2,
        across: 3,
      }),
    ],
    action: { fill: 'par-along', value: '3' },
    parts: [5, 6],
    readout: ['waffle-nota', '6 piezas de 3'],
  },
  {
    kind: 'tire-wheel',
    shapes: [
      shape('s1', 'Neumático', 'tire-wheel', {
        diameter: 70,
        band: 12,
        layers: 4,
        lugs: 24,
        tread: 1,
        staves: 4,
        spokeStyle: 'deportivo',
        spokes: 5,
        rimLayers: 2,
        lock: true,
      }),
    ],
    action: { fill: 'par-layers', value: '5' },
    parts: [16, 17],
    readout: ['ancho-rueda', 'Ancho de la rueda: 21 mm con los dos costados.'],
  },
  {
    kind: 'laminated-wheel',
    shapes: [
      shape('s1', 'Laminada', 'laminated-wheel', {
        diameter: 100,
        layers: 5,
        lugs: 16,
        tread: 2,
        bore: 5,
        alignmentDiameter: 3,
        rimHoles: 8,
        stagger: 0.5,
      }),
    ],
    action: { fill: 'par-layers', value: '6' },
    parts: [5, 6],
    readout: ['ancho-total', 'Ancho total: 18.00 mm · 6 piezas de 3 mm.'],
  },
  {
    kind: 'faceted-tube',
    shapes: [
      shape('s1', 'Tubo', 'faceted-tube', {
        length: 200,
        diameter: 100,
        count: 12,
        angle: 360,
        axis: 'x',
      }),
    ],
    action: { fill: 'par-count', value: '8' },
    parts: [12, 8],
    readout: ['tubo-recorrido', '8 paneles · recorrido efectivo 360.0°'],
  },
];

async function partCount(page: Page): Promise<number> {
  return Number(await page.getByTestId('view3d').getAttribute('data-parts'));
}

async function act(page: Page, action: Action): Promise<void> {
  const panel = page.getByTestId('inspector');
  if ('fill' in action) {
    const field = panel.locator(`#${action.fill}`);
    await field.scrollIntoViewIfNeeded();
    await field.click();
    await field.fill(action.value);
    await field.press('Enter');
    await field.press('Tab');
  } else if ('click' in action) {
    const target =
      action.click === 'ajustar'
        ? panel.getByRole('button', { name: 'Ajustar a la caja' })
        : panel.locator(`#${action.click}`);
    await target.scrollIntoViewIfNeeded();
    await target.click();
  } else {
    await panel.locator(`#${action.select}`).selectOption(action.option);
  }
}

describe('generator panels in a browser', () => {
  let tab: Tab;
  beforeAll(async () => {
    mkdirSync(shots, { recursive: true });
    tab = await openTab(env.browser, env.served.url, { viewport: { width: 1440, height: 1000 } });
  });
  afterAll(async () => {
    await tab?.context.close();
  });

  for (const c of cases) {
    it(`${c.kind}: a change follows in the view and the panel, and undoes in one step`, async () => {
      const { page, problems } = tab;
      try {
        await openFile(
          page,
          `${c.kind}.varkel`,
          modelFile({ id: `gen-${c.kind}`, name: c.kind, shapes: c.shapes }),
        );
        // The last shape is the one whose panel is tried.
        await page.getByTestId('view3d').click({ position: { x: 5, y: 5 } });
        await page.keyboard.press('Control+a');
        const panel = page.locator(`[data-testid=generador][data-kind="${c.kind}"]`);
        await panel.first().waitFor({ timeout: 30_000 });
        const [before, after] = Array.isArray(c.parts) ? c.parts : [c.parts, c.parts];
        await expect.poll(() => partCount(page), { timeout: 30_000 }).toBe(before);
        // Let the view finish drawing the opened model before taking its picture.
        await page.waitForTimeout(1000);
        const view = page.getByTestId('view3d');
        const picture = await view.screenshot();
        const fieldBefore = c.field ? await page.locator(`#${c.field[0]}`).inputValue() : '';
        if (c.field) expect(fieldBefore).toBe(c.field[1]);

        await act(page, c.action);
        await expect.poll(() => partCount(page), { timeout: 30_000 }).toBe(after);
        if (c.readout) {
          await expect
            .poll(() => page.getByTestId(c.readout![0]).first().textContent(), { timeout: 30_000 })
            .toContain(c.readout[1]);
        }
        if (c.field) {
          await expect.poll(() => page.locator(`#${c.field![0]}`).inputValue()).toBe(c.field[2]);
        }
        // The 3D view draws the changed model.
        await expect
          .poll(async () => Buffer.compare(await view.screenshot(), picture) !== 0, {
            timeout: 30_000,
          })
          .toBe(true);
        await page.screenshot({ path: path.join(shots, `generador-${c.kind}.png`) });

        // One undo brings everything back.
        await page.waitForTimeout(700);
        await page.getByTitle('Deshacer · Ctrl+Z').click();
        await expect.poll(() => partCount(page), { timeout: 30_000 }).toBe(before);
        if (c.field) {
          await expect.poll(() => page.locator(`#${c.field![0]}`).inputValue()).toBe(fieldBefore);
        }
        if (c.readout && c.action && !('click' in c.action && c.action.click === 'ajustar')) {
          await expect
            .poll(() => page.getByTestId(c.readout![0]).first().textContent())
            .not.toContain(c.readout[1]);
        }
        expect(problems).toEqual([]);
      } catch (error) {
        await page.screenshot({ path: path.join(shots, `generador-${c.kind}-fallo.png`) });
        throw error;
      }
    }, 120_000);
  }

  it('fits the T lid to a 200 × 120 × 80 box of 3 mm with play 0.3, in one undo step', async () => {
    const { page, problems } = tab;
    try {
      const box = shape('s1', 'Caja', 'box', { width: 200, depth: 120, height: 80, lid: true });
      const lid = shape('s2', 'Tapa T', 't-lid', { width: 180, depth: 110, armReach: 16 }, 400);
      const text = JSON.parse(modelFile({ id: 'ajuste', name: 'Ajuste', shapes: [box, lid] }));
      text.doc.fit = { clearance: 0.1, play: 0.3 };
      await openFile(page, 'ajuste.varkel', JSON.stringify(text));
      await page.getByTestId('view3d').click({ position: { x: 5, y: 5 } });
      await page.keyboard.press('Control+a');
      const panel = page.locator('[data-testid=generador][data-kind="t-lid"]');
      await panel.waitFor({ timeout: 30_000 });
      // The box with its own lid, and the T lid.
      const parts = 7;
      await expect.poll(() => partCount(page), { timeout: 30_000 }).toBe(parts);
      await expect.poll(() => panel.getByTestId('ajuste-caja').textContent()).toContain('Caja');
      await panel.getByRole('button', { name: 'Ajustar a la caja' }).click();
      await expect
        .poll(() => panel.getByTestId('ajuste-nota').textContent())
        .toBe(
          'Tapa ajustada al hueco 194 × 114 mm · a la caja se le sacó su tapa propia para dejar lugar',
        );
      // The lid is the opening's width and its depth less the play; the box lost its lid.
      await expect.poll(() => page.locator('#par-width').inputValue()).toBe('194 mm');
      await expect.poll(() => partCount(page), { timeout: 30_000 }).toBe(parts - 1);
      await page.waitForTimeout(800);
      await page.screenshot({ path: path.join(shots, 'generador-tapa-t-ajustada.png') });
      await page.getByTitle('Deshacer · Ctrl+Z').click();
      await expect.poll(() => page.locator('#par-width').inputValue()).toBe('180 mm');
      await expect.poll(() => partCount(page), { timeout: 30_000 }).toBe(parts);
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'generador-tapa-t-fallo.png') });
      throw error;
    }
  }, 120_000);
});
