// The voids of the selection: what a void cuts, with a tick per part, or the voids cutting a node.
import type { DocumentJson, NodeJson, VoidPairJson } from '../core/types';
import { useTranslate } from '../i18n';
import { useEvaluation, useStores } from '../state/storesContext';
import { nodeName, partOfNode } from './crossings';

export function VoidList({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  const t = useTranslate();
  const stores = useStores();
  const pairs = useEvaluation((s) => s.result?.assembly?.voidPairs);
  if (!pairs) return null;
  const isVoid = node.kind === 'shape' && node.role === 'void';
  const partName = (pair: VoidPairJson) => nodeName(doc, pair.part);
  if (isVoid) {
    const mine = pairs.filter((p) => p.void === node.id);
    // Unticking spares the part: it goes on the void's skip list.
    const toggle = (pair: VoidPairJson, cut: boolean) => {
      const skip = Array.isArray(node.voidSkip) ? (node.voidSkip as string[]) : [];
      const next = cut ? skip.filter((id) => id !== pair.part) : [...skip, pair.part];
      const documents = stores.documentStore.getState();
      if (next.length === 0) documents.apply('updateNode', { id: node.id, unset: ['voidSkip'] });
      else documents.apply('updateNode', { id: node.id, set: { voidSkip: next } });
    };
    return (
      <div className="void-list" data-testid="vacios">
        {mine.length === 0 ? (
          <p className="note">{t('Este vacío no toca ninguna pieza.')}</p>
        ) : (
          <>
            <b>{t('Este vacío recorta:')}</b>
            {mine.map((pair) => (
              <label key={pair.part} className="control-row check-row" data-part={pair.part}>
                <input
                  type="checkbox"
                  checked={pair.active}
                  onChange={(e) => toggle(pair, e.target.checked)}
                />
                {partName(pair)}
              </label>
            ))}
            <p className="note">
              {t('Destildá para que esa pieza quede entera: el vacío la deja pasar.')}
            </p>
          </>
        )}
      </div>
    );
  }
  const cutting = pairs.filter((p) => partOfNode(p.part, node.id));
  if (cutting.length === 0) return null;
  return (
    <div className="void-list" data-testid="vacios">
      <b>{t('Recortada por vacíos:')}</b>
      {cutting.map((pair) => (
        <div key={`${pair.void}>${pair.part}`} className="control-row">
          {`${doc.nodes[pair.void]?.name ?? pair.void} → ${partName(pair)}`}
        </div>
      ))}
    </div>
  );
}
