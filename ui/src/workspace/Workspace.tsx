// The workspace: header, the three columns with their splitters, the stage with the message bar,
// the view's toolbar and panes, and the dialogs and tour above them.
import { lazy, Suspense, useEffect, useMemo, useRef, useState, type PointerEvent } from 'react';
import type { Vec3 } from '../core/types';
import type { BendMapper } from '../view3d/bent';
import { showsSheets } from '../evaluation/evaluationStore';
import { verifyCatalogue } from '../commands/catalogue';
import { useTranslate } from '../i18n';
import {
  useAutosave,
  useDocument,
  useEvaluation,
  useShell,
  useStores,
  useView,
} from '../state/storesContext';
import { About } from './About';
import { CommandsDialog } from './CommandsDialog';
import { kModelFileAccept } from './fileCommands';
import { Header } from './Header';
import { Inspector } from '../inspector/Inspector';
import { LibraryPanel } from '../library/LibraryPanel';
import { LightingDrawer } from './LightingDrawer';
import { tourPending } from './shellStore';
import { AssemblyToolbar } from './Toolbar';
import { LayoutToolbar } from '../layout/LayoutToolbar';
import { CrossingPanel } from '../inspector/CrossingPanel';
import { FloatingPatternPanels } from '../inspector/patterns/FloatingPatternPanels';
import { Tour } from './Tour';
import { useWorkspaceCommands } from './useWorkspaceCommands';
import { browserStorage } from '../state/storage';

const LayoutPane = lazy(() => import('../layout/LayoutPane'));
const View3D = lazy(() => import('../view3d/View3D').then((m) => ({ default: m.View3D })));

export const kToastMs = 4200;
/** At this window width or less the right column is not shown; at the second, neither. */
export const kNarrow = 1240;
export const kNarrowest = 900;

verifyCatalogue();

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

function AssemblyPane({ shown }: { shown: boolean }) {
  const t = useTranslate();
  const stores = useStores();
  // Bent parts are carried through their bends by the core; a bend it refuses is drawn flat.
  const bendMapper = useMemo<BendMapper>(
    () => (bend, points) => {
      try {
        return stores.core.kernelOp<Vec3[]>('bentPoints', { bend, points });
      } catch {
        return null;
      }
    },
    [stores],
  );
  const result = useEvaluation((s) => s.result);
  const selection = useView((s) => s.selection);
  const frameToken = useView((s) => s.frameToken);
  const explode = useView((s) => s.explode);
  const plancha = useView((s) => s.plancha);
  const seeThrough = useView((s) => s.seeThrough);
  const looks = useView((s) => s.looks);
  const tints = useView((s) => s.tints);
  const activeJoint = useView((s) => s.activeJoint);
  const lighting = useShell((s) => s.lighting);
  const present = useDocument((s) => s.present);
  // Review items flag their parts: grave ones win over the ones to check.
  const problems = useMemo(() => {
    const flagged = new Map<string, 'grave' | 'revisar'>();
    if (!result?.assembly) return flagged;
    const v = stores.viewStore.getState();
    let items;
    try {
      items = stores.scheduler.reviewOf(present, v.hidden, showsSheets(v));
    } catch {
      return flagged;
    }
    for (const item of items) {
      if (item.level === 'ok') continue;
      for (const id of item.partIds ?? []) {
        if (item.level === 'grave' || !flagged.has(id)) flagged.set(id, item.level);
      }
    }
    return flagged;
  }, [result, present, stores]);
  const empty = !result?.error && (result?.assembly?.parts.length ?? 0) === 0;
  return (
    <div className="pane" hidden={!shown} data-pane="ensamble">
      <Suspense fallback={<div className="empty">{t('Cargando herramientas…')}</div>}>
        <View3D
          result={result}
          document={present}
          selected={selection}
          frameToken={frameToken}
          explode={explode}
          plancha={plancha}
          seeThrough={seeThrough}
          looks={looks}
          tints={tints}
          lighting={lighting}
          problems={problems}
          activeJoint={activeJoint}
          bendMapper={bendMapper}
          onDoublePick={(nodeId) => {
            const node = stores.documentStore.getState().present.nodes[nodeId];
            if ((node?.source as { kind?: string } | undefined)?.kind !== 'sketch') return;
            const v = stores.viewStore.getState();
            v.select(nodeId);
            v.setView('boceto');
          }}
          onLasso={(ids) => stores.viewStore.getState().addToSelection(ids)}
          onFrame={() => stores.viewStore.getState().requestFrame()}
          onPick={(nodeId, additive) => {
            const v = stores.viewStore.getState();
            if (nodeId === null) v.select(null);
            else if (additive) v.toggleSelected(nodeId);
            else v.select(nodeId);
            // A void is only seen while selected: it is picked to be moved.
            const node = nodeId ? stores.documentStore.getState().present.nodes[nodeId] : undefined;
            if (node?.role === 'void' && v.plancha === 0) v.setGizmo('translate');
          }}
        />
      </Suspense>
      {shown && <CrossingPanel />}
      {shown && <FloatingPatternPanels />}
      {empty && <div className="empty-note">{t('El modelo está vacío.')}</div>}
    </div>
  );
}

