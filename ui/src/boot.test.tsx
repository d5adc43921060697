// @vitest-environment happy-dom
// Mounting: a page without #root stops before drawing anything.
import { act } from '@testing-library/react';
import { expect, it } from 'vitest';
import { mount } from './boot';

it('stops when the root element is missing', () => {
  const page = document.implementation.createHTMLDocument('sin raíz');
  expect(() => mount(page, <p>nada</p>)).toThrow('falta el nodo #root');
  expect(page.body.innerHTML).toBe('');
});

it('draws into #root', () => {
  const page = document.implementation.createHTMLDocument('con raíz');
  page.body.innerHTML = '<div id="root"></div>';
  let root: ReturnType<typeof mount> | undefined;
  act(() => {
    root = mount(page, <p>hola</p>);
  });
  expect(page.getElementById('root')?.textContent).toBe('hola');
  act(() => root?.unmount());
});
