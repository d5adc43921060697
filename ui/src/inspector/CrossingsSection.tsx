// "Se cruza con": each crossing of the selection with how it is cut.
import { useState } from 'react';
import type { DocumentJson } from '../core/types';
import { useTranslate } from '../i18n';
import { useEvaluation, useStores, useView } from '../state/storesContext';
import {
  answerCrossing,
  choiceOf,
  crossingsOfSelection,
  nodeName,
  refusalOf,
  type CrossingChoice,
} from './crossings';

const kFolded = 12;

export const kChoices: readonly { choice: CrossingChoice; label: string }[] = [
  { choice: 'joint', label: 'Encastre' },
  { choice: 'carve', label: 'Recorte' },
  { choice: 'free', label: 'Sin corte' },
];

export function CrossingsSection({ doc }: { doc: DocumentJson }) {
  const t = useTranslate();
  const stores = useStores();
  const result = useEvaluation((s) => s.result);
  const selection = useView((s) => s.selection);
  const [all, setAll] = useState(false);
  const rows = crossingsOfSelection(result, selection);
  if (rows.length === 0) return null;
  const shown = all ? rows : rows.slice(0, kFolded);
  return (
    <section className="inspector-section" data-testid="cruces">
      <h3>{t('Se cruza con')}</h3>
      {shown.map((row) => (
        <label key={`${row.crossing.a}|${row.crossing.b}`} className="control-row">
          {nodeName(doc, row.other)}
          <select
            value={choiceOf(row.crossing)}
            onChange={(e) => answerCrossing(stores, row, e.target.value as CrossingChoice)}
          >
            {kChoices.map(({ choice, label }) => {
              const refusal = refusalOf(row.crossing, choice);
              return (
                <option
                  key={choice}
                  value={choice}
                  disabled={refusal !== null}
                  title={refusal ? t(refusal) : undefined}
                >
                  {t(label)}
                </option>
              );
            })}
          </select>
        </label>
      ))}
      {rows.length > kFolded && (
        <button type="button" onClick={() => setAll(!all)}>
          {all ? t('ver menos') : t('ver los {n}', { n: rows.length })}
        </button>
      )}
    </section>
  );
}
