// The page end to end: opening a model file, drawing it, undo, the automatic save and its backup,
// the save written on leaving, background evaluation in the worker, and the crash screen.
import { readFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import {
  openFile,
  openPlateFixture,
  openTab,
  pickMenu,
  servedBrowser,
  waitForParts,
  waitForToast,
} from './harness';
import { heavyModel } from './models';

/** What the page offers the desktop program's self-test. */
interface SelfTested {
  varkelDiagnostics: { evaluateInWorker: () => Promise<{ parts: number }> };
}

/** Opens the two-plate fixture and waits until it is drawn and automatically saved. */
async function openSavedFixture(page: Page): Promise<void> {
  await openPlateFixture(page);
  await waitForParts(page, 2);
  await page.waitForFunction(() => localStorage.getItem('varkel.doc')?.includes('Placa de prueba'));
}

const env = servedBrowser();

describe('the workspace in a browser', () => {
  it('opens a model file, draws it, undoes, and restores the automatic save on reload', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await page.locator('.menu-button', { hasText: 'Archivo' }).waitFor();
      await waitForParts(page, 0);
      await expect
        .poll(() => page.locator('.empty-note:not(.sketch-note)').textContent())
        .toBe('El modelo está vacío.');

      await openPlateFixture(page);
      await waitForParts(page, 2);
      await waitForToast(page, 'abierto «Placa de prueba»');
      expect(await page.getByTestId('part-count').textContent()).toBe('Piezas 2');
      // The desktop program's self-test asks a fresh worker for one answer on the present model.
      const answer = await page.evaluate(() =>
        (window as unknown as SelfTested).varkelDiagnostics.evaluateInWorker(),
      );
      expect(answer).toEqual({ parts: 2 });
      const name = page.getByLabel('Nombre');
      await expect.poll(() => name.inputValue()).toBe('Placa de prueba');

      await name.fill('Placa cambiada');
      const undo = page.getByTitle('Deshacer · Ctrl+Z');
      await undo.click();
      await expect.poll(() => name.inputValue()).toBe('Placa de prueba');
      await page.getByTitle('Rehacer · Ctrl+Shift+Z').click();
      await expect.poll(() => name.inputValue()).toBe('Placa cambiada');
      // The keys work outside text fields; inside the name field they belong to its text.
      await page.getByTestId('view3d').click({ position: { x: 5, y: 5 } });
      await page.keyboard.press('Control+z');
      await expect.poll(() => name.inputValue()).toBe('Placa de prueba');
      await page.keyboard.press('Control+y');
      await expect.poll(() => name.inputValue()).toBe('Placa cambiada');

      // The automatic save follows 800 ms after the last change.
      await page.waitForFunction(() =>
        localStorage.getItem('varkel.doc')?.includes('Placa cambiada'),
      );
      await page.reload();
      await waitForParts(page, 2);
      await expect.poll(() => page.getByLabel('Nombre').inputValue()).toBe('Placa cambiada');
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('recovers the backup when the automatic save is damaged', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openSavedFixture(page);
      // Two saves apart: the second one moves the first into the backup.
      await page.getByLabel('Nombre').fill('Segunda');
      await page.waitForFunction(() => localStorage.getItem('varkel.doc')?.includes('Segunda'));
      await page.evaluate(() =>
        localStorage.setItem('varkel.doc', '{"format": "devav-varkel", "ver'),
      );
      await page.reload();
      await waitForParts(page, 2);
      await waitForToast(
        page,
        'el último guardado estaba dañado; se recuperó el respaldo anterior',
      );
      await expect.poll(() => page.getByLabel('Nombre').inputValue()).toBe('Placa de prueba');
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('keeps a change made just before the page goes away', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openSavedFixture(page);
      // Reloading at once leaves the automatic save waiting on its timer: leaving the page writes it.
      await page.getByLabel('Nombre').fill('Última palabra');
      await page.reload();
      await waitForParts(page, 2);
      await expect.poll(() => page.getByLabel('Nombre').inputValue()).toBe('Última palabra');
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('downloads the model and refuses a file that is not a model', async () => {
    const { page, context } = await openTab(env.browser, env.served.url);
    try {
      await openPlateFixture(page);
      await waitForParts(page, 2);
      const download = page.waitForEvent('download');
      await pickMenu(page, 'Archivo', 'Descargar .varkel');
      const file = await download;
      expect(file.suggestedFilename()).toBe('Placa de prueba.varkel');
      const saved = JSON.parse(readFileSync(await file.path(), 'utf8'));
      expect(Object.keys(saved.doc.nodes).sort()).toEqual(['raiz1', 's2', 's3']);
      await waitForToast(page, 'Archivo guardado. Revisá Descargas del navegador.');

      await openFile(page, 'roto.varkel', '{"format": "devav-varkel"');
      await waitForToast(page, 'el archivo no es JSON');
      await waitForParts(page, 2);
    } finally {
      await context.close();
    }
  });

  it('moves a slow model to the worker and shows its answer', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openFile(page, 'pesado.varkel', heavyModel(100));
      await waitForParts(page, 100);
      await page.getByLabel('Nombre').fill('Modelo pesado 2');
      // The next evaluation runs in the worker; its answer replaces the previous result.
      await expect.poll(() => page.workers().length, { timeout: 20_000 }).toBe(1);
      await waitForParts(page, 100);
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('shows the crash screen when the workspace cannot load, keeping the save', async () => {
    const { page, context } = await openTab(env.browser, env.served.url);
    try {
      await openSavedFixture(page);
      const saved = await page.evaluate(() => localStorage.getItem('varkel.doc'));
      await page.route(/Workspace-[^/]*\.js$/, (route) => route.abort());
      await page.reload();
      await page.getByText('VoduvaRarari se cortó').waitFor();
      await page.getByRole('button', { name: 'Reintentar' }).waitFor();
      expect(await page.evaluate(() => localStorage.getItem('varkel.doc'))).toBe(saved);

      await page.unroute(/Workspace-[^/]*\.js$/);
      await page.getByRole('button', { name: 'Empezar de cero' }).click();
      await waitForParts(page, 0);
      expect(await page.getByLabel('Nombre').inputValue()).not.toBe('Placa de prueba');
    } finally {
      await context.close();
    }
  });

  it('keeps the stored model through a refused file and a crash screen, across reloads', async () => {
    const { page, context } = await openTab(env.browser, env.served.url);
    try {
      await openSavedFixture(page);
      await page.getByLabel('Nombre').fill('Guardada');
      await page.waitForFunction(() => localStorage.getItem('varkel.doc')?.includes('Guardada'));
      // The save is written again on leaving the page: its time changes, its model must not.
      const storedModel = () =>
        page.evaluate(() => JSON.parse(localStorage.getItem('varkel.doc') ?? '{}').doc);
      const saved = await storedModel();

      await openFile(page, 'roto.varkel', '{"format": "devav-varkel", "doc": [');
      await waitForToast(page, 'el archivo no es JSON');
      await page.reload();
      await waitForParts(page, 2);
      await expect.poll(() => page.getByLabel('Nombre').inputValue()).toBe('Guardada');
      expect(await storedModel()).toEqual(saved);

      await page.route(/Workspace-[^/]*\.js$/, (route) => route.abort());
      await page.reload();
      await page.getByText('VoduvaRarari se cortó').waitFor();
      await page.unroute(/Workspace-[^/]*\.js$/);
      // Leaving the crash screen by reloading, not by starting again, finds the model as it was.
      await page.reload();
      await waitForParts(page, 2);
      await expect.poll(() => page.getByLabel('Nombre').inputValue()).toBe('Guardada');
      expect(await storedModel()).toEqual(saved);
    } finally {
      await context.close();
    }
  });
});
