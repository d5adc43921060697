// The floating pattern panels over the 3D view: "Matriz" for a row of copies and "Módulo en
// trazo" for modules along a drawn path, shown while such a pattern is the one selected node.
import { useState, type KeyboardEvent } from 'react';
import type { DocumentJson, NodeJson } from '../../core/types';
import { useTranslate } from '../../i18n';
import { useDocument, useStores, useView } from '../../state/storesContext';
import { NumberControl } from '../NumberControl';
import { ModuleRows } from './ModuleRows';
import { clamp, readDraft } from '../numbers';
import { applyParams, gestureOf, useExtentIn, usePatternReadout } from './patternEdits';
import {
  flipSense,
  kAxes,
  patternParams,
  rowLines,
  rowOf,
  setDirection,
  setReach,
  straighten,
  switchMoveTo,
  type PatternParams,
} from './patternLogic';
import './patterns.css';

export function FloatingPatternPanels() {
  const doc = useDocument((s) => s.present);
  const selection = useView((s) => s.selection);
  const node = selection.length === 1 ? doc.nodes[selection[0]!] : undefined;
  const p = patternParams(node);
  if (!node || !p) return null;
  if (p.mode === 'trazo') return <TracePanel key={node.id} doc={doc} node={node} p={p} />;
  if (p.mode === 'linear' && !p.moduleArc) {
    return <ArrayPanel key={node.id} doc={doc} node={node} p={p} />;
  }
  return null;
}

interface Props {
  doc: DocumentJson;
  node: NodeJson;
  p: PatternParams;
}

