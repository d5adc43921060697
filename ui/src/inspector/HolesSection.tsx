// "Perforaciones": the holes placed on the selected node's parts, with their size, kind and centre.
import { useMemo } from 'react';
import type { DocumentJson, JsonObject, NodeJson } from '../core/types';
import { useTranslate } from '../i18n';
import { useEvaluation, useStores } from '../state/storesContext';
import { NumberControl } from './NumberControl';
import { positionLimit } from './numbers';
import { modelExtent } from './placement';

interface Hole extends JsonObject {
  id: string;
  partPath: string;
  at: { x: number; y: number };
  d: number;
  kind?: string;
}

/** The holes whose part belongs to the node or one of its descendants. */
export function holesOfNode(doc: DocumentJson, nodeId: string): Hole[] {
  const holes = (Array.isArray(doc.holes) ? doc.holes : []) as Hole[];
  return holes.filter(
    (h) => typeof h.partPath === 'string' && h.partPath.split('/').slice(0, -1).includes(nodeId),
  );
}

export function HolesSection({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  const t = useTranslate();
  const stores = useStores();
  const parts = useEvaluation((s) => s.result?.assembly?.parts);
  const extent = useMemo(() => (parts ? modelExtent(parts) : 0), [parts]);
  const sizes = useMemo(() => stores.session.query('screwCatalogue', {}), [stores]);
  const holes = holesOfNode(doc, node.id);
  if (holes.length === 0) return null;
  const documents = () => stores.documentStore.getState();
  const update = (hole: Hole, fields: JsonObject) =>
    documents().apply('updateHole', { id: hole.id, fields }, `agujero:${hole.id}`);
  const gesture = (hole: Hole) => (phase: 'start' | 'end') => {
    if (phase === 'start') documents().beginGesture(`agujero:${hole.id}`);
    else documents().endGesture();
  };
  return (
    <section className="inspector-section" data-testid="perforaciones">
      <h3>{t('Perforaciones')}</h3>
      {holes.map((hole, i) => {
        const preset = sizes.some((s) => s.d === hole.d);
        return (
          <div key={hole.id} className="hole-row" data-hole={hole.id}>
            <div className="control-row">
              <b>#{i + 1}</b>
              <button
                type="button"
                onClick={() =>
                  documents().apply('removeHole', { id: hole.id }, `borrar:${hole.id}`)
                }
              >
                {t('borrar')}
              </button>
            </div>
            <label className="control-row" title={t('Diámetro nominal: el que queda en la madera')}>
              <select
                value={String(hole.d)}
                onChange={(e) => update(hole, { d: Number(e.target.value) })}
              >
                {!preset && <option value={String(hole.d)}>{`${hole.d} mm`}</option>}
                {sizes.map((s) => (
                  <option key={s.id} value={String(s.d)}>
                    {`${s.name} · ${s.d}`}
                  </option>
                ))}
              </select>
            </label>
            <label
              className="control-row check-row"
              title={t('Sin esto, no corta: graba la guía por donde después entra la mecha')}
            >
              <input
                type="checkbox"
                checked={hole.kind !== 'mark'}
                onChange={(e) => update(hole, { kind: e.target.checked ? 'cut' : 'mark' })}
              />
              {t('Atraviesa')}
            </label>
            {(['x', 'y'] as const).map((axis) => {
              const limit = positionLimit(hole.at[axis], extent);
              return (
                <NumberControl
                  key={axis}
                  label={`Centro ${axis.toUpperCase()}`}
                  value={hole.at[axis]}
                  min={-limit}
                  max={limit}
                  step={0.5}
                  decimals={1}
                  onChange={(v) => update(hole, { at: { ...hole.at, [axis]: v } })}
                  onGesture={gesture(hole)}
                />
              );
            })}
          </div>
        );
      })}
      <small className="note">
        {t('Diámetro nominal: la compensación del haz la pone el corte.')}
      </small>
    </section>
  );
}