function SketchPane({ shown }: { shown: boolean }) {
  const t = useTranslate();
  return (
    <div className="pane" hidden={!shown} data-pane="boceto">
      <div className="empty-note sketch-note">
        <p>{t('No hay ningún boceto seleccionado.')}</p>
        <p>
          {t('Agregá uno con')} <b>{t('+ Boceto')}</b>{' '}
          {t(
            'desde el árbol, o elegí uno que ya exista. La curva pasa por los puntos que marcás, y un punto puede ser suave o esquina.',
          )}
        </p>
      </div>
    </div>
  );
}

function Splitter({ side }: { side: 'left' | 'right' }) {
  const t = useTranslate();
  const stores = useStores();
  const drag = useRef<{ x: number; width: number } | null>(null);
  const widthOf = () => {
    const s = stores.shellStore.getState();
    return side === 'left' ? s.leftWidth : s.rightWidth;
  };
  return (
    <div
      className="splitter"
      role="separator"
      title={t('Arrastrar para cambiar el ancho')}
      onPointerDown={(e: PointerEvent) => {
        (e.target as Element).setPointerCapture?.(e.pointerId);
        drag.current = { x: e.clientX, width: widthOf() };
      }}
      onPointerMove={(e: PointerEvent) => {
        if (!drag.current) return;
        const moved = e.clientX - drag.current.x;
        stores.shellStore
          .getState()
          .setWidth(side, drag.current.width + (side === 'left' ? moved : -moved));
      }}
      onPointerUp={() => {
        drag.current = null;
      }}
    />
  );
}

function useWindowWidth(): number {
  const [width, setWidth] = useState(window.innerWidth);
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return width;
}

export default function Workspace() {
  const t = useTranslate();
  const stores = useStores();
  const { viewStore, shellStore } = stores;
  const fileInput = useRef<HTMLInputElement>(null);
  const commands = useWorkspaceCommands(fileInput);
  const view = useView((s) => s.view);
  const leftOpen = useShell((s) => s.leftOpen);
  const rightOpen = useShell((s) => s.rightOpen);
  const leftWidth = useShell((s) => s.leftWidth);
  const rightWidth = useShell((s) => s.rightWidth);
  const width = useWindowWidth();
  // The selection never outlives the nodes it names. It is read from the store, not subscribed
  // to, so picking a part does not redraw the whole workspace.
  const nodes = useDocument((s) => s.present.nodes);
  useEffect(() => {
    const { selection, select } = viewStore.getState();
    if (selection.some((id) => !(id in nodes))) select(null);
  }, [nodes, viewStore]);
  // The sketch takes the whole width; leaving it gives the columns back.
  useEffect(() => {
    const shell = shellStore.getState();
    if (view === 'boceto') shell.enterSketch();
    else shell.leaveSketch();
  }, [view, shellStore]);
  useEffect(() => {
    if (tourPending(browserStorage)) {
      viewStore.getState().setView('ensamble');
      shellStore.getState().openTour();
    }
  }, [viewStore, shellStore]);
  const showLeft = leftOpen && width > kNarrowest;
  const showRight = rightOpen && width > kNarrow;
  const columns = [
    showLeft ? `${leftWidth}px 5px` : '0px 0px',
    'minmax(0, 1fr)',
    showRight ? `5px ${rightWidth}px` : '0px 0px',
  ].join(' ');
  return (
    <div className="workspace">
      <Header commands={commands} />
      <div className="body" style={{ gridTemplateColumns: columns }}>
        <aside className="column left" hidden={!showLeft} data-testid="left-column">
          <Inspector />
        </aside>
        {showLeft ? <Splitter side="left" /> : <span />}
        <main className="stage">
          {view === 'ensamble' && <AssemblyToolbar commands={commands} />}
          {view === 'despiece' && <LayoutToolbar commands={commands} />}
          <div className="panes">
            <MessageBar />
            <AssemblyPane shown={view === 'ensamble'} />
            <SketchPane shown={view === 'boceto'} />
            <div className="pane" hidden={view !== 'despiece'} data-pane="despiece">
              {view === 'despiece' && (
                <Suspense fallback={<div className="empty">{t('Cargando herramientas…')}</div>}>
                  <LayoutPane />
                </Suspense>
              )}
            </div>
          </div>
        </main>
        {showRight ? <Splitter side="right" /> : <span />}
        <aside className="column right" hidden={!showRight} data-testid="right-column">
          {view !== 'despiece' && <LibraryPanel />}
          {view !== 'despiece' && <LightingDrawer />}
        </aside>
      </div>
      <input
        ref={fileInput}
        type="file"
        accept={kModelFileAccept}
        hidden
        data-testid="open-file"
        onChange={(e) => {
          void commands.openFile(e.target.files?.[0]);
          e.target.value = '';
        }}
      />
      <CommandsDialog />
      <About />
      <Tour />
    </div>
  );
}
