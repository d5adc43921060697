// @vitest-environment happy-dom
// The header's status chips: the warnings list and the delayed "Calculando…".
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Calculating, kCalculatingDelayMs } from './Calculating';
import { WarningsChip, warningEntries } from './WarningsChip';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('warnings chip', () => {
  it('is absent without entries and reads singular or plural', () => {
    const { container, rerender } = render(<WarningsChip entries={[]} />);
    expect(container.innerHTML).toBe('');
    rerender(<WarningsChip entries={warningEntries([], ['revisá la tapa'])} />);
    expect(screen.getByRole('button').textContent).toBe('1 Aviso');
    expect(screen.getByRole('button').className).toContain('attention');
  });

  it('lists joint problems first as grave, and closes on Escape or a press outside', () => {
    render(<WarningsChip entries={warningEntries(['unión rota'], ['pieza fina', 'otra'])} />);
    const chip = screen.getByRole('button');
    expect(chip.textContent).toBe('3 Avisos');
    expect(chip.className).toContain('alarm');
    expect(chip.title).toBe('unión rota');
    fireEvent.click(chip);
    const items = screen.getAllByRole('listitem');
    expect(items.map((li) => [li.className, li.textContent])).toEqual([
      ['error', 'unión unión rota'],
      ['check', 'revisá pieza fina'],
      ['check', 'revisá otra'],
    ]);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('list')).toBeNull();
    fireEvent.click(chip);
    fireEvent.pointerDown(items[0]!.ownerDocument.body);
    expect(screen.queryByRole('list')).toBeNull();
  });
});

describe('calculating indicator', () => {
  it('shows only after the background work has run without a break', () => {
    vi.useFakeTimers();
    const { rerender } = render(<Calculating running />);
    act(() => vi.advanceTimersByTime(kCalculatingDelayMs - 10));
    rerender(<Calculating running={false} />);
    rerender(<Calculating running />);
    act(() => vi.advanceTimersByTime(kCalculatingDelayMs - 10));
    expect(screen.queryByText('Calculando…')).toBeNull();
    act(() => vi.advanceTimersByTime(20));
    expect(screen.getByText('Calculando…')).toBeTruthy();
    rerender(<Calculating running={false} />);
    expect(screen.queryByText('Calculando…')).toBeNull();
  });
});
