// Serves the built page and drives it in Chromium: the host's own server when it is built (same
// files, headers and policy as the window), else a preview of ui/dist.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { preview, type PreviewServer } from 'vite';
import { afterAll, beforeAll } from 'vitest';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../..');
const hostExe = process.env.VARKEL_HOST_EXE ?? path.join(repoRoot, 'build/bin/voduvararari');
/** The two-plate model file the CLI's tests also use. */
export const plateFixture = path.join(repoRoot, 'cli/tests/placa.varkel');
export const chromiumPath = process.env.VARKEL_CHROMIUM ?? '/usr/bin/chromium';

export interface Served {
  url: string;
  close: () => Promise<void>;
}

function serveWithHost(): Promise<Served> {
  return new Promise((resolve, reject) => {
    const child: ChildProcess = spawn(hostExe, ['--serve', '0'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    child.stdout!.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      const address = /http:\/\/127\.0\.0\.1:\d+\//.exec(out);
      if (address) {
        resolve({
          url: address[0],
          close: async () => {
            child.kill();
          },
        });
      }
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`el servidor terminó (${code}): ${out}`)));
  });
}

async function serveWithPreview(): Promise<Served> {
  const server: PreviewServer = await preview({
    root: path.resolve(here, '..'),
    preview: { port: 0, host: '127.0.0.1', strictPort: false },
    logLevel: 'silent',
  });
  const address = server.resolvedUrls?.local[0];
  if (!address) throw new Error('la vista previa no dio una dirección');
  return { url: address, close: () => server.close() };
}

export function servePage(): Promise<Served> {
  return existsSync(hostExe) ? serveWithHost() : serveWithPreview();
}

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: chromiumPath,
    args: [
      '--no-sandbox',
      '--disable-background-networking',
      '--disable-dev-shm-usage',
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
    ],
  });
}

/** A tab with its console errors and policy violations collected. */
export interface Tab {
  page: Page;
  context: BrowserContext;
  problems: string[];
}

export interface TabOptions {
  /** Leaves the first-run tour to open as it would for a new user. */
  tour?: boolean;
  viewport?: { width: number; height: number };
}

export async function openTab(
  browser: Browser,
  url: string,
  options: TabOptions = {},
): Promise<Tab> {
  const context = await browser.newContext({
    acceptDownloads: true,
    ...(options.viewport ? { viewport: options.viewport } : {}),
  });
  const page = await context.newPage();
  if (!options.tour) {
    await page.addInitScript(() => localStorage.setItem('varkel.tutorial.visto', '1'));
  }
  // Toasts close after a few seconds; on a busy machine drawing can take longer than that, so
  // every toast text is recorded as it appears and tests look it up afterwards.
  await page.addInitScript(() => {
    const seen: string[] = [];
    (window as unknown as { varkelToasts: string[] }).varkelToasts = seen;
    new MutationObserver(() => {
      for (const element of document.querySelectorAll('.message.toast')) {
        const text = element.textContent ?? '';
        if (text && seen[seen.length - 1] !== text) seen.push(text);
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(`pageerror: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  await page.goto(url);
  return { page, context, problems };
}

/** Waits until a toast containing `text` has been shown since the page loaded. */
export async function waitForToast(page: Page, text: string): Promise<void> {
  await page.waitForFunction(
    (wanted) =>
      (window as unknown as { varkelToasts?: string[] }).varkelToasts?.some((seen) =>
        seen.includes(wanted),
      ) ?? false,
    text,
    { timeout: 30_000 },
  );
}

/** Waits until the 3D view draws `count` parts. */
export async function waitForParts(page: Page, count: number): Promise<void> {
  await page.waitForFunction(
    (n) => document.querySelector('[data-testid=view3d]')?.getAttribute('data-parts') === String(n),
    count,
    { timeout: 30_000 },
  );
}

/** Opens one of the header's menus and picks an entry by its label. */
export async function pickMenu(page: Page, menu: string, entry: string): Promise<void> {
  await page.locator('.menu-button', { hasText: menu }).click();
  await page.getByRole('menuitem', { name: entry }).click();
}

/**
 * Serves the page and opens Chromium before the file's tests, and closes both after them; the
 * fields are set once the tests run.
 */
export function servedBrowser(): { served: Served; browser: Browser } {
  const env = {} as { served: Served; browser: Browser };
  beforeAll(async () => {
    env.served = await servePage();
    env.browser = await launchBrowser();
  });
  afterAll(async () => {
    await env.browser?.close();
    await env.served?.close();
  });
  return env;
}

/** Opens a model file through the page's file input, as the "Abrir" button does. */
export async function openFile(page: Page, name: string, text: string): Promise<void> {
  await page.getByTestId('open-file').setInputFiles({
    name,
    mimeType: 'application/json',
    buffer: Buffer.from(text),
  });
}

/** Opens the two-plate fixture. */
export function openPlateFixture(page: Page): Promise<void> {
  return openFile(page, 'placa.varkel', readFileSync(plateFixture, 'utf8'));
}
