// The layout view end to end, as a user reaches it: a box opened from a file, its sheet drawn and
// measured, the review with "Localizar pieza", the SVG, DXF and PDF downloads read by independent
// readers, and "Optimizar planchas" searching in a worker with progress and a cancel.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Download, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openFile, openTab, repoRoot, servedBrowser, waitForParts, waitForToast } from './harness';
import { boxModel, mixedPlatesModel } from './models';

const shots = path.join(repoRoot, 'ui/e2e/screenshots');

async function toLayout(page: Page): Promise<void> {
  await page.locator('[data-view="despiece"]').click();
  await page.getByTestId('sheet-drawing').waitFor({ timeout: 60_000 });
}

/** The client point of a sheet point (millimetres, y up) in the drawing. */
async function clientPoint(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  return page.getByTestId('sheet-drawing').evaluate(
    (svg, [sx, sy]) => {
      const element = svg as SVGSVGElement;
      const height = Number(element.querySelector('.sheet-face')!.getAttribute('height'));
      const p = new DOMPoint(sx, height - sy).matrixTransform(element.getScreenCTM()!);
      return { x: p.x, y: p.y };
    },
    [x, y] as const,
  );
}

/** The lower edge of the first item's outer ring: its two lowest-left points, in sheet mm. */
async function firstBottomEdge(page: Page) {
  return page.getByTestId('sheet-drawing').evaluate((svg) => {
    const path = svg.querySelector('[data-item="0"] path.cut')!.getAttribute('d')!;
    const height = Number(svg.querySelector('.sheet-face')!.getAttribute('height'));
    const ring = path.split('Z')[0]!;
    const points = [...ring.matchAll(/[ML](-?[\d.]+),(-?[\d.]+)/g)].map((m) => ({
      x: Number(m[1]),
      y: height - Number(m[2]),
    }));
    // The longest horizontal segment: a plain straight edge.
    let best = { a: points[0]!, b: points[1]!, length: 0 };
    points.forEach((a, i) => {
      const b = points[(i + 1) % points.length]!;
      const length = Math.abs(b.x - a.x);
      if (Math.abs(b.y - a.y) < 1e-6 && length > best.length) best = { a, b, length };
    });
    return best;
  });
}

async function saved(download: Promise<Download>, dir: string): Promise<[string, string]> {
  const file = await download;
  const target = path.join(dir, file.suggestedFilename());
  await file.saveAs(target);
  return [file.suggestedFilename(), target];
}

const python = (code: string, file: string) =>
  execFileSync('/usr/bin/python3', ['-c', code, file], { encoding: 'utf8' });

const env = servedBrowser();
let downloads: string;

beforeAll(() => {
  downloads = mkdtempSync(path.join(tmpdir(), 'varkel-despiece-'));
  mkdirSync(shots, { recursive: true });
});

afterAll(() => {
  if (downloads) rmSync(downloads, { recursive: true, force: true });
});

