// "Módulo en arco" and "Módulo en trazo" in the assembly toolbar: an arc module of the selected
// node at once, or a path module of it over one of the curves the core offers as paths.
import { useMemo, useState } from 'react';
import { useTranslate } from '../../i18n';
import { useDocument, useStores, useView } from '../../state/storesContext';

export function ModuleButtons() {
  const t = useTranslate();
  const stores = useStores();
  const doc = useDocument((s) => s.present);
  const selected = useView((s) => s.selected);
  const [choosing, setChoosing] = useState(false);
  const module = selected && selected !== doc.rootId && doc.nodes[selected] ? selected : null;
  const candidates = useMemo(() => {
    if (!choosing || !module) return [];
    try {
      return stores.session.query('pathCandidates', { excludeId: module });
    } catch {
      return [];
    }
  }, [choosing, module, doc, stores]);
  const view = () => stores.viewStore.getState();
  const done = (outcome: { message: string } | { result?: { id: string } | null }) => {
    if ('message' in outcome) {
      view().setAviso(outcome.message);
      return;
    }
    if (outcome.result) view().select(outcome.result.id);
  };
  const arc = () => {
    if (!module) return;
    done(stores.documentStore.getState().apply('createArcModule', { id: module }));
  };
  const path = (guideId: string, figure: number) => {
    if (!module) return;
    setChoosing(false);
    const outcome = stores.documentStore
      .getState()
      .apply('createPathModule', { moduleId: module, guideId, ...(figure ? { figure } : {}) });
    done(outcome);
    if (!('message' in outcome)) view().setView('ensamble');
  };
  return (
    <>
      <button
        type="button"
        disabled={!module}
        title={t(
          'Módulo en arco — distribuye tu figura o grupo tangente a un arco; conserva su tamaño',
        )}
        onClick={arc}
      >
        {t('Módulo en arco')}
      </button>
      <span className="module-chooser">
        <button
          type="button"
          disabled={!module}
          aria-expanded={choosing}
          title={t(
            'Módulo en trazo — elegí la pieza o grupo y un boceto: reparte copias rígidas sobre la figura, cara exterior hacia afuera',
          )}
          onClick={() => setChoosing(!choosing)}
        >
          {t('Módulo en trazo')}
        </button>
        {choosing && module && (
          <span className="module-chooser-list" role="menu" data-testid="trazos">
            {candidates.length === 0 ? (
              <span className="note">
                {t('Elegí un boceto con al menos dos puntos como trazo.')}
              </span>
            ) : (
              candidates.map((c) => (
                <button
                  key={`${c.id}:${c.figure}`}
                  type="button"
                  role="menuitem"
                  onClick={() => path(c.id, c.figure)}
                >
                  {c.label}
                </button>
              ))
            )}
          </span>
        )}
      </span>
    </>
  );
}
