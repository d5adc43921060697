// "Ajustar a la caja": sizes a T lid or a sliding lid to a box's opening and sets it on the box,
// as one edit made by the core; what was done, or why not, shows under the button.
import { useState } from 'react';
import type { DocumentJson, NodeJson } from '../../core/types';
import { useTranslate } from '../../i18n';
import { useStores } from '../../state/storesContext';
import { Note } from './common';

/** The box nodes of the document, in the order of its node table. */
export function boxNodes(doc: DocumentJson): NodeJson[] {
  return Object.values(doc.nodes).filter((n) => n.kind === 'shape' && n.source?.kind === 'box');
}

export function FitToBox({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  const t = useTranslate();
  const stores = useStores();
  const boxes = boxNodes(doc);
  const [chosen, setChosen] = useState<string | null>(null);
  const [outcome, setOutcome] = useState<{ text: string; error: boolean } | null>(null);
  const box = boxes.find((b) => b.id === chosen) ?? boxes[0];
  if (!box) {
    return <Note testid="ajuste-caja">{t('Agregá una caja para poder ajustarle esta tapa.')}</Note>;
  }
  const fit = () => {
    const reply = stores.documentStore
      .getState()
      .apply('fitLid', { lidId: node.id, boxId: box.id }, null);
    if ('errorClass' in reply) setOutcome({ text: reply.message, error: true });
    else setOutcome({ text: reply.result.message, error: false });
  };
  return (
    <div className="fit-to-box" data-testid="ajuste-caja">
      <label className="control-row">
        {t('Caja')}
        {boxes.length > 1 ? (
          <select value={box.id} onChange={(e) => setChosen(e.target.value)}>
            {boxes.map((b) => (
              <option key={b.id} value={b.id}>
                {b.name}
              </option>
            ))}
          </select>
        ) : (
          <b>{box.name}</b>
        )}
      </label>
      <button type="button" onClick={fit}>
        {t('Ajustar a la caja')}
      </button>
      {outcome && (
        <small className={outcome.error ? 'note error' : 'note'} data-testid="ajuste-nota">
          {outcome.text
            .split(' · ')
            .map((piece) => t(piece))
            .join(' · ')}
        </small>
      )}
    </div>
  );
}
