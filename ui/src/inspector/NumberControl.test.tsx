// @vitest-environment happy-dom
// The numeric control: drafts, commits, clamping, arrows and the history marker.
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { kHistoryFieldAttribute } from '../commands/handlers';
import { NumberControl } from './NumberControl';

afterEach(cleanup);

function Harness(props: { initial: number; step?: number; decimals?: number; sent: number[] }) {
  const [value, setValue] = useState(props.initial);
  return (
    <NumberControl
      label="Alto"
      value={value}
      min={0}
      max={100}
      step={props.step ?? 1}
      decimals={props.decimals}
      onChange={(v) => {
        props.sent.push(v);
        setValue(v);
      }}
    />
  );
}

const field = () => screen.getByRole('textbox', { name: 'Alto' }) as HTMLInputElement;

describe('NumberControl', () => {
  it('commits a typed draft on Enter, reading a comma as a point and clamping', () => {
    const sent: number[] = [];
    render(<Harness initial={20} decimals={1} step={0.5} sent={sent} />);
    expect(field().value).toBe('20.0 mm');
    fireEvent.focus(field());
    expect(field().value).toBe('20.0');
    const cases: [typed: string, expected: number | undefined][] = [
      ['12,5', 12.5],
      ['letras', undefined],
      ['250', 100],
      ['100', undefined],
    ];
    for (const [typed, expected] of cases) {
      sent.length = 0;
      fireEvent.change(field(), { target: { value: typed } });
      fireEvent.keyDown(field(), { key: 'Enter' });
      expect(sent[0]).toBe(expected);
    }
    fireEvent.blur(field());
    expect(field().value).toBe('100.0 mm');
  });

  it('drops the draft on Escape and moves only the draft with the arrows', () => {
    const sent: number[] = [];
    render(<Harness initial={20} sent={sent} />);
    fireEvent.focus(field());
    fireEvent.keyDown(field(), { key: 'ArrowUp', shiftKey: true });
    expect(field().value).toBe('30');
    fireEvent.keyDown(field(), { key: 'ArrowDown' });
    expect(field().value).toBe('29');
    expect(sent).toEqual([]);
    fireEvent.keyDown(field(), { key: 'Escape' });
    expect(field().value).toBe('20');
    fireEvent.keyDown(field(), { key: 'ArrowUp', shiftKey: true });
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(sent).toEqual([30]);
  });

  it('is a history field only while it holds no draft', () => {
    render(<Harness initial={20} sent={[]} />);
    expect(field().hasAttribute(kHistoryFieldAttribute)).toBe(true);
    fireEvent.change(field(), { target: { value: '3' } });
    expect(field().hasAttribute(kHistoryFieldAttribute)).toBe(false);
  });

  it('sends every slider movement and brackets a drag as one gesture', () => {
    const onChange = vi.fn();
    const onGesture = vi.fn();
    render(
      <NumberControl
        label="Alto"
        value={20}
        min={0}
        max={100}
        step={1}
        onChange={onChange}
        onGesture={onGesture}
      />,
    );
    const slider = screen.getByRole('slider', { name: 'Alto' });
    fireEvent.pointerDown(slider);
    fireEvent.change(slider, { target: { value: '25' } });
    fireEvent.change(slider, { target: { value: '30' } });
    fireEvent.pointerUp(slider);
    expect(onChange.mock.calls).toEqual([[25], [30]]);
    expect(onGesture.mock.calls).toEqual([['start'], ['end']]);
  });
});
