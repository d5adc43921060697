// The library and the inspector as a new user meets them: inserting a box from empty storage,
// shaping it, the play typed with a comma, and a saved component that outlives a reload.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { openTab, repoRoot, servedBrowser, waitForToast } from './harness';

const shots = path.join(repoRoot, 'ui/e2e/screenshots');

const env = servedBrowser();

beforeAll(() => {
  mkdirSync(shots, { recursive: true });
});

async function partCount(page: Page): Promise<number> {
  return Number(await page.getByTestId('view3d').getAttribute('data-parts'));
}

/** The shown text of a numeric control's field, which carries the unit when not focused. */
function fieldOf(page: Page, id: string) {
  return page.locator(`#${id}`);
}

describe('library and inspector in a browser', () => {
  it('inserts a box, shapes it, undoes a drag in one step and keeps it as a component', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      const library = page.getByTestId('library');
      await library.getByText('Biblioteca').waitFor();
      expect(await page.evaluate(() => localStorage.getItem('varkel.library'))).toBeNull();

      // Open "Componentes" and insert the box.
      const components = page.locator('[data-tour="grupo-estructura"]');
      await components.click();
      await expect.poll(() => components.getAttribute('aria-expanded')).toBe('true');
      const card = page.locator('[data-tour="entrada-caja"]');
      await expect.poll(() => card.locator('svg.preview path').count()).toBeGreaterThan(0);
      await card.click();
      await waitForToast(page, 'Insertado «Caja normal».');
      await expect.poll(() => partCount(page), { timeout: 30_000 }).toBeGreaterThan(4);
      const parts = await partCount(page);
      await page.waitForTimeout(600);
      await page.screenshot({ path: path.join(shots, 'biblioteca-caja.png') });
      const flex = page.locator('[data-tour="entrada-caja-flexible"]');
      await flex.scrollIntoViewIfNeeded();
      await expect.poll(() => flex.locator('svg.preview path').count()).toBeGreaterThan(100);
      await library.screenshot({ path: path.join(shots, 'biblioteca-vistas.png') });

      // Drag "Alto": many edits, one undo step.
      const height = fieldOf(page, 'par-height');
      await expect.poll(() => height.inputValue()).toBe('70 mm');
      const slider = page.locator('.control-row', { has: height }).locator('input[type=range]');
      await slider.scrollIntoViewIfNeeded();
      const box = (await slider.boundingBox())!;
      const y = box.y + box.height / 2;
      await page.mouse.move(box.x + box.width * 0.13, y);
      await page.mouse.down();
      for (let i = 1; i <= 8; i++) {
        await page.mouse.move(box.x + box.width * (0.13 + i * 0.05), y);
        await page.waitForTimeout(120);
      }
      await page.mouse.up();
      await expect.poll(() => height.inputValue()).not.toBe('70 mm');
      const dragged = Number.parseInt(await height.inputValue(), 10);
      expect(dragged).toBeGreaterThan(120);
      await page.waitForTimeout(800);
      await page.getByTitle('Deshacer · Ctrl+Z').click();
      await expect.poll(() => height.inputValue()).toBe('70 mm');
      await page.getByTitle('Rehacer · Ctrl+Shift+Z').click();
      await expect.poll(() => height.inputValue()).toBe(`${dragged} mm`);
      await page.getByTitle('Deshacer · Ctrl+Z').click();
      await expect.poll(() => height.inputValue()).toBe('70 mm');

      // The total play typed with a comma reads with two decimals.
      const play = fieldOf(page, 'fit-clearance');
      await play.click();
      await play.fill('0,15');
      await play.press('Enter');
      await play.press('Tab');
      await expect.poll(() => play.inputValue()).toBe('0.15 mm');
      await page.screenshot({ path: path.join(shots, 'inspector-caja.png') });

      // Save the box as a component.
      await page.locator('[data-tour="grupo-guardados"]').click();
      await page.getByRole('button', { name: 'Guardar selección' }).click();
      await waitForToast(page, 'Guardado «Caja normal»:');
      await expect
        .poll(() => page.evaluate(() => localStorage.getItem('varkel.library') ?? ''))
        .toContain('Caja normal');
      // Let the automatic save catch up before leaving.
      await page.waitForTimeout(1200);

      // After a reload the component is still there and inserts a second box.
      await page.reload();
      await page.getByTestId('library').getByText('Biblioteca').waitFor();
      await expect.poll(() => partCount(page), { timeout: 30_000 }).toBe(parts);
      await page.locator('[data-tour="grupo-guardados"]').click();
      const saved = page.locator('.saved-card[data-bundle="Caja normal"]');
      await saved.getByTitle('Insertar').click();
      await waitForToast(page, 'Insertado «Caja normal».');
      await expect.poll(() => partCount(page), { timeout: 30_000 }).toBe(2 * parts);
      await page.waitForTimeout(600);
      await page.screenshot({ path: path.join(shots, 'biblioteca-guardados.png') });
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'biblioteca-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }
    // The whole path, a reload included, on a machine shared with other builds.
  }, 300_000);
});