describe('the layout view', () => {
  it('draws the sheet, measures an edge, reviews and exports the files the readers accept', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openFile(page, 'caja.varkel', boxModel());
      await waitForParts(page, 6);
      // Exporting from the 3D view only leads here.
      await page.locator('.menu-button', { hasText: 'Exportar' }).click();
      await page.getByRole('menuitem', { name: 'Plancha SVG' }).click();
      await waitForToast(page, 'Todavía no bajé nada: revisá la plancha y exportá desde acá.');
      await page.getByTestId('sheet-drawing').waitFor({ timeout: 60_000 });

      const drawing = page.getByTestId('sheet-drawing');
      expect(await drawing.getAttribute('aria-label')).toBe('Plancha 1 con 6 piezas');
      expect(await page.getByTestId('sheet-chip').textContent()).toBe('Contrachapado 3 mm · 3 mm');
      expect(await page.getByTestId('sheet-count').textContent()).toBe('Planchas 1');
      expect(await page.locator('.sheet-labels text').count()).toBe(6);
      await page.screenshot({ path: path.join(shots, 'despiece.png') });

      // The review: one sheet, nothing rejected, closed by its button.
      await page.getByRole('button', { name: 'Revisar', exact: true }).click();
      const review = page.getByRole('dialog', { name: 'Antes de cortar' });
      await review.waitFor();
      expect(await review.locator('.review-heading').textContent()).toBe('1 plancha');
      expect(await review.locator('.review-item.grave').count()).toBe(0);
      await page.screenshot({ path: path.join(shots, 'despiece-revisar.png') });
      await review.getByRole('button', { name: 'Cerrar' }).click();
      await review.waitFor({ state: 'detached' });

      // Measuring: the longest straight bottom edge, in the file and in the wood.
      await page.getByRole('button', { name: 'Medir' }).click();
      const edge = await firstBottomEdge(page);
      const middle = await clientPoint(page, (edge.a.x + edge.b.x) / 2, edge.a.y);
      await page.mouse.move(middle.x, middle.y - 20);
      await page.mouse.move(middle.x, middle.y, { steps: 4 });
      const readout = page.getByTestId('readout');
      await expect.poll(() => readout.locator('.readout-main').textContent()).toMatch(/^Recta /);
      const lines = await readout.locator('div').allTextContents();
      const shown = Number(/^Recta ([\d.]+) mm · 0\.0°/.exec(lines[0]!)?.[1]);
      const wood = Number(/^En la madera: Recta ([\d.]+) mm/.exec(lines[1]!)?.[1]);
      expect(shown).toBeCloseTo(edge.length, 2);
      expect(Math.abs(shown - wood)).toBeCloseTo(0.15, 2);
      expect(lines.at(-1)).toBe('Arriba, la línea del archivo: lo que muestra LightBurn.');
      // A ruler between the two ends of that edge, snapped to its corners.
      const from = await clientPoint(page, edge.a.x + 0.3, edge.a.y + 0.3);
      const to = await clientPoint(page, edge.b.x - 0.3, edge.b.y + 0.3);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 6 });
      await page.mouse.up();
      await expect
        .poll(() => readout.locator('.readout-main').textContent())
        .toBe(`Distancia ${edge.length.toFixed(2)} mm`);
      await page.screenshot({ path: path.join(shots, 'despiece-medir.png') });
      await page.keyboard.press('Escape');
      await readout.waitFor({ state: 'detached' });

      // Zoom in and out with the wheel and the buttons; "Ajustar" shows the whole sheet again.
      const width = async () => Number(await drawing.getAttribute('data-view-width'));
      const whole = await width();
      await page.mouse.move(middle.x, middle.y);
      for (let i = 0; i < 30; i++) await page.mouse.wheel(0, -400);
      const box = (await drawing.boundingBox())!;
      await expect.poll(width).toBeCloseTo(box.width / 60, 3);
      await page.getByRole('button', { name: '−' }).click();
      expect(await width()).toBeCloseTo((box.width / 60) * 1.4, 3);
      await page.getByRole('button', { name: 'Ajustar' }).click();
      expect(await width()).toBe(whole);

      // Clicking a part selects its node.
      const part = await clientPoint(page, (edge.a.x + edge.b.x) / 2, edge.a.y + 15);
      await page.mouse.click(part.x, part.y);
      await expect.poll(() => page.locator('.sheet-item.selected').count()).toBeGreaterThan(0);

      // The three files, under their names, read by readers that are not ours.
      const base = 'caja-nandu-contrachapado-3-mm-3-mm-plancha-1';
      const files: Record<string, string> = {};
      for (const format of ['SVG', 'DXF', 'PDF']) {
        const download = page.waitForEvent('download');
        await page.getByRole('button', { name: format, exact: true }).click();
        const [name, file] = await saved(download, downloads);
        expect(name).toBe(`${base}.${format.toLowerCase()}`);
        files[format] = file;
        await waitForToast(page, `${format} guardado. Revisá Descargas del navegador.`);
      }
      execFileSync('xmllint', ['--noout', files.SVG!]);
      execFileSync('rsvg-convert', ['-o', path.join(downloads, 'plancha.png'), files.SVG!]);
      const svg = readFileSync(files.SVG!, 'utf8');
      expect(svg).toContain('width="600mm" height="400mm" viewBox="0 0 600 400"');
      expect(svg.match(/data-varkelstudio-role="reference-label"/g)?.length).toBe(6);
      execFileSync('qpdf', ['--check', files.PDF!]);
      const dxf = python(
        `import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
cuts = [e for e in doc.modelspace() if e.dxftype() == 'POLYLINE' and e.dxf.layer == 'CORTE']
assert all(c.is_closed and len(c.vertices) > 4 for c in cuts), cuts
assert doc.header['$INSUNITS'] == 4
print(len(cuts))`,
        files.DXF!,
      );
      expect(Number(dxf)).toBeGreaterThanOrEqual(6);
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  }, 240_000);

  it('blocks exports on a grave finding and locates the part that does not fit', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openFile(page, 'mixto.varkel', mixedPlatesModel(6, { oversize: true }));
      await waitForParts(page, 7);
      await toLayout(page);
      const reviewButton = page.getByRole('button', { name: 'Revisar · 1', exact: true });
      await reviewButton.waitFor();
      for (const format of ['SVG', 'DXF', 'PDF']) {
        expect(await page.getByRole('button', { name: format, exact: true }).isDisabled()).toBe(
          true,
        );
      }
      expect(
        await page.getByRole('button', { name: 'SVG', exact: true }).getAttribute('title'),
      ).toBe('Hay rasgos rechazados: abrí Revisar antes de cortar');
      await reviewButton.click();
      const review = page.getByRole('dialog', { name: 'Antes de cortar' });
      expect(await review.locator('.review-heading').textContent()).toBe(
        '1 plancha · 1 pieza sin ubicar',
      );
      const grave = review.locator('.review-item.grave');
      const title = await grave.locator('b').textContent();
      await grave.getByRole('button', { name: 'Localizar pieza' }).click();
      await review.waitFor({ state: 'detached' });
      // Not on any sheet: the 3D view shows it, selected.
      await waitForToast(page, title!);
      await page.getByTestId('view3d').waitFor();
      expect(await page.locator('[data-view="ensamble"]').getAttribute('class')).toContain(
        'active',
      );
      await expect.poll(() => page.locator('.quick-selection b').textContent()).toBe('Tablón');
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  }, 240_000);

  it('optimises in a worker with progress, and a cancel answers with the best layout so far', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openFile(page, 'mixto.varkel', mixedPlatesModel(150));
      await waitForParts(page, 150);
      await toLayout(page);
      await page.getByRole('button', { name: 'Optimizar' }).click();
      const dialog = page.getByRole('dialog', { name: 'Optimizar planchas' });
      await dialog.waitFor();
      expect(await dialog.getByLabel('Objetivo').inputValue()).toBe('maximum');
      expect(await dialog.getByTestId('before').textContent()).toMatch(
        /^Antes: \d+ planchas · [\d.]+% aprovechado · [\d.]+% sobrante$/,
      );
      await dialog.getByRole('button', { name: 'Calcular' }).click();
      await dialog.getByRole('button', { name: 'Calculando…' }).waitFor();
      const bar = dialog.getByTestId('nest-progress').locator('progress');
      await expect
        .poll(async () => Number(await bar.getAttribute('value')), { timeout: 30_000 })
        .toBeGreaterThan(0);
      // The page answers while the search runs.
      const started = Date.now();
      await page.evaluate(() => document.title);
      expect(Date.now() - started).toBeLessThan(1000);
      await page.screenshot({ path: path.join(shots, 'despiece-optimizar.png') });
      // Still searching (its budget is 10 s): the cancel is what ends it.
      expect(await dialog.getByRole('button', { name: 'Calculando…' }).count()).toBe(1);
      const cancelled = Date.now();
      await dialog.getByRole('button', { name: 'Cancelar' }).click();
      const after = dialog.getByTestId('after');
      await after.waitFor({ timeout: 5000 });
      expect(Date.now() - cancelled).toBeLessThan(5000);
      expect(await after.textContent()).toMatch(
        /^Después: \d+ planchas · [\d.]+% aprovechado · [\d.]+% sobrante$/,
      );
      const apply = dialog.getByRole('button', { name: 'Aplicar' });
      expect(await apply.isDisabled()).toBe(false);
      // Another spacing is another calculation.
      await dialog.getByLabel('Separación (mm)').fill('6');
      expect(await apply.isDisabled()).toBe(true);
      await dialog.getByLabel('Separación (mm)').fill('4');
      await apply.click();
      await dialog.waitFor({ state: 'detached' });
      await expect
        .poll(() =>
          page.evaluate(() => localStorage.getItem('varkel.doc')?.includes('"nestingOptions"')),
        )
        .toBe(true);
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  }, 240_000);

  it('makes the calibration strip and turns its readings into the kerf and the clearance', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openFile(page, 'caja.varkel', boxModel());
      await waitForParts(page, 6);
      await toLayout(page);
      const panel = page.getByTestId('calibrar');
      const values = panel.getByTestId('calibracion-valores');
      expect(await values.textContent()).toBe('Kerf 0.15 mm · Holgura 0.10 mm');
      const apply = panel.getByRole('button', { name: 'Aplicar a este material' });
      expect(await apply.isDisabled()).toBe(true);

      await panel.getByRole('button', { name: 'Crear tira de calibración' }).click();
      await expect
        .poll(() => panel.getByRole('status').textContent())
        .toBe('Cortala en la chapa que vas a usar, con esta misma configuración.');
      // The strip is a part like any other: on the sheet with the box.
      await expect
        .poll(() => page.getByTestId('sheet-drawing').getAttribute('aria-label'), {
          timeout: 60_000,
        })
        .toBe('Plancha 1 con 7 piezas');

      // Nothing usable: nothing changes.
      await panel.getByLabel('Largo medido').fill('abc');
      await apply.click();
      expect(await panel.getByRole('status').textContent()).toBe('Faltan los números.');
      expect(await values.textContent()).toBe('Kerf 0.15 mm · Holgura 0.10 mm');

      // 119.8 measured and slot 4: both in one step of the history.
      await panel.getByLabel('Largo medido').fill('119,8');
      await panel.getByLabel('Ranura que entró').selectOption({ label: '4 · 0.20 mm' });
      await apply.click();
      expect(await panel.getByRole('status').textContent()).toBe(
        'Guardado: kerf 0.35 mm · holgura 0.2 mm.',
      );
      await expect.poll(() => values.textContent()).toBe('Kerf 0.35 mm · Holgura 0.20 mm');
      await page.screenshot({ path: path.join(shots, 'despiece-calibrar.png') });
      await page.getByTitle('Deshacer · Ctrl+Z').click();
      await expect.poll(() => values.textContent()).toBe('Kerf 0.15 mm · Holgura 0.10 mm');
      expect(await page.getByTestId('sheet-drawing').getAttribute('aria-label')).toBe(
        'Plancha 1 con 7 piezas',
      );
      expect(problems).toEqual([]);
    } catch (error) {
      await page.screenshot({ path: path.join(shots, 'calibrar-fallo.png') });
      throw error;
    } finally {
      await context.close();
    }
  }, 240_000);
});
