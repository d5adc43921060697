// The header bar: brand, menus, help, the view switcher, history, and the model's name and status.
import { useMemo } from 'react';
import { useTranslate } from '../i18n';
import type { ViewMode } from '../state/viewStore';
import { useDocument, useEvaluation, useShell, useStores, useView } from '../state/storesContext';
import { Calculating } from './Calculating';
import { Menus } from './Menus';
import { makeCommands, type WorkspaceCommands } from './useWorkspaceCommands';
import { WarningsChip, warningEntries } from './WarningsChip';

interface ViewButton {
  view: ViewMode;
  label: string;
  sub: string;
  tip: string;
}

export const kViews: readonly ViewButton[] = [
  {
    view: 'ensamble',
    label: 'Ensamble',
    sub: '3D',
    tip: 'Armar el conjunto y mirarlo en tres dimensiones',
  },
  { view: 'boceto', label: 'Boceto', sub: '2D', tip: 'Dibujar el contorno de la pieza elegida' },
  {
    view: 'despiece',
    label: 'Despiece',
    sub: 'Corte',
    tip: 'Anidar las piezas en la plancha y exportar el corte',
  },
];

function ViewSwitcher() {
  const t = useTranslate();
  const current = useView((s) => s.view);
  const setView = useView((s) => s.setView);
  return (
    <div className="switcher" role="group" data-tour="switcher">
      {kViews.map((v) => (
        <button
          key={v.view}
          type="button"
          className={v.view === current ? 'active' : undefined}
          title={t(v.tip)}
          aria-pressed={v.view === current}
          data-view={v.view}
          onClick={() => setView(v.view)}
        >
          {t(v.label)} <small>{t(v.sub)}</small>
        </button>
      ))}
    </div>
  );
}

interface Nesting {
  sheets?: unknown[];
  unplaced?: unknown[];
}

export function Header({ commands }: { commands?: WorkspaceCommands }) {
  const t = useTranslate();
  const stores = useStores();
  const own = useMemo(() => makeCommands(stores, window, { current: null }), [stores]);
  const name = useDocument((s) => s.present.name);
  const jointCount = useDocument((s) => s.present.joints?.length ?? 0);
  const canUndo = useDocument((s) => s.canUndo);
  const canRedo = useDocument((s) => s.canRedo);
  const result = useEvaluation((s) => s.result);
  const calculating = useEvaluation((s) => s.calculating);
  const undo = useDocument((s) => s.undo);
  const redo = useDocument((s) => s.redo);
  const rename = useDocument((s) => s.rename);
  const openTour = useShell((s) => s.openTour);
  const entries = warningEntries(result?.jointProblems ?? [], result?.warnings ?? []);
  const partCount = result?.assembly?.parts.length ?? 0;
  const nesting = (result?.nesting ?? null) as Nesting | null;
  const unplaced = nesting?.unplaced?.length ?? 0;
  return (
    <header className="header">
      <span className="brand">
        Varkel <b>Studio</b>
      </span>
      <Menus commands={commands ?? own} />
      <button
        type="button"
        className="help"
        title={t('Guía rápida del programa')}
        onClick={() => {
          stores.viewStore.getState().setView('ensamble');
          openTour();
        }}
      >
        {t('Ayuda')}
      </button>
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
      {unplaced > 0 && (
        <span
          className="chip alarm"
          title={t('No entran en la plancha con el formato actual')}
          data-testid="unplaced"
        >
          {unplaced} {t('sin plancha')}
        </span>
      )}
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
      {nesting?.sheets && (
        <span className="stat" data-testid="sheet-count">
          {t('Planchas')} <b>{nesting.sheets.length}</b>
        </span>
      )}
    </header>
  );
}
