// The form of a generator built from its parameter schema: each shown field writes the whole value
// set through the schema's writer, under the key of that field and node.
import { useMemo } from 'react';
import type { FormValues, ParamSpec, ParamValue } from '../core/queries';
import type { NodeJson } from '../core/types';
import { useTranslate } from '../i18n';
import { useStores } from '../state/storesContext';
import { NumberControl } from './NumberControl';
import { rangeIncluding } from './generators/ranges';
import { decimalsOfStep } from './numbers';

export function isShown(spec: ParamSpec, values: FormValues): boolean {
  return (spec.when ?? []).every((c) => c.values.includes(String(values[c.key])));
}

export function SchemaSection({ node }: { node: NodeJson }) {
  const t = useTranslate();
  const stores = useStores();
  const source = node.source;
  const form = useMemo(() => {
    if (!source) return null;
    try {
      return stores.session.query('form', { source });
    } catch {
      return null;
    }
  }, [source, stores]);
  if (!form || !source) return null;
  const { specs, values } = form;
  const valueOf = (spec: ParamSpec): ParamValue => values[spec.key] ?? spec.initial;
  const write = (key: string, value: ParamValue) => {
    const next = stores.session.query('writeForm', { source, values: { ...values, [key]: value } });
    stores.documentStore
      .getState()
      .apply('updateNode', { id: node.id, set: { source: next } }, `${key}:${node.id}`);
  };
  // Only kinds with a schema get this section; the others have their own panel below.
  return (
    <section className="inspector-section" data-testid="parametros">
      <h3>{node.name}</h3>
      <div className="schema-section" data-testid="schema-section">
        {specs
          .filter((spec) => isShown(spec, values))
          .map((spec) => {
            const id = `par-${spec.key}`;
            if (spec.kind === 'number') {
              const step = spec.step ?? 1;
              const raw = Number(valueOf(spec));
              const value = step >= 1 ? Math.round(raw) : raw;
              const shown = Number.isFinite(value) ? value : Number(spec.initial);
              // A value the program set (a lid fitted to a small box) stays inside the range, so
              // touching the slider never clamps it.
              const range = rangeIncluding(spec.min ?? 0, spec.max ?? 1000, shown);
              return (
                <NumberControl
                  key={spec.key}
                  id={id}
                  label={spec.label}
                  value={shown}
                  min={range.min}
                  max={range.max}
                  step={step}
                  unit={spec.unit ?? 'mm'}
                  decimals={decimalsOfStep(step)}
                  onChange={(v) => write(spec.key, v)}
                  onGesture={(phase) => {
                    const documents = stores.documentStore.getState();
                    if (phase === 'start') documents.beginGesture(`${spec.key}:${node.id}`);
                    else documents.endGesture();
                  }}
                />
              );
            }
            if (spec.kind === 'boolean') {
              return (
                <label key={spec.key} className="control-row check-row">
                  <input
                    id={id}
                    type="checkbox"
                    checked={valueOf(spec) === true}
                    onChange={(e) => write(spec.key, e.target.checked)}
                  />
                  {t(spec.label)}
                </label>
              );
            }
            return (
              <label key={spec.key} className="control-row">
                {t(spec.label)}
                <select
                  id={id}
                  value={String(valueOf(spec))}
                  onChange={(e) => write(spec.key, e.target.value)}
                >
                  {(spec.options ?? []).map((o) => (
                    <option key={o.value} value={o.value}>
                      {t(o.label)}
                    </option>
                  ))}
                </select>
              </label>
            );
          })}
      </div>
    </section>
  );
}
