// The numeric control: a label, a text field holding a draft while edited, and a slider.
import { useState, type KeyboardEvent } from 'react';
import { kHistoryFieldAttribute } from '../commands/handlers';
import { useTranslate } from '../i18n';
import { clamp, readDraft } from './numbers';

export interface NumberControlProps {
  id?: string;
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  /** "mm" unless given; empty for counts. */
  unit?: string;
  decimals?: number;
  tip?: string;
  note?: string;
  disabled?: boolean;
  onChange: (value: number) => void;
  /** A slider drag starts and ends: the edits between them are one undo step. */
  onGesture?: (phase: 'start' | 'end') => void;
}

export function NumberControl(props: NumberControlProps) {
  const t = useTranslate();
  const { id, label, value, min, max, step, unit = 'mm', decimals = 0, onChange } = props;
  const [draft, setDraft] = useState<string | null>(null);
  const [focused, setFocused] = useState(false);
  const bare = value.toFixed(decimals);
  const shown = draft ?? (focused ? bare : unit ? `${bare} ${unit}` : bare);
  const commit = () => {
    if (draft === null) return;
    const read = readDraft(draft);
    setDraft(null);
    if (read === null) return;
    const next = clamp(read, min, max);
    if (next !== value) onChange(next);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      commit();
    } else if (e.key === 'Escape') {
      setDraft(null);
    } else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
      e.preventDefault();
      const base = readDraft(draft ?? bare) ?? value;
      const moved = clamp(base + (e.key === 'ArrowUp' ? 1 : -1) * (e.shiftKey ? 10 : 1), min, max);
      setDraft(String(Number(moved.toFixed(Math.max(decimals, 0)))));
    }
  };
  const history = draft === null ? { [kHistoryFieldAttribute]: '' } : {};
  return (
    <div className="control-row number-control" title={props.tip ? t(props.tip) : undefined}>
      <label htmlFor={id}>{t(label)}</label>
      <input
        id={id}
        type="text"
        inputMode="decimal"
        aria-label={t(label)}
        value={shown}
        disabled={props.disabled}
        {...history}
        onFocus={(e) => {
          setFocused(true);
          const input = e.currentTarget;
          requestAnimationFrame(() => input.select());
        }}
        onBlur={() => {
          commit();
          setFocused(false);
        }}
        onChange={(e) => setDraft(e.target.value)}
        onKeyDown={onKeyDown}
      />
      <input
        type="range"
        aria-label={t(label)}
        min={min}
        max={max}
        step={step}
        value={clamp(value, min, max)}
        disabled={props.disabled}
        onPointerDown={() => props.onGesture?.('start')}
        onPointerUp={() => props.onGesture?.('end')}
        onPointerCancel={() => props.onGesture?.('end')}
        onChange={(e) => {
          const next = Number(e.target.value);
          if (Number.isFinite(next) && next !== value) onChange(next);
        }}
      />
      {props.note && <small className="note">{t(props.note)}</small>}
    </div>
  );
}
