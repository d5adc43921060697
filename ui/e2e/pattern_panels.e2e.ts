// Patterns and plates as a user meets them: a plate repeated, turned into a circle and counted,
// one more copy from the "Matriz" panel, a path module over a drawn curve from the toolbar, a
// plate's width and its corners; every change undone in one step.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { openFile, openTab, repoRoot, servedBrowser, waitForParts } from './harness';
import { flatAt, modelFile, rectPoints } from './models';

const shots = path.join(repoRoot, 'ui/e2e/screenshots');
const env = servedBrowser();

beforeAll(() => {
  mkdirSync(shots, { recursive: true });
});

const plate = (w: number, h: number, x = 0) => ({
  id: 'placa',
  name: 'Placa',
  placement: flatAt(x),
  source: { kind: 'polygon', outer: rectPoints(w, h), holes: [] },
});

const curve = {
  id: 'curva',
  name: 'Curva',
  placement: flatAt(0, 0),
  source: {
    kind: 'sketch',
    sketch: {
      nodes: [
        { at: { x: 0, y: 0 }, kind: 'corner' },
        { at: { x: 320, y: 0 }, kind: 'corner' },
      ],
      closed: false,
    },
  },
};

/** Selects every shape: with one plate, that plate. */
async function selectAll(page: Page): Promise<void> {
  await page.getByTestId('view3d').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+a');
}

/** Types a value in a numeric field and commits it with Enter. */
async function typeInto(page: Page, scope: string, label: string, value: string): Promise<void> {
  const field = page.getByTestId(scope).getByRole('textbox', { name: label, exact: true });
  await field.click();
  await field.fill(value);
  await field.press('Enter');
  // Leaving the field shows the value with its unit again.
  await field.press('Tab');
}

async function undo(page: Page): Promise<void> {
  // Edits of one control merge within 600 ms; each step here is its own.
  await page.waitForTimeout(700);
  await page.getByTitle('Deshacer · Ctrl+Z').click();
}

