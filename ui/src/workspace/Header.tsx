// The header bar: brand, view switcher, history, file commands, the model's name and status chips.
import { useRef } from 'react';
import { useStore } from 'zustand';
import { languageStore, setLanguage, useTranslate } from '../i18n';
import type { ViewMode } from '../state/viewStore';
import { useDocument, useEvaluation, useView } from '../state/storesContext';
import { Calculating } from './Calculating';
import { downloadModel, kModelFileAccept, openModelText } from './fileCommands';
import { pageRoutes } from './saveFile';
import { WarningsChip, warningEntries } from './WarningsChip';

interface ViewButton {
  view: ViewMode;
  label: string;
  sub: string;
  tip: string;
}

// The sketch editor and the layout view join the switcher when they exist.
const kViews: readonly ViewButton[] = [
  {
    view: 'ensamble',
    label: 'Ensamble',
    sub: '3D',
    tip: 'Armar el conjunto y mirarlo en tres dimensiones',
  },
];

function ViewSwitcher() {
  const t = useTranslate();
  const current = useView((s) => s.view);
  const setView = useView((s) => s.setView);
  return (
    <div className="switcher" role="group">
      {kViews.map((v) => (
        <button
          key={v.view}
          type="button"
          className={v.view === current ? 'active' : undefined}
          title={t(v.tip)}
          aria-pressed={v.view === current}
          onClick={() => setView(v.view)}
        >
          {t(v.label)} <small>{t(v.sub)}</small>
        </button>
      ))}
    </div>
  );
}

function FileButtons() {
  const t = useTranslate();
  const input = useRef<HTMLInputElement>(null);
  const open = useDocument((s) => s.open);
  const modelFile = useDocument((s) => s.modelFile);
  const toast = useView((s) => s.setAviso);
  const select = useView((s) => s.select);
  const requestFrame = useView((s) => s.requestFrame);
  const onFile = async (file: File | undefined) => {
    if (!file) return;
    let text: string;
    try {
      text = await file.text();
    } catch {
      toast('no pude abrir ese archivo');
      return;
    }
    toast(openModelText(text, { open }, () => select(null)));
    requestFrame();
  };
  return (
    <>
      <button
        type="button"
        title={t('Abrir un modelo guardado en un archivo .varkel')}
        onClick={() => input.current?.click()}
      >
        {t('Abrir archivo…')}
      </button>
      <input
        ref={input}
        type="file"
        accept={kModelFileAccept}
        hidden
        data-testid="open-file"
        onChange={(e) => {
          void onFile(e.target.files?.[0]);
          e.target.value = '';
        }}
      />
      <button
        type="button"
        title={t('Bajar el modelo como archivo .varkel')}
        onClick={() => {
          void downloadModel({ modelFile }, pageRoutes(window)).then(toast);
        }}
      >
        {t('Descargar .varkel')}
      </button>
    </>
  );
}

export function Header() {
  const t = useTranslate();
  const name = useDocument((s) => s.present.name);
  const jointCount = useDocument((s) => s.present.joints?.length ?? 0);
  const canUndo = useDocument((s) => s.canUndo);
  const canRedo = useDocument((s) => s.canRedo);
  const result = useEvaluation((s) => s.result);
  const calculating = useEvaluation((s) => s.calculating);
  const language = useStore(languageStore, (s) => s.idioma);
  const undo = useDocument((s) => s.undo);
  const redo = useDocument((s) => s.redo);
  const rename = useDocument((s) => s.rename);
  const entries = warningEntries(result?.jointProblems ?? [], result?.warnings ?? []);
  const partCount = result?.assembly?.parts.length ?? 0;
  return (
    <header className="header">
      <span className="brand">
        Varkel <b>Studio</b>
      </span>
      <FileButtons />
      <span className="break" />
      <ViewSwitcher />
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
      {jointCount > 0 && (
        <span className="chip" title={t('Uniones declaradas en el documento')}>
          {jointCount} {t(jointCount === 1 ? 'unión' : 'uniones')}
        </span>
      )}
      <WarningsChip entries={entries} />
      <Calculating running={calculating} />
      <span className="stat" data-testid="part-count">
        {t('Piezas')} <b>{partCount}</b>
      </span>
      <button
        type="button"
        title={t('Idioma')}
        onClick={() => setLanguage(language === 'es' ? 'en' : 'es')}
      >
        {language === 'es' ? 'EN' : 'ES'}
      </button>
    </header>
  );
}
