// The corner block of plates and sketches: a bevel or rounding of every corner, and one size per
// corner where wanted, with the limits the core finds for each corner.
import { useMemo, useState } from 'react';
import type { JsonObject, NodeJson } from '../../core/types';
import { useTranslate } from '../../i18n';
import { useStores } from '../../state/storesContext';
import { NumberControl } from '../NumberControl';
import {
  clearException,
  cornerNote,
  exceptionAt,
  kindOf,
  readCorner,
  setException,
  setGeneral,
  type CornerKind,
  type CornerRecord,
} from './corners';

const kMaxListed = 24;

export function CornerBlock({ node, source }: { node: NodeJson; source: JsonObject }) {
  const t = useTranslate();
  const stores = useStores();
  const [open, setOpen] = useState(false);
  const corner = readCorner(source.corner);
  const kind = kindOf(corner);
  const size = corner?.size ?? 0;
  const hasExceptions = (corner?.except?.length ?? 0) > 0;
  const info = useMemo(() => {
    try {
      return stores.session.query('cornerInfo', { source });
    } catch {
      return null;
    }
  }, [source, stores]);
  const key = `esq:${node.id}`;
  const write = (next: CornerRecord | null) => {
    const set: JsonObject = { ...source };
    if (next) set.corner = next;
    else delete set.corner;
    stores.documentStore.getState().apply('updateNode', { id: node.id, set: { source: set } }, key);
  };
  const gesture = (phase: 'start' | 'end') => {
    const documents = stores.documentStore.getState();
    if (phase === 'start') documents.beginGesture(key);
    else documents.endGesture();
  };
  const listed = (info?.corners ?? [])
    .filter((c) => kind === 'fillet' || c.convex)
    .slice(0, kMaxListed);
  const note = size > 0 && info ? cornerNote(kind, info.sharp, info.convex) : null;
  return (
    <div className="corner-block" data-testid="esquinas">
      <label className="control-row">
        {t('Esquinas')}
        <select
          value={kind}
          onChange={(e) => write(setGeneral(corner, e.target.value as CornerKind, size))}
        >
          <option value="chamfer">{t('Bisel')}</option>
          <option value="fillet">{t('Redondeo')}</option>
        </select>
      </label>
      <NumberControl
        id={`esq-${node.id}`}
        label={kind === 'chamfer' ? 'Avance' : 'Radio'}
        value={size}
        min={0}
        max={30}
        step={0.5}
        decimals={1}
        onChange={(v) => write(setGeneral(corner, kind, v))}
        onGesture={gesture}
      />
      {(size > 0 || hasExceptions) && (
        <div className="control-row button-row">
          <span>{t('Una por una')}</span>
          <button type="button" aria-expanded={open} onClick={() => setOpen(!open)}>
            {open ? t('ocultar') : t('{n} esquinas', { n: listed.length })}
          </button>
        </div>
      )}
      {open && (size > 0 || hasExceptions) && (
        <ol className="corner-list">
          {listed.map((c, i) => {
            const limit = kind === 'chamfer' ? c.bevel : c.radius;
            const own = exceptionAt(corner, c.at);
            return (
              <li key={c.index} className="control-row" data-corner={i + 1}>
                <b>{String(i + 1).padStart(2, '0')}</b>
                <span>≤ {limit.toFixed(1)}</span>
                <CornerField
                  label={`${t('Esquina')} ${String(i + 1).padStart(2, '0')}`}
                  value={own?.size ?? size}
                  max={Math.max(0.5, limit)}
                  onChange={(v) => write(setException(corner, c.at, v))}
                />
                <button
                  type="button"
                  title={t('Volver a la medida general')}
                  disabled={!own}
                  onClick={() => write(clearException(corner, c.at))}
                >
                  ×
                </button>
              </li>
            );
          })}
        </ol>
      )}
      {note && (
        <p className="note" data-testid="esquinas-nota">
          {note.bold !== undefined && <b>{note.bold}</b>}{' '}
          {note.pieces
            .map((p) => (typeof p === 'number' ? String(p) : t(p)))
            .join(' ')
            .replace(' :', ':')}
        </p>
      )}
    </div>
  );
}

function CornerField(props: {
  label: string;
  value: number;
  max: number;
  onChange: (v: number) => void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const commit = () => {
    if (draft === null) return;
    const read = Number(draft.trim().replace(',', '.'));
    setDraft(null);
    if (draft.trim() === '' || !Number.isFinite(read)) return;
    const next = Math.min(props.max, Math.max(0, read));
    if (next !== props.value) props.onChange(next);
  };
  return (
    <input
      type="text"
      inputMode="decimal"
      aria-label={props.label}
      style={{ width: 56 }}
      value={draft ?? props.value.toFixed(1)}
      onChange={(e) => setDraft(e.target.value)}
      onBlur={commit}
      onKeyDown={(e) => {
        if (e.key === 'Enter') commit();
        else if (e.key === 'Escape') setDraft(null);
      }}
    />
  );
}
