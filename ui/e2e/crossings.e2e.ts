// Crossings and voids as a user meets them: a crossing declared with "Cruzar", answered from the
// floating panel and the inspector one undo step at a time, the finger count of a corner, a comb
// that does not cut joined anew with "Encastre", a board rested on a face with "Apoyar", and the
// parts a void cuts, ticked off in the inspector.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import {
  openFile,
  openTab,
  pickMenu,
  repoRoot,
  servedBrowser,
  waitForParts,
  waitForToast,
} from './harness';
import { flatAt, frame, modelFile, rectPoints } from './models';

const shots = path.join(repoRoot, 'ui/e2e/screenshots');
const env = servedBrowser();

beforeAll(() => {
  mkdirSync(shots, { recursive: true });
});

// Standing on the plane x = const, its width along y and its height along z.
const standing = (origin: { x: number; y: number; z: number }) =>
  frame(origin, { x: 0, y: 1, z: 0 }, { x: 0, y: 0, z: 1 }, { x: 1, y: 0, z: 0 });
const rect = (w: number, h: number, x0 = 0, y0 = 0) => ({
  kind: 'polygon',
  outer: rectPoints(w, h, x0, y0),
  holes: [],
});
const modelOf = (shapes: Record<string, unknown>[]) =>
  modelFile({ id: 'cruces', name: 'Cruces', shapes, extra: { autoFinger: true } });

const base = { id: 's1', name: 'Base', placement: flatAt(), source: rect(120, 80) };

async function selectAll(page: Page): Promise<void> {
  await page.getByTestId('view3d').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+a');
}

