// @vitest-environment happy-dom
// The 3D view without WebGL: a message in place of the drawing, never a crash.
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { View3D } from './View3D';
import { plate } from './testParts';

afterEach(cleanup);

it('says the view could not start when the browser gives no WebGL context', () => {
  const warned = vi.spyOn(console, 'warn').mockImplementation(() => {});
  // three.js reports the failed context itself before throwing.
  const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
  const result = {
    assembly: {
      id: 'a',
      label: 'Caja',
      parts: [plate('a')],
      voids: [],
      size: { x: 40, y: 30, z: 3 },
      crossings: [],
    },
    warnings: [],
    jointProblems: [],
    error: null,
  };
  render(<View3D result={result} selected={[]} frameToken={0} onPick={() => {}} />);
  expect(screen.getByTestId('view3d').textContent).toBe('No se pudo iniciar la vista 3D.');
  expect(screen.getByTestId('view3d').querySelector('canvas')).toBeNull();
  expect(warned).toHaveBeenCalledOnce();
  warned.mockRestore();
  logged.mockRestore();
});