describe('pattern and plate panels in a browser', () => {
  it('repeats a plate in a row and around a circle, counting its copies', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openFile(
        page,
        'repetir.varkel',
        modelFile({ id: 'rep', name: 'Rep', shapes: [plate(40, 20, 100)] }),
      );
      await waitForParts(page, 1);
      await selectAll(page);
      await page.getByRole('button', { name: 'Repetir' }).click();
      await waitForParts(page, 3);
      const section = page.getByTestId('patron');
      await expect.poll(() => section.locator('h3').textContent()).toBe('Repetición');
      expect(await page.getByTestId('copias').textContent()).toBe(
        '2 copias más el original. Todas se cortan de verdad: van al despiece y al recuento.',
      );

      // "Matriz": one more in the row, and undone in one step.
      const matrix = page.getByTestId('panel-matriz');
      await expect.poll(() => matrix.textContent()).toContain('Matriz de «Placa»');
      await matrix.getByRole('button', { name: 'Una más' }).click();
      await waitForParts(page, 4);
      await expect.poll(() => matrix.textContent()).toContain('la fila ocupa');
      await page.screenshot({ path: path.join(shots, 'patron-matriz.png') });
      await undo(page);
      await waitForParts(page, 3);

      // A full circle of 3, then "Total" 8: a copy every 45°.
      await section.getByRole('button', { name: 'Círculo 360°' }).click();
      const step = page.getByTestId('paso-angular');
      await expect
        .poll(() => step.textContent())
        .toBe('Paso angular: 120.00°. Cantidad incluye el original.');
      await expect.poll(() => matrix.count()).toBe(0);
      await typeInto(page, 'patron', 'Total', '8');
      await waitForParts(page, 8);
      await expect.poll(() => step.textContent()).toContain('45.00°');
      await page.waitForTimeout(500);
      await page.screenshot({ path: path.join(shots, 'patron-circulo.png') });
      await undo(page);
      await waitForParts(page, 3);
      await expect.poll(() => step.textContent()).toContain('120.00°');
      await undo(page);
      await expect.poll(() => matrix.count()).toBe(1);
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'patron-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }
  }, 240_000);

  it('lays modules along a curve from the toolbar and counts them from the floating panel', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openFile(
        page,
        'trazo.varkel',
        modelFile({ id: 'trazo', name: 'Trazo', shapes: [curve, plate(30, 50, 0)] }),
      );
      await waitForParts(page, 1);
      await selectAll(page);
      await page.getByRole('button', { name: 'Módulo en trazo' }).click();
      await page.getByTestId('trazos').getByRole('menuitem', { name: 'Curva' }).click();
      // Ten modules of 30 mm fill the 320 mm curve; the plate is drawn only by its pattern.
      await waitForParts(page, 10);
      const section = page.getByTestId('patron');
      await expect.poll(() => section.locator('h3').textContent()).toBe('Módulo en trazo');
      await expect
        .poll(() => page.getByTestId('separacion').textContent())
        .toBe('Separación calculada: 2.22 mm');
      const panel = page.getByTestId('panel-trazo');
      await expect.poll(() => panel.textContent()).toContain('Curva');
      await typeInto(page, 'panel-trazo', 'Cantidad', '6');
      await waitForParts(page, 6);
      await expect
        .poll(() => page.getByTestId('trazo-estado').textContent())
        .toBe('28.00 mm entre módulo y módulo');
      await page.waitForTimeout(500);
      await page.screenshot({ path: path.join(shots, 'patron-trazo.png') });
      await undo(page);
      await waitForParts(page, 10);
      await undo(page);
      await waitForParts(page, 1);
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'trazo-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }
  }, 240_000);

  it('changes a plate’s width and its corners, one step each', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openFile(
        page,
        'placa.varkel',
        modelFile({ id: 'pl', name: 'Pl', shapes: [plate(60, 40)] }),
      );
      await waitForParts(page, 1);
      await selectAll(page);
      const panel = page.getByTestId('panel-placa');
      const width = panel.getByRole('textbox', { name: 'Ancho', exact: true });
      await expect.poll(() => width.inputValue()).toBe('60.0 mm');
      await typeInto(page, 'panel-placa', 'Ancho', '90');
      await expect.poll(() => width.inputValue()).toBe('90.0 mm');

      // A 5 mm bevel on every corner, then the first corner on its own.
      await typeInto(page, 'panel-placa', 'Avance', '5');
      const note = page.getByTestId('esquinas-nota');
      await expect.poll(() => note.textContent()).toContain('Entra en las 4 puntas.');
      await panel.getByRole('button', { name: '4 esquinas' }).click();
      const first = panel.locator('[data-corner="1"]');
      await expect.poll(() => first.textContent()).toContain('≤ 20.0');
      const back = first.getByTitle('Volver a la medida general');
      expect(await back.isDisabled()).toBe(true);
      const own = first.getByRole('textbox');
      await own.fill('2');
      await own.press('Enter');
      await expect.poll(() => back.isDisabled()).toBe(false);
      await page.waitForTimeout(500);
      await page.screenshot({ path: path.join(shots, 'placa-esquinas.png') });

      await undo(page);
      await expect.poll(() => back.isDisabled()).toBe(true);
      await undo(page);
      await expect.poll(() => note.count()).toBe(0);
      await undo(page);
      await expect.poll(() => width.inputValue()).toBe('60.0 mm');
      await waitForParts(page, 1);
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'placa-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }
  }, 240_000);
  it('follows a sketch figure and a living hinge from their panels', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      const triangle = {
        id: 'tri',
        name: 'Triángulo',
        placement: flatAt(),
        source: {
          kind: 'sketch',
          sketch: {
            nodes: [
              { at: { x: -40, y: -25 }, kind: 'corner' },
              { at: { x: 40, y: -25 }, kind: 'corner' },
              { at: { x: -40, y: 25 }, kind: 'corner' },
            ],
            closed: true,
          },
        },
      };
      await openFile(page, 'boceto.varkel', modelFile({ id: 'b', name: 'B', shapes: [triangle] }));
      await waitForParts(page, 1);
      await selectAll(page);
      const sketch = page.getByTestId('panel-boceto');
      await expect.poll(() => sketch.getByTestId('figura').textContent()).toContain('Triángulo');
      expect(await page.getByTestId('boceto-resumen').textContent()).toBe('3 puntos · cerrado');
      const base = sketch.getByRole('textbox', { name: 'Base', exact: true });
      await expect.poll(() => base.inputValue()).toBe('80.0 mm');
      await typeInto(page, 'panel-boceto', 'Base', '120');
      await expect.poll(() => base.inputValue()).toBe('120.0 mm');
      await page.waitForTimeout(500);
      await page.screenshot({ path: path.join(shots, 'boceto-figura.png') });
      await undo(page);
      await expect.poll(() => base.inputValue()).toBe('80.0 mm');
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'boceto-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }

    const flexTab = await openTab(env.browser, env.served.url);
    try {
      const flex = {
        id: 'flex',
        name: 'Bisagra',
        placement: flatAt(),
        source: {
          kind: 'flex',
          params: { surface: { kind: 'cylinder', radius: 30, angle: Math.PI }, width: 60 },
        },
      };
      await openFile(
        flexTab.page,
        'flex.varkel',
        modelFile({ id: 'f', name: 'F', shapes: [flex] }),
      );
      await waitForParts(flexTab.page, 1);
      await selectAll(flexTab.page);
      const readouts = flexTab.page.getByTestId('superficie-lecturas');
      // Half a turn at the neutral fibre, which this material (no bendK) keeps on the inner face.
      await expect.poll(() => readouts.textContent()).toContain('Desplegado94.2 mm');
      expect(await flexTab.page.getByTestId('bisagra-lecturas').textContent()).toContain(
        'Columnas',
      );
      await typeInto(flexTab.page, 'panel-superficie', 'Radio', '50');
      await expect.poll(() => readouts.textContent()).toContain('Desplegado157.1 mm');
      await flexTab.page.waitForTimeout(500);
      await flexTab.page.screenshot({ path: path.join(shots, 'bisagra.png') });
      await undo(flexTab.page);
      await expect.poll(() => readouts.textContent()).toContain('Desplegado94.2 mm');
      expect(flexTab.problems).toEqual([]);
    } catch (error) {
      await flexTab.page.screenshot({ path: path.join(shots, 'bisagra-fallo.png') });
      throw error;
    } finally {
      await flexTab.context.close();
    }
  }, 240_000);
});
