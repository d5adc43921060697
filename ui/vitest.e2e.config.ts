// End-to-end tests: the built page in Debian's Chromium, served the way the program serves it.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    reporters: ['default', './test/summary-reporter.ts'],
    // One browser at a time: the machine is small and the page compiles the core in each tab.
    maxWorkers: 1,
    fileParallelism: false,
    // Software rendering with ambient occlusion makes every drawn frame slow on a shared machine.
    testTimeout: 120_000,
    hookTimeout: 60_000,
  },
});