describe('crossings and voids in a browser', () => {
  it('declares a crossing, answers it from the panel and the inspector, one step each', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      const across = {
        id: 's2',
        name: 'Cruce',
        placement: standing({ x: 60, y: 10, z: -10 }),
        source: rect(60, 40),
      };
      await openFile(page, 'cruce.varkel', modelOf([base, across]));
      await waitForParts(page, 2);
      const panel = page.getByTestId('panel-cruce');
      await selectAll(page);
      await expect.poll(() => panel.count()).toBe(0);

      await pickMenu(page, 'Editar', 'Cruzar');
      await waitForToast(
        page,
        'cruce entre «Base» y «Cruce»: seleccioná ambas piezas para editarlo en el visor',
      );
      await expect.poll(() => panel.textContent()).toContain('Base + Cruce');
      const carve = panel.getByRole('button', { name: 'Recorte' });
      const none = panel.getByRole('button', { name: 'Sin corte' });
      expect(await carve.getAttribute('title')).toBe(
        'La otra le abre paso: pierde la huella de ésta y ésta queda entera',
      );
      expect(await none.getAttribute('title')).toBe('Quedan donde están y no se corta ninguna');
      await expect.poll(() => carve.getAttribute('aria-pressed')).toBe('false');

      // "Recorte" twice: a carve, then the other side keeps the imprint; each its own step.
      await carve.click();
      await expect.poll(() => carve.getAttribute('aria-pressed')).toBe('true');
      await page.waitForTimeout(700);
      await carve.click();
      await page.waitForTimeout(700);
      const inspector = page.getByTestId('cruces');
      await expect.poll(() => inspector.textContent()).toContain('Se cruza con');
      const choice = inspector.locator('select');
      await expect.poll(() => choice.inputValue()).toBe('carve');
      await page.waitForTimeout(600);
      await page.screenshot({ path: path.join(shots, 'cruce-recorte.png') });

      // From the inspector: "Sin corte".
      await choice.selectOption('free');
      await expect.poll(() => none.getAttribute('aria-pressed')).toBe('true');

      const undo = page.getByTitle('Deshacer · Ctrl+Z');
      await undo.click();
      await expect.poll(() => carve.getAttribute('aria-pressed')).toBe('true');
      await undo.click();
      await expect.poll(() => carve.getAttribute('aria-pressed')).toBe('true');
      await undo.click();
      await expect.poll(() => carve.getAttribute('aria-pressed')).toBe('false');
      await undo.click();
      await expect.poll(() => panel.count()).toBe(0);
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'cruce-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }
  }, 240_000);

  it('sets and resets the teeth of a corner from the panel', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      const wall = {
        id: 's2',
        name: 'Pared',
        placement: standing({ x: 0, y: 0, z: 0 }),
        source: rect(80, 60),
      };
      await openFile(page, 'esquina.varkel', modelOf([base, wall]));
      await waitForParts(page, 2);
      await selectAll(page);
      const panel = page.getByTestId('panel-cruce');
      await expect.poll(() => panel.textContent()).toContain('Base + Pared');
      const auto = panel.getByRole('button', { name: 'Auto' });
      await expect.poll(() => auto.getAttribute('aria-pressed')).toBe('true');
      expect(await panel.textContent()).toContain('Dientes');
      const count = panel.getByLabel('Cantidad de dientes');
      const automatic = await count.inputValue();
      await count.fill('3');
      await expect.poll(() => auto.getAttribute('aria-pressed')).toBe('false');
      await expect.poll(() => count.inputValue()).toBe('3');
      await page.waitForTimeout(600);
      await page.screenshot({ path: path.join(shots, 'cruce-dientes.png') });
      await auto.click();
      await expect.poll(() => auto.getAttribute('aria-pressed')).toBe('true');
      await expect.poll(() => count.inputValue()).toBe(automatic);
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'cruce-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }
  }, 240_000);

  it('joins a comb that does not cut anew with "Encastre", one step', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      // A wall 2 mm over the base's edge x = 0, its material from x = 3 back to x = 0, with a
      // declared comb whose base edge lies inside the base: it cannot be cut.
      const down = { x: 0, y: -1, z: 0 };
      const wall = {
        id: 's2',
        name: 'Pared',
        placement: frame({ x: 3, y: 80, z: 2 }, down, { x: 0, y: 0, z: 1 }, { x: -1, y: 0, z: 0 }),
        source: rect(80, 60),
      };
      const comb = {
        id: 'j:s1/pieza|s2/pieza',
        kind: 'finger',
        a: { partPath: 's2/pieza', from: { x: 0, y: 0 }, to: { x: 80, y: 0 } },
        b: { partPath: 's1/pieza', from: { x: 10, y: 80 }, to: { x: 10, y: 0 } },
        fingers: 2,
        margin: 0,
        owner: 'a',
      };
      const model = modelFile({
        id: 'peine',
        name: 'Peine',
        shapes: [wall, base],
        extra: { autoFinger: true, joints: [comb] },
      });
      await openFile(page, 'peine.varkel', model);
      // Opening sets the two plates of the old joint back in contact.
      await waitForToast(page, 'abierto «Peine» · 1 encastre alineado');
      await waitForParts(page, 2);
      await selectAll(page);
      const panel = page.getByTestId('panel-cruce');
      await expect.poll(() => panel.textContent()).toContain('Pared + Base · sin cortar');
      await panel.getByRole('button', { name: 'Encastre' }).click();
      await waitForToast(page, 'Unión de 5 bandas sobre 80.0 mm entre «Pared» y «Base».');
      await expect.poll(() => panel.textContent()).not.toContain('sin cortar');
      await expect.poll(() => panel.getByRole('button', { name: 'Encastre' }).count()).toBe(0);
      await expect
        .poll(() => page.getByTestId('diagnosis').textContent())
        .toBe('Corte activo · finger');
      await page.waitForTimeout(600);
      await page.screenshot({ path: path.join(shots, 'cruce-encastre.png') });
      await page.getByTitle('Deshacer · Ctrl+Z').click();
      await expect.poll(() => panel.textContent()).toContain('sin cortar');
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'cruce-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }
  }, 240_000);

  it('rests the second selected part on the first with "Apoyar"', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      const board = {
        id: 's2',
        name: 'Tabla',
        placement: standing({ x: 30, y: 0, z: 10 }),
        source: rect(80, 40),
      };
      await openFile(page, 'apoyo.varkel', modelOf([base, board]));
      await waitForParts(page, 2);
      await selectAll(page);
      await pickMenu(page, 'Editar', 'Apoyar');
      await waitForToast(page, 'Apoyada · se corrió 7 mm · Sin unión · sin cortes');
      await page.waitForTimeout(600);
      await page.screenshot({ path: path.join(shots, 'apoyar.png') });
      // Resting it again only says so; undo takes it back up in one step.
      await pickMenu(page, 'Editar', 'Apoyar');
      await waitForToast(page, 'Ya estaba apoyada · Sin unión · sin cortes');
      await page.getByTitle('Deshacer · Ctrl+Z').click();
      await pickMenu(page, 'Editar', 'Apoyar');
      await expect
        .poll(() =>
          page.evaluate(
            () =>
              (window as unknown as { varkelToasts?: string[] }).varkelToasts?.filter((t) =>
                t.includes('Apoyada · se corrió 7 mm · Sin unión · sin cortes'),
              ).length ?? 0,
          ),
        )
        .toBeGreaterThan(1);
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'apoyar-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }
  }, 240_000);

  it('lists what a void cuts and spares a part when it is unticked', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      const hole = {
        id: 's2',
        name: 'Hueco',
        role: 'void',
        placement: flatAt(0, -1),
        source: rect(20, 20, 40, 40),
      };
      await openFile(page, 'vacio.varkel', modelOf([base, hole]));
      await waitForParts(page, 1);
      await selectAll(page);
      const list = page.getByTestId('vacios');
      await expect.poll(() => list.textContent()).toContain('Este vacío recorta:');
      const tick = list.getByRole('checkbox', { name: 'Base' });
      await expect.poll(() => tick.isChecked()).toBe(true);
      expect(await list.textContent()).toContain(
        'Destildá para que esa pieza quede entera: el vacío la deja pasar.',
      );
      await tick.uncheck();
      await expect.poll(() => tick.isChecked()).toBe(false);
      await page.waitForTimeout(600);
      await page.screenshot({ path: path.join(shots, 'vacio-lista.png') });
      await page.getByTitle('Deshacer · Ctrl+Z').click();
      await expect.poll(() => tick.isChecked()).toBe(true);
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'vacio-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }
  }, 240_000);
});
