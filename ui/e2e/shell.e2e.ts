// The workspace shell as a new user meets it: the tour, the menus, the three views, preferences
// that survive a reload, select all and delete, exporting from the assembly, rebinding a key,
// fusing two plates, narrow windows, and screenshots of the 3D view with shadows, exploded and laid flat.
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import {
  openFile,
  openPlateFixture,
  openTab,
  pickMenu,
  repoRoot,
  servedBrowser,
  waitForParts,
  waitForToast,
} from './harness';
import { boxModel, flatAt, modelFile, rectPoints } from './models';

const shots = path.join(repoRoot, 'ui/e2e/screenshots');

const menuButton = (page: Page, label: string) => page.locator('.menu-button', { hasText: label });
const toolButton = (page: Page, label: string) =>
  page.locator('.toolbar button', { hasText: new RegExp(`^${label}$`) });

const env = servedBrowser();

beforeAll(() => {
  mkdirSync(shots, { recursive: true });
});

describe('the workspace shell', () => {
  it('shows the tour on first start and never again once skipped', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url, { tour: true });
    try {
      const tour = page.getByTestId('tour');
      await tour.getByText('Paso 1 de 7').waitFor();
      await tour.getByText('Abrí Componentes').waitFor();
      await tour.getByRole('button', { name: 'Saltar tutorial' }).click();
      await expect.poll(() => tour.count()).toBe(0);
      await page.reload();
      await menuButton(page, 'Archivo').waitFor();
      await waitForParts(page, 0);
      expect(await page.getByTestId('tour').count()).toBe(0);
      // Ayuda opens it again, on the assembly view.
      await page.getByRole('button', { name: 'Ayuda' }).click();
      await page.getByTestId('tour').getByText('Paso 1 de 7').waitFor();
      await page.keyboard.press('Escape');
      await expect.poll(() => page.getByTestId('tour').count()).toBe(0);
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('opens every menu, runs its entries or says why not, and switches the three views', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openPlateFixture(page);
      await waitForParts(page, 2);
      const expected: Record<string, string[]> = {
        Archivo: [
          'Nuevo',
          'Abrir…',
          'Guardar',
          'Guardar como…',
          'Descargar .varkel',
          'Importar SVG/DXF…',
        ],
        Editar: ['Deshacer', 'Rehacer', 'Apoyar', 'Cruzar', 'Emparejar puntos', 'Comandos…'],
        Ver: [
          'Encuadrar',
          'Montaje',
          'Aislar',
          'Ocultar',
          'Mostrar todo',
          'Ver a través',
          'Despliegue',
          'Acostar en la plancha',
          'Ocultar propiedades',
          'Ocultar biblioteca',
        ],
        Preferencias: ['Tema oscuro', 'Modo avanzado', 'English'],
        Exportar: ['Plancha SVG', 'Plancha DXF', 'Informe PDF', 'Imagen PNG (vista 3D)'],
        Soporte: [
          'Manual de usuario',
          'Acerca de VoduvaRarari',
          'Soporte VoduvaRarari',
          'Buscar actualizaciones',
          'Sitio web',
        ],
      };
      for (const [menu, labels] of Object.entries(expected)) {
        await menuButton(page, menu).click();
        const items = page.locator('.menu-list [role=menuitem] .menu-label');
        expect(await items.allTextContents()).toEqual(labels);
        await page.keyboard.press('Escape');
        await expect.poll(() => page.locator('.menu-list').count()).toBe(0);
      }
      // Tools that are not in this build say so instead of doing nothing.
      await menuButton(page, 'Archivo').click();
      const importar = page.getByRole('menuitem', { name: 'Importar SVG/DXF…' });
      expect(await importar.isDisabled()).toBe(true);
      expect(await importar.getAttribute('title')).toBe('Todavía no está disponible.');
      expect(await page.getByRole('menuitem', { name: 'Nuevo' }).getAttribute('title')).toBe(
        'Empieza un modelo en blanco.',
      );
      // A press outside closes the list.
      await page.locator('.brand').click();
      await expect.poll(() => page.locator('.menu-list').count()).toBe(0);

      await pickMenu(page, 'Editar', 'Comandos…');
      await page.getByRole('dialog', { name: 'Comandos y atajos' }).waitFor();
      await page.keyboard.press('Escape');
      await pickMenu(page, 'Soporte', 'Acerca de VoduvaRarari');
      await page.getByText('Novedades de esta versión').waitFor();
      await page.getByRole('button', { name: 'Cerrar' }).click();

      await pickMenu(page, 'Ver', 'Ocultar propiedades');
      await expect.poll(() => page.getByTestId('left-column').isHidden()).toBe(true);
      await pickMenu(page, 'Ver', 'Mostrar propiedades');
      await expect.poll(() => page.getByTestId('left-column').isVisible()).toBe(true);

      await page.getByRole('button', { name: /^Boceto/ }).click();
      await page.getByText('No hay ningún boceto seleccionado.').waitFor();
      // The sketch takes the whole width, and leaving it gives the columns back.
      await expect.poll(() => page.getByTestId('right-column').isHidden()).toBe(true);
      await page.getByRole('button', { name: /^Despiece/ }).click();
      await expect.poll(() => page.getByTestId('sheet-count').textContent()).toBe('Planchas 1');
      await expect.poll(() => page.getByTestId('right-column').isVisible()).toBe(true);
      await page.getByRole('button', { name: /^Ensamble/ }).click();
      await expect.poll(() => page.getByTestId('view3d').isVisible()).toBe(true);
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('keeps advanced mode and the dark theme across a reload', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await menuButton(page, 'Archivo').waitFor();
      const root = page.locator('html');
      expect(await root.getAttribute('class')).toContain('ui-basica');
      expect(await page.getByRole('slider', { name: 'Despliegue' }).isVisible()).toBe(false);
      await pickMenu(page, 'Preferencias', 'Modo avanzado');
      await pickMenu(page, 'Preferencias', 'Tema oscuro');
      await page.reload();
      await menuButton(page, 'Archivo').waitFor();
      expect(await root.getAttribute('class')).toContain('ui-avanzada');
      expect(await root.getAttribute('data-theme')).toBe('dark');
      expect(await page.getByRole('slider', { name: 'Despliegue' }).isVisible()).toBe(true);
      await menuButton(page, 'Preferencias').click();
      await page.getByRole('menuitem', { name: 'Tema claro' }).waitFor();
      await page.getByRole('menuitem', { name: 'Modo básico' }).waitFor();
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('fuses two plates side by side in advanced mode, and Ctrl+Z parts them again', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      const plate = (id: string, x: number) => ({
        id,
        name: `Placa ${id}`,
        placement: flatAt(x),
        source: { kind: 'polygon', outer: rectPoints(120, 80), holes: [] },
      });
      const file = modelFile({
        id: 'fundir',
        name: 'Fundir',
        shapes: [plate('a', 0), plate('b', 120)],
      });
      await openFile(page, 'fundir.varkel', file);
      await waitForParts(page, 2);
      const fuse = toolButton(page, 'Fusionar');
      expect(await fuse.isVisible()).toBe(false);
      await pickMenu(page, 'Preferencias', 'Modo avanzado');
      expect(await fuse.isDisabled()).toBe(true);
      await page.getByTestId('view3d').click({ position: { x: 5, y: 5 } });
      await page.keyboard.press('Control+a');
      await fuse.click();
      await waitForToast(page, 'Fusionadas en una sola pieza · Ctrl+Z lo deshace');
      await waitForParts(page, 1);
      await page.keyboard.press('Control+z');
      await waitForParts(page, 2);
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('selects all, deletes, undoes, and exports from the assembly by going to the layout', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openPlateFixture(page);
      await waitForParts(page, 2);
      await page.getByTestId('view3d').click({ position: { x: 5, y: 5 } });
      await page.keyboard.press('Control+a');
      await page.keyboard.press('Delete');
      await waitForToast(page, 'borradas 2 piezas');
      await waitForParts(page, 0);
      await page.keyboard.press('Control+z');
      await waitForParts(page, 2);

      await pickMenu(page, 'Exportar', 'Plancha SVG');
      await waitForToast(page, 'Todavía no bajé nada: revisá la plancha y exportá desde acá.');
      expect(
        await page.getByRole('button', { name: /^Despiece/ }).getAttribute('aria-pressed'),
      ).toBe('true');
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('asks before Abrir replaces the model', async () => {
    const { page, context } = await openTab(env.browser, env.served.url);
    try {
      await openPlateFixture(page);
      await waitForParts(page, 2);
      const asked: string[] = [];
      page.once('dialog', (dialog) => {
        asked.push(dialog.message());
        void dialog.dismiss();
      });
      const chooser = page.waitForEvent('filechooser', { timeout: 1500 }).catch(() => null);
      await pickMenu(page, 'Archivo', 'Abrir…');
      expect(await chooser).toBe(null);
      expect(asked).toEqual([
        'Empezar un modelo nuevo. Lo que hay ahora se pierde si no lo guardaste.',
      ]);
    } finally {
      await context.close();
    }
  });

  it('rebinds Mover, keeps it after a reload, and refuses a key that is taken', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openPlateFixture(page);
      await waitForParts(page, 2);
      await pickMenu(page, 'Editar', 'Comandos…');
      const dialog = page.getByRole('dialog', { name: 'Comandos y atajos' });
      const mover = dialog.locator('tr[data-command=mover]');
      await mover.getByRole('button', { name: 'Modificar' }).click();
      await mover.getByText('Apretá la combinación que querés. Escape cancela.').waitFor();
      await page.keyboard.press('Control+m');
      await mover.getByText('Guardá para dejarla puesta.').waitFor();
      await mover.getByRole('button', { name: 'Guardar' }).click();
      expect(await mover.locator('.keys').textContent()).toBe('Ctrl+M');

      const girar = dialog.locator('tr[data-command=girar]');
      for (const [key, text] of [
        ['Control+z', 'Esa tecla ya es de «Deshacer». Elegí otra, o cancelá.'],
        ['e', 'Esa tecla ya es de «Encuadrar». Elegí otra, o cancelá.'],
      ] as const) {
        await girar.getByRole('button', { name: 'Modificar' }).click();
        await page.keyboard.press(key);
        await girar.getByText(text).waitFor();
        expect(await girar.getByRole('button', { name: 'Guardar' }).isDisabled()).toBe(true);
        await page.keyboard.press('Escape');
      }
      // Escape ended the capture without closing the dialog; the next one closes it.
      await dialog.waitFor();
      await page.keyboard.press('Escape');
      await expect.poll(() => dialog.count()).toBe(0);

      const moverButton = toolButton(page, 'Mover');
      const pressed = () => moverButton.getAttribute('aria-pressed');
      await page.keyboard.press('m');
      expect(await pressed()).toBe('false');
      await page.keyboard.press('Control+m');
      await expect.poll(pressed).toBe('true');
      expect(await moverButton.getAttribute('title')).toBe('Mover — de a 1 mm · Ctrl+M');

      await page.reload();
      await waitForParts(page, 2);
      await page.keyboard.press('Control+m');
      await expect.poll(() => toolButton(page, 'Mover').getAttribute('aria-pressed')).toBe('true');
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('hides the right column at 1000 px even while the menu offers to hide it', async () => {
    const { page, context } = await openTab(env.browser, env.served.url, {
      viewport: { width: 1000, height: 800 },
    });
    try {
      await menuButton(page, 'Archivo').waitFor();
      await expect.poll(() => page.getByTestId('right-column').isHidden()).toBe(true);
      expect(await page.getByTestId('left-column').isVisible()).toBe(true);
      await menuButton(page, 'Ver').click();
      await page.getByRole('menuitem', { name: 'Ocultar biblioteca' }).waitFor();
    } finally {
      await context.close();
    }
  });

  it('turns the view by dragging the cube and looks straight at a clicked face', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      // A painted material: face A blue, face B orange, edges dark grey.
      const doc = JSON.parse(boxModel());
      const model = doc.doc;
      model.material.finish = {
        faceA: { kind: 'painted', color: '#2563eb' },
        faceB: { kind: 'coated', color: '#f97316' },
        edgeColor: '#1f2937',
      };
      await openFile(page, 'caja.varkel', JSON.stringify(doc));
      await waitForParts(page, 6);
      const view = page.getByTestId('view3d');
      const front = page.locator('.view-cube-face', { hasText: 'FRENTE' });
      const before = await front.evaluate((e) => (e as HTMLElement).style.transform);
      const box = (await page.locator('.view-cube').boundingBox())!;
      const x = box.x + box.width / 2;
      const y = box.y + box.height / 2;
      await page.mouse.move(x, y);
      await page.mouse.down();
      for (let i = 1; i <= 6; i++) await page.mouse.move(x + 10 * i, y);
      // A last step this small stops the turn at once instead of letting it glide.
      await page.mouse.move(x + 60.3, y);
      await page.mouse.up();
      await page.waitForTimeout(300);
      expect(await front.evaluate((e) => (e as HTMLElement).style.transform)).not.toBe(before);
      expect(await view.getAttribute('data-projection')).toBe('perspectiva');
      await view.screenshot({ path: path.join(shots, 'cubo-girado.png') });

      await front.click();
      // Software drawing makes the 520 ms turn take a few seconds here.
      await expect
        .poll(() => view.getAttribute('data-projection'), { timeout: 15_000 })
        .toBe('ortografica');
      await page.waitForTimeout(300);
      await view.screenshot({ path: path.join(shots, 'cubo-frente.png') });
      // The ISO button goes back to the perspective camera.
      await page.getByRole('button', { name: 'ISO' }).click();
      // Software drawing makes the 520 ms turn take a few seconds here.
      await expect
        .poll(() => view.getAttribute('data-projection'), { timeout: 15_000 })
        .toBe('perspectiva');
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('draws a flex box and a living hinge bent, and an open sketch as a guide (screenshot)', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      const file = modelFile({
        id: 'flexible',
        name: 'Flexible',
        shapes: [
          {
            id: 'f',
            name: 'Caja flexible',
            placement: flatAt(),
            source: {
              kind: 'flex-box',
              params: { width: 180, depth: 110, height: 70, radius: 25 },
            },
          },
          {
            id: 'h',
            name: 'Bisagra',
            placement: flatAt(260, 0),
            source: {
              kind: 'flex',
              params: { surface: { kind: 'cylinder', radius: 30, angle: 3.14 }, width: 60 },
            },
          },
          {
            id: 'g',
            name: 'Guía',
            placement: flatAt(0, 90),
            source: {
              kind: 'sketch',
              sketch: {
                nodes: [
                  { at: { x: 0, y: 0 }, kind: 'corner' },
                  { at: { x: 180, y: 0 }, kind: 'corner' },
                  { at: { x: 180, y: 110 }, kind: 'corner' },
                ],
                closed: false,
              },
            },
          },
        ],
      });
      await openFile(page, 'flexible.varkel', file);
      await waitForParts(page, 4);
      await page.waitForTimeout(500);
      await page.getByTestId('view3d').screenshot({ path: path.join(shots, 'caja-flexible.png') });
      // Laid on the sheet the wall unrolls into its flat blank.
      await pickMenu(page, 'Ver', 'Acostar en la plancha');
      await page.waitForTimeout(1500);
      await pickMenu(page, 'Ver', 'Encuadrar');
      await page.waitForTimeout(800);
      await page
        .getByTestId('view3d')
        .screenshot({ path: path.join(shots, 'caja-flexible-plana.png') });
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('draws the box with shadows, exploded and laid flat (screenshots)', async () => {
    const { page, context, problems } = await openTab(env.browser, env.served.url);
    try {
      await openFile(page, 'caja.varkel', boxModel());
      await waitForParts(page, 6);
      const view = page.getByTestId('view3d');
      await page.getByRole('button', { name: /Iluminación y sombras/ }).click();
      await page.getByLabel('Activar sombras').check();
      await page.waitForTimeout(800);
      await view.screenshot({ path: path.join(shots, 'ensamble-sombras.png') });
      // The PNG export renders the view again and saves it under the model's name.
      const download = page.waitForEvent('download');
      await pickMenu(page, 'Exportar', 'Imagen PNG (vista 3D)');
      const png = await download;
      expect(png.suggestedFilename()).toBe('caja-nandu-3d.png');
      expect(
        readFileSync(await png.path())
          .subarray(1, 4)
          .toString(),
      ).toBe('PNG');

      // Everything selected, with its measures.
      await view.click({ position: { x: 5, y: 5 } });
      await page.keyboard.press('Control+a');
      await page.getByRole('button', { name: 'Medidas' }).click();
      await page.waitForTimeout(800);
      await view.screenshot({ path: path.join(shots, 'medidas.png') });
      await page.getByRole('button', { name: 'Medidas' }).click();
      await view.click({ position: { x: 5, y: 5 } });

      await pickMenu(page, 'Ver', 'Despliegue');
      await page.waitForTimeout(800);
      await view.screenshot({ path: path.join(shots, 'despliegue.png') });
      await pickMenu(page, 'Ver', 'Juntar el despliegue');

      await pickMenu(page, 'Ver', 'Acostar en la plancha');
      await page.waitForTimeout(1500);
      await pickMenu(page, 'Ver', 'Encuadrar');
      await page.waitForTimeout(800);
      await view.screenshot({ path: path.join(shots, 'plancha.png') });
      await menuButton(page, 'Ver').click();
      await page.getByRole('menuitem', { name: 'Levantar de la plancha' }).waitFor();
      await page.keyboard.press('Escape');
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  }, 240_000);
});
