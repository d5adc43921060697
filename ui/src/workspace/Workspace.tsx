// The workspace: the header, the message bar and the stage with the 3D view of the assembly.
import { lazy, Suspense, useEffect } from 'react';
import { useTranslate } from '../i18n';
import {
  useAutosave,
  useDocument,
  useEvaluation,
  useStores,
  useView,
} from '../state/storesContext';
import { Header } from './Header';
import { listenForHistoryKeys } from './historyKeys';

const View3D = lazy(() => import('../view3d/View3D').then((m) => ({ default: m.View3D })));

export const kToastMs = 4200;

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
    const timer = setTimeout(() => setAviso(null), kToastMs);
    return () => clearTimeout(timer);
  }, [aviso, setAviso]);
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
  const select = useView((s) => s.select);
  const toggleSelected = useView((s) => s.toggleSelected);
  const empty = !result?.error && (result?.assembly?.parts.length ?? 0) === 0;
  return (
    <div className="pane">
      <Suspense fallback={<div className="empty">{t('Cargando herramientas…')}</div>}>
        <View3D
          result={result}
          selected={selection}
          frameToken={frameToken}
          onPick={(nodeId, additive) => {
            if (nodeId === null) select(null);
            else if (additive) toggleSelected(nodeId);
            else select(nodeId);
          }}
        />
      </Suspense>
      {empty && <div className="empty-note">{t('El modelo está vacío.')}</div>}
    </div>
  );
}

export default function Workspace() {
  const { viewStore } = useStores();
  const undo = useDocument((s) => s.undo);
  const redo = useDocument((s) => s.redo);
  useEffect(() => listenForHistoryKeys(window, { undo, redo }), [undo, redo]);
  // The selection never outlives the nodes it names. It is read from the store, not subscribed
  // to, so picking a part does not redraw the whole workspace.
  const nodes = useDocument((s) => s.present.nodes);
  useEffect(() => {
    const { selection, select } = viewStore.getState();
    if (selection.some((id) => !(id in nodes))) select(null);
  }, [nodes, viewStore]);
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
