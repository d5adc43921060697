// The workspace, for now a header with the model's name and the history buttons over the core.
import { useEffect } from 'react';
import { useStore } from 'zustand';
import { languageStore, setLanguage, useTranslate } from '../i18n';
import { documentStore, useAutosave, useDocument, useView, viewStore } from '../state/stores';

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
  const saveNow = useDocument((s) => s.saveNow);
  const setAviso = useView((s) => s.setAviso);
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

export default function Workspace() {
  const t = useTranslate();
  useEffect(startOnce, []);
  const name = useDocument((s) => s.present.name);
  const canUndo = useDocument((s) => s.canUndo);
  const canRedo = useDocument((s) => s.canRedo);
  const { undo, redo, rename } = documentStore.getState();
  const language = useStore(languageStore, (s) => s.idioma);
  return (
    <div className="workspace">
      <header className="header">
        <span className="brand">
          Varkel <b>Studio</b>
        </span>
        <button
          type="button"
          className="icon"
          title={t('Deshacer · Ctrl+Z')}
          disabled={!canUndo}
          onClick={undo}
        >
          ↶
        </button>
        <button
          type="button"
          className="icon"
          title={t('Rehacer · Ctrl+Shift+Z')}
          disabled={!canRedo}
          onClick={redo}
        >
          ↷
        </button>
        <span className="spacer" />
        <input
          className="doc-name"
          aria-label={t('Nombre')}
          value={name}
          onChange={(e) => rename(e.target.value)}
        />
        <button
          type="button"
          title={t('Idioma')}
          onClick={() => setLanguage(language === 'es' ? 'en' : 'es')}
        >
          {language === 'es' ? 'EN' : 'ES'}
        </button>
      </header>
      <main className="stage">
        <MessageBar />
      </main>
    </div>
  );
}
