// The material of a shape: the document's, one of its other materials, or a preset.
import { useMemo } from 'react';
import type { DocumentJson, MaterialJson, NodeJson } from '../core/types';
import { useTranslate } from '../i18n';
import { useEvaluation, useStores } from '../state/storesContext';
import { partsOfNode } from './placement';

export function materialChoices(
  doc: DocumentJson,
  presets: readonly MaterialJson[],
): MaterialJson[] {
  const others = Object.values((doc.materials ?? {}) as Record<string, MaterialJson>);
  const seen = new Set<string>();
  return [doc.material, ...others, ...presets].filter((m) => {
    if (!m || seen.has(m.id)) return false;
    seen.add(m.id);
    return true;
  });
}

export function MaterialSection({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  const t = useTranslate();
  const stores = useStores();
  const result = useEvaluation((s) => s.result);
  const presets = useMemo(() => stores.session.query('materialPresets', {}), [stores]);
  const choices = materialChoices(doc, presets);
  const several = (result?.assembly ? partsOfNode(result.assembly.parts, node.id).length : 0) > 1;
  const current = typeof node.materialId === 'string' ? node.materialId : doc.material.id;
  return (
    <section className="inspector-section" data-testid="material">
      <h3>{t('Material')}</h3>
      <label className="control-row">
        {t(several ? 'Todo el componente' : 'Pieza')}
        <select
          value={current}
          onChange={(e) => {
            const chosen = choices.find((m) => m.id === e.target.value);
            if (!chosen) return;
            stores.documentStore
              .getState()
              .apply(
                'setNodeMaterial',
                { id: node.id, material: chosen.id === doc.material.id ? null : chosen },
                `material:${node.id}`,
              );
          }}
        >
          {choices.map((m) => (
            <option key={m.id} value={m.id}>
              {m.id === doc.material.id ? `${t(m.name)} (${t('del proyecto')})` : t(m.name)}
            </option>
          ))}
        </select>
      </label>
      {several && (
        <small className="note">
          {t('Para una pieza sola —la tapa en acrílico—, usá el pincel de «Material y color».')}
        </small>
      )}
    </section>
  );
}
