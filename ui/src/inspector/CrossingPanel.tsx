// The floating crossing panel over the 3D view: which crossing of the selection is answered, its
// count of fingers or tabs, and whether it is carved or left uncut.
import { useEffect, useMemo, useState } from 'react';
import { useTranslate } from '../i18n';
import { useDocument, useEvaluation, useStores, useView } from '../state/storesContext';
import {
  answerCrossing,
  choiceOf,
  crossingsOfSelection,
  isUncut,
  nodeName,
  refusalOf,
  setCrossingCount,
  type SelectedCrossing,
} from './crossings';

const pairOf = (c: SelectedCrossing) => `${c.crossing.a}|${c.crossing.b}`;

/** The crossing answered first: the first declared one that does not cut, else the first. */
function firstActive(rows: readonly SelectedCrossing[]): string | null {
  const row = rows.find((r) => isUncut(r.crossing)) ?? rows[0];
  return row ? pairOf(row) : null;
}

export function CrossingPanel() {
  const t = useTranslate();
  const stores = useStores();
  const doc = useDocument((s) => s.present);
  const result = useEvaluation((s) => s.result);
  const selection = useView((s) => s.selection);
  const rows = useMemo(() => crossingsOfSelection(result, selection), [result, selection]);
  const signature = rows.map(pairOf).join('\n');
  const [active, setActive] = useState<string | null>(null);
  // A new set of crossings chooses its active one again.
  useEffect(() => setActive(firstActive(rows)), [signature]);
  const row = rows.find((r) => pairOf(r) === active) ?? null;
  const published = row ? `${row.crossing.a}|${row.crossing.b}` : null;
  useEffect(() => {
    const view = stores.viewStore.getState();
    if (!row) {
      view.setActiveJoint(null);
      return;
    }
    view.setActiveJoint({ a: row.crossing.a, b: row.crossing.b });
    return () => stores.viewStore.getState().setActiveJoint(null);
  }, [published]);
  if (rows.length === 0 || !row) return null;

  const mine = doc.nodes[selection[0]!]?.name || 'Placa';
  const names = rows.map((r) => nodeName(doc, r.other));
  const labels = names.map((name, i) => {
    if (names.filter((n) => n === name).length < 2) return name;
    return `${name} ${names.slice(0, i + 1).filter((n) => n === name).length}`;
  });
  const { crossing } = row;
  const counted = crossing.kind === 'finger' || crossing.kind === 'tab';
  const automatic = crossing.kind === 'tab' ? crossing.manualFingers !== true : !crossing.jointId;
  const count = typeof crossing.fingers === 'number' ? crossing.fingers : 1;
  const choice = choiceOf(crossing);
  const setCount = (n: number) => {
    if (Number.isFinite(n)) setCrossingCount(stores, crossing, n);
  };
  return (
    <div className="crossing-panel" data-testid="panel-cruce">
      {rows.length === 1 ? (
        <span className="crossing-title">
          {`${mine} + ${names[0]}`}
          {isUncut(crossing) && t(' · sin cortar')}
        </span>
      ) : (
        <span className="crossing-title">
          {`${mine} +`}
          {rows.map((r, i) => {
            const uncut = isUncut(r.crossing);
            return (
              <button
                key={pairOf(r)}
                type="button"
                className={pairOf(r) === active ? 'active' : undefined}
                aria-pressed={pairOf(r) === active}
                title={
                  uncut
                    ? t('«{n}»: la unión está declarada y hoy no corta', { n: labels[i]! })
                    : t('Contestar por «{n}»', { n: labels[i]! })
                }
                onClick={() => setActive(pairOf(r))}
              >
                {uncut && <span className="marker">●</span>}
                {labels[i]}
              </button>
            );
          })}
        </span>
      )}
      {counted && (
        <span className="crossing-count">
          <button
            type="button"
            className={automatic ? 'active' : undefined}
            aria-pressed={automatic}
            title={t('Volver a calcular los dientes automáticamente')}
            onClick={() => setCrossingCount(stores, crossing, null)}
          >
            {t('Auto')}
          </button>
          <span>{t(crossing.kind === 'tab' ? 'Lengüetas' : 'Dientes')}</span>
          <input
            type="range"
            min={1}
            max={20}
            step={1}
            value={count}
            aria-label={t('Dientes')}
            onChange={(e) => setCount(Number(e.target.value))}
          />
          <input
            type="number"
            min={1}
            max={20}
            step={1}
            style={{ width: 48 }}
            aria-label={t('Cantidad de dientes')}
            value={count}
            onChange={(e) => setCount(Number(e.target.value))}
          />
        </span>
      )}
      {(
        [
          [
            'carve',
            'Recorte',
            'La otra le abre paso: pierde la huella de ésta y ésta queda entera',
          ],
          ['free', 'Sin corte', 'Quedan donde están y no se corta ninguna'],
        ] as const
      ).map(([c, label, tip]) => {
        const refusal = refusalOf(crossing, c);
        return (
          <button
            key={c}
            type="button"
            className={choice === c ? 'active' : undefined}
            aria-pressed={choice === c}
            disabled={refusal !== null}
            title={t(refusal ?? tip)}
            onClick={() => answerCrossing(stores, row, c)}
          >
            {t(label)}
          </button>
        );
      })}
      {/* A declared comb that does not cut is joined anew along the edge the two share. */}
      {crossing.kind === 'finger' && isUncut(crossing) && (
        <button type="button" onClick={() => answerCrossing(stores, row, 'joint')}>
          {t('Encastre')}
        </button>
      )}
    </div>
  );
}
