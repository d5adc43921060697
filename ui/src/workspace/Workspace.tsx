// The workspace: the header, the message bar and the stage with the 3D view of the assembly.
import { lazy, Suspense, useEffect } from 'react';
import { useTranslate } from '../i18n';
import {
  documentStore,
  useAutosave,
  useDocument,
  useEvaluation,
  useView,
  viewStore,
} from '../state/stores';
import { Header } from './Header';
import { listenForHistoryKeys } from './historyKeys';

const View3D = lazy(() => import('../view3d/View3D').then((m) => ({ default: m.View3D })));

export const kToastMs = 4200;

let started = false;

/** Restores the automatic save once per page, whatever the drawing does. */
function startOnce(): void {
  if (started) return;
  started = true;
  const restored = documentStore.getState().restoreSaved();
  if (restored?.problem) viewStore.getState().setAviso(restored.problem);
}

function MessageBar() {
  const t = useTranslate();
  const error = useAutosave((s) => s.error);
  const aviso = useView((s) => s.aviso);
  const evaluationError = useEvaluation((s) => s.result?.error ?? s.failure);
  const saveNow = useDocument((s) => s.saveNow);
  const setAviso = useView((s) => s.setAviso);
  // A toast closes by itself a while after its text last changed.
  useEffect(() => {
    if (!aviso) return;
    const timer = setTimeout(() => viewStore.getState().setAviso(null), kToastMs);
    return () => clearTimeout(timer);
  }, [aviso]);
  return (
    <div className="message-bar">
      {error && (
        <div className="message error" role="alert">
          <span className="tag">{t('sin guardar')}</span> {t(error)}{' '}
          <button type="button" onClick={saveNow}>
            {t('Reintentar')}
          </button>
        </div>
      )}
      {evaluationError && (
        <div className="message error" role="alert">
          <span className="tag">{t('no se puede generar')}</span> {t(evaluationError)}
        </div>
      )}
      {aviso && (
        <button
          type="button"
          className="message toast"
          title={t('Tocar para cerrar')}
          onClick={() => setAviso(null)}
        >
          ✓ {t(aviso)}
        </button>
      )}
    </div>
  );
}

function AssemblyPane() {
  const t = useTranslate();
  const result = useEvaluation((s) => s.result);
  const selection = useView((s) => s.selection);
  const frameToken = useView((s) => s.frameToken);
  const empty = !result?.error && (result?.assembly?.parts.length ?? 0) === 0;
  return (
    <div className="pane">
      <Suspense fallback={<div className="empty">{t('Cargando herramientas…')}</div>}>
        <View3D
          result={result}
          selected={selection}
          frameToken={frameToken}
          onPick={(nodeId, additive) => {
            const view = viewStore.getState();
            if (nodeId === null) view.select(null);
            else if (additive) view.toggleSelected(nodeId);
            else view.select(nodeId);
          }}
        />
      </Suspense>
      {empty && <div className="empty-note">{t('El modelo está vacío.')}</div>}
    </div>
  );
}

export default function Workspace() {
  useEffect(startOnce, []);
  useEffect(() => listenForHistoryKeys(window, documentStore.getState()), []);
  // The selection never outlives the nodes it names.
  const nodes = useDocument((s) => s.present.nodes);
  useEffect(() => {
    const { selection, select } = viewStore.getState();
    if (selection.some((id) => !(id in nodes))) select(null);
  }, [nodes]);
  return (
    <div className="workspace">
      <Header />
      <main className="stage">
        <MessageBar />
        <AssemblyPane />
      </main>
    </div>
  );
}
