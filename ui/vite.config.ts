// Build and test configuration of the page: React, the core's module from the WebAssembly build.
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

const here = path.dirname(fileURLToPath(import.meta.url));
// The CMake WebAssembly build writes the page module here; VARKEL_CORE_DIR points elsewhere.
const coreDir = path.resolve(here, process.env.VARKEL_CORE_DIR ?? '../build-wasm/bin');

export default defineConfig({
  // Relative URLs: the same files are served from app://main/ and from http://127.0.0.1:port/.
  base: './',
  plugins: [react()],
  resolve: {
    alias: { '@core-build': coreDir },
  },
  // The evaluation worker is a module worker: the core's module is an ES module.
  worker: { format: 'es' },
  server: {
    fs: { allow: [here, coreDir] },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // WebKitGTK and Chromium both know modulepreload; the polyfill would only add bytes.
    modulePreload: { polyfill: false },
    // The core's .wasm is far above this; keep it a file, never a data: URL.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 1500,
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'node',
    reporters: ['default', './test/summary-reporter.ts'],
    // Each file compiles the core once; two workers are what the shared machine can spare.
    maxWorkers: 2,
    pool: 'threads',
  },
});