/** A bare number field: commits on Enter or leaving, clamped; Escape drops the draft. */
function Field(props: {
  label: string;
  value: number;
  min: number;
  max: number;
  decimals?: number;
  width?: number;
  onChange: (v: number) => void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const shown = draft ?? props.value.toFixed(props.decimals ?? 0);
  const commit = () => {
    if (draft === null) return;
    const read = readDraft(draft);
    setDraft(null);
    if (read === null) return;
    const next = clamp(read, props.min, props.max);
    if (next !== props.value) props.onChange(next);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') commit();
    else if (e.key === 'Escape') setDraft(null);
  };
  return (
    <input
      type="text"
      inputMode="decimal"
      aria-label={props.label}
      style={{ width: props.width ?? 56 }}
      value={shown}
      onChange={(e) => setDraft(e.target.value)}
      onBlur={commit}
      onKeyDown={onKeyDown}
    />
  );
}

function ArrayPanel({ doc, node, p }: Props) {
  const t = useTranslate();
  const stores = useStores();
  const row = rowOf(p);
  const extent = useExtentIn(doc, p.of, node.id);
  const original = doc.nodes[p.of]?.name ?? '';
  const set = (patch: Partial<PatternParams>, key?: string) =>
    applyParams(stores, node, patch, key ? `${key}:${node.id}` : undefined);
  const setCount = (n: number) => set({ count: clamp(Math.round(n), 1, 200) }, 'pc');
  return (
    <div className="pattern-float" data-testid="panel-matriz">
      <div className="pattern-float-title">
        <b>{t('Matriz')}</b> {t('de «{n}»', { n: original })}
      </div>
      {!row.straight ? (
        <>
          <p className="note">{t('Esta fila va en diagonal.')}</p>
          <button type="button" onClick={() => set(straighten(p))}>
            {t('Enderezar sobre {e}', { e: row.axis.toUpperCase() })}
          </button>
        </>
      ) : (
        <>
          <div className="control-row">
            <span>{t('Número')}</span>
            <button
              type="button"
              aria-label={t('Una menos')}
              title={t('Una menos')}
              disabled={row.count <= 1}
              onClick={() => setCount(row.count - 1)}
            >
              −
            </button>
            <Field label={t('Número')} value={row.count} min={1} max={200} onChange={setCount} />
            <button
              type="button"
              aria-label={t('Una más')}
              title={t('Una más')}
              disabled={row.count >= 200}
              onClick={() => setCount(row.count + 1)}
            >
              +
            </button>
          </div>
          <div className="control-row">
            <span>{t('Dirección')}</span>
            {kAxes.map((a) => (
              <button
                key={a}
                type="button"
                className={row.axis === a ? 'active' : undefined}
                aria-pressed={row.axis === a}
                onClick={() => set(setDirection(p, a))}
              >
                {a.toUpperCase()}
              </button>
            ))}
            <button type="button" title={t('Cambiar el sentido')} onClick={() => set(flipSense(p))}>
              {row.sign < 0 ? '−' : '+'}
            </button>
          </div>
          <div className="control-row">
            <span>{t('Mover a')}</span>
            {(
              [
                ['second', 'Segundo'],
                ['last', 'Último'],
              ] as const
            ).map(([to, label]) => (
              <button
                key={to}
                type="button"
                className={row.toLast === (to === 'last') ? 'active' : undefined}
                aria-pressed={row.toLast === (to === 'last')}
                onClick={() => {
                  if (row.toLast !== (to === 'last')) set(switchMoveTo(p, to));
                }}
              >
                {t(label)}
              </button>
            ))}
          </div>
          <div className="control-row">
            <span>{t(row.toLast ? 'Hasta la última' : 'Hasta la segunda')}</span>
            <Field
              label={t(row.toLast ? 'Hasta la última' : 'Hasta la segunda')}
              value={row.reach}
              min={0}
              max={Number.MAX_SAFE_INTEGER}
              onChange={(v) => set(setReach(p, v), 'pdist')}
            />
            <span>mm</span>
            <input
              type="range"
              aria-label={t(row.toLast ? 'Hasta la última' : 'Hasta la segunda')}
              min={0}
              max={row.toLast ? 2000 : 600}
              step={1}
              value={row.reach}
              onPointerDown={() => gestureOf(stores, `pdist:${node.id}`)('start')}
              onPointerUp={() => gestureOf(stores, `pdist:${node.id}`)('end')}
              onChange={(e) => set(setReach(p, Number(e.target.value)), 'pdist')}
            />
          </div>
          {rowLines(row, extent ? extent[row.axis] : null).map((line) => (
            <p key={line.text} className="note" data-testid="matriz-linea">
              {t(line.text, line.values)}
            </p>
          ))}
        </>
      )}
    </div>
  );
}

function TracePanel({ doc, node, p }: Props) {
  const t = useTranslate();
  const stores = useStores();
  const readout = usePatternReadout(doc, node.id);
  const trace = p.moduleTrace;
  const guide = trace ? (doc.nodes[trace.guide]?.name ?? '') : '';
  const set = (patch: Partial<PatternParams>, key: string) =>
    applyParams(stores, node, patch, `${key}:${node.id}`);
  return (
    <div className="pattern-float" data-testid="panel-trazo">
      <div className="pattern-float-title">
        <b>{guide}</b>
      </div>
      <ModuleRows doc={doc} node={node} p={p} countLabel="Cantidad" max={600} widthStep={0.5} />
      {trace && (
        <div className="control-row">
          <span>{t('Dar vuelta')}</span>
          <button
            type="button"
            className={trace.flipHeight ? 'active' : undefined}
            aria-pressed={trace.flipHeight === true}
            title={t('La altura crece hacia el otro lado del boceto')}
            onClick={() =>
              set({ moduleTrace: { ...trace, flipHeight: !trace.flipHeight } }, 'trace-flip-h')
            }
          >
            {t('Altura')}
          </button>
          <button
            type="button"
            className={trace.flipOut ? 'active' : undefined}
            aria-pressed={trace.flipOut === true}
            title={t('La cara exterior mira hacia el otro lado del trazo')}
            onClick={() =>
              set({ moduleTrace: { ...trace, flipOut: !trace.flipOut } }, 'trace-flip-o')
            }
          >
            {t('Cara')}
          </button>
        </div>
      )}
      {readout && (
        <p className="note" data-testid="trazo-estado">
          {readout.guideGone
            ? t('El trazo guía ya no está.')
            : readout.placed < readout.requested
              ? t('No entran {n} módulos: caben {m}.', {
                  n: readout.requested,
                  m: readout.placed,
                })
              : [
                  t('{h} mm entre módulo y módulo', { h: readout.gap.toFixed(2) }),
                  readout.overlaps
                    ? t('Se pisan en las curvas: hacen falta {g} mm', {
                        g: readout.minGap.toFixed(2),
                      })
                    : null,
                ]
                  .filter(Boolean)
                  .join(' · ')}
        </p>
      )}
    </div>
  );
}
