// The workspace's commands bound to the page's stores, and the window's key handlers over them.
import { useEffect, useMemo, useRef, type RefObject } from 'react';
import { installKeyHandlers } from '../commands/handlers';
import type { Stores } from '../state/stores';
import { useStores } from '../state/storesContext';
import { crossingDiagnosis, deleteSelection, fuse, repeat, selectAll } from './editCommands';
import { kEventCapturaPng, send } from './events';
import {
  downloadModel,
  kNewModelQuestion,
  kNotExportedYet,
  openModelText,
  slug,
} from './fileCommands';
import {
  currentReview,
  exportBlocked,
  exportSheet,
  type SheetFormat,
} from '../layout/sheetExports';
import type { EvaluationState } from '../evaluation/evaluationStore';
import type { MenuEntry } from './Menus';
import { kManualPage } from './Menus';
import { pageRoutes, saveFile, type HostBridge } from './saveFile';

export interface WorkspaceCommands {
  nuevo: () => void;
  abrir: () => void;
  descargar: () => void;
  undo: () => void;
  redo: () => void;
  deleteSelection: () => void;
  selectAll: () => void;
  repeat: () => void;
  /** Fuses the two selected plates into one part. */
  fusionar: () => void;
  /** Rests the second selected node against the first one's face. */
  apoyar: () => void;
  /** Declares a crossing between the two selected nodes. */
  cruzar: () => void;
  /** Saves the layout view's current sheet; nothing when there is none or the review forbids it. */
  exportSheet: (format: SheetFormat) => void;
  exportEntries: () => MenuEntry[];
  exportPng: () => void;
  openManual: () => void;
  openLink: (url: string) => void;
  /** Reads the chosen model file; for the hidden file input. */
  openFile: (file: File | undefined) => Promise<void>;
}

function hostOf(win: Window): HostBridge | null {
  const host = (win as unknown as { varkelHost?: HostBridge }).varkelHost;
  return host && typeof host.invoke === 'function' ? host : null;
}

const kPngWaitMs = 400;
export const kNoRestPlace = 'no encuentro dónde apoyar una contra la otra';
const kPngGiveUpMs = 120_000;

export function makeCommands(
  stores: Stores,
  win: Window,
  fileInput: RefObject<HTMLInputElement | null>,
): WorkspaceCommands {
  const view = () => stores.viewStore.getState();
  const documents = () => stores.documentStore.getState();
  const toast = (text: string | null) => {
    if (text) view().setAviso(text);
  };
  // Replacing the model loses what is not saved elsewhere, the automatic save included.
  const agreeToReplace = () => win.confirm(kNewModelQuestion);
  const goToLayout = () => {
    view().setView('despiece');
    toast(kNotExportedYet);
  };
  const saveSheet = async (format: SheetFormat) => {
    toast(await exportSheet(stores, stores.core, format, pageRoutes(win)));
  };
  const exportPng = async () => {
    if (view().view !== 'ensamble') {
      view().setView('ensamble');
      await new Promise((resolve) => setTimeout(resolve, kPngWaitMs));
    }
    const blob = await new Promise<Blob | null>((resolve) => {
      let answered = false;
      send(win, kEventCapturaPng, (b: Blob | null) => {
        answered = true;
        resolve(b);
      });
      // Nobody answers while the 3D view is not there at all.
      if (!answered) setTimeout(() => !answered && resolve(null), kPngGiveUpMs);
    });
    if (!blob) {
      toast('No pude sacar la imagen de la vista 3D.');
      return;
    }
    const data = new Uint8Array(await blob.arrayBuffer());
    const name = `${slug(documents().present.name)}-3d.png`;
    toast(await saveFile({ name, type: 'image/png', data }, pageRoutes(win)));
  };
  const commands: WorkspaceCommands = {
    nuevo: () => {
      if (!agreeToReplace()) return;
      documents().clearSaved();
      documents().reset();
      view().select(null);
      view().requestFrame();
    },
    abrir: () => {
      if (!agreeToReplace()) return;
      fileInput.current?.click();
    },
    descargar: () => {
      void downloadModel(documents(), pageRoutes(win)).then(toast);
    },
    undo: () => documents().undo(),
    redo: () => documents().redo(),
    deleteSelection: () => toast(deleteSelection(stores)),
    selectAll: () => selectAll(stores),
    repeat: () => toast(repeat(stores, stores.evaluationStore.getState().result)),
    fusionar: () => toast(fuse(stores)),
    apoyar: () => {
      const selection = view().selection;
      if (selection.length !== 2) return;
      const fixed = selection[0]!;
      const moving = selection[1]!;
      const evaluation = stores.evaluationStore;
      const before = evaluation.getState().result;
      const outcome = documents().apply(
        'restOn',
        { id: moving, against: fixed, hidden: [...view().hidden] },
        `apoyar:${moving}`,
      );
      if ('errorClass' in outcome) {
        toast(outcome.message || kNoRestPlace);
        return;
      }
      if (!outcome.result.ok) {
        toast(outcome.result.message || kNoRestPlace);
        return;
      }
      const text = outcome.result.message || 'Apoyada';
      toast(text);
      const withDiagnosis = (result: EvaluationState['result']) =>
        toast(`${text} · ${crossingDiagnosis(result, fixed, moving)}`);
      // The diagnosis reads the evaluation of the rested model: already there when it ran on
      // this thread, else on its way.
      const now = evaluation.getState().result;
      if (!outcome.changed || (now && now !== before)) {
        withDiagnosis(now);
        return;
      }
      const stop = evaluation.subscribe((state) => {
        if (!state.result || state.result === before) return;
        stop();
        withDiagnosis(state.result);
      });
    },
    cruzar: () => {
      const selection = view().selection;
      if (selection.length !== 2) return;
      const outcome = documents().apply('declareCross', {
        a: selection[0]!,
        b: selection[1]!,
        now: Date.now(),
      });
      toast('message' in outcome ? outcome.message : (outcome.result?.message ?? null));
    },
    exportSheet: (format) => void saveSheet(format),
    exportEntries: () => {
      const inLayout = view().view === 'despiece';
      const result = stores.evaluationStore.getState().result;
      const parts = result?.assembly?.parts.length ?? 0;
      const blocked =
        inLayout && exportBlocked(result?.nesting, view().sheetIndex, currentReview(stores));
      // Outside the layout view the sheet exports only lead there.
      const sheet = (id: string, format: SheetFormat): MenuEntry =>
        inLayout
          ? { id, icon: '▤', disabled: blocked, run: () => void saveSheet(format) }
          : { id, icon: '▤', run: goToLayout };
      return [
        sheet('exportar-svg', 'svg'),
        sheet('exportar-dxf', 'dxf'),
        sheet('exportar-pdf', 'pdf'),
        { id: 'exportar-png', icon: '🖼', disabled: parts === 0, run: () => void exportPng() },
      ];
    },
    exportPng: () => void exportPng(),
    openManual: () => {
      const host = hostOf(win);
      if (host) host.invoke('open_manual', {}).catch((e: Error) => toast(e.message));
      else win.open(kManualPage, '_blank', 'noopener');
    },
    openLink: (url) => {
      const host = hostOf(win);
      if (host) host.invoke('open_external', { url }).catch((e: Error) => toast(e.message));
      else win.open(url, '_blank', 'noopener');
    },
    openFile: async (file) => {
      if (!file) return;
      let text: string;
      try {
        text = await file.text();
      } catch {
        toast('no pude abrir ese archivo');
        return;
      }
      toast(openModelText(text, documents(), () => view().select(null)));
      view().requestFrame();
    },
  };
  return commands;
}

export function useWorkspaceCommands(
  fileInput: RefObject<HTMLInputElement | null>,
): WorkspaceCommands {
  const stores = useStores();
  const commands = useMemo(() => makeCommands(stores, window, fileInput), [stores, fileInput]);
  const latest = useRef(commands);
  latest.current = commands;
  useEffect(
    () =>
      installKeyHandlers(window, {
        bindings: () => stores.shellStore.getState().bindings,
        view: () => stores.viewStore.getState().view,
        anchorCount: () => stores.viewStore.getState().anchors.length,
        undo: () => latest.current.undo(),
        redo: () => latest.current.redo(),
        // Saving to the library comes with the project browser.
        save: () => {},
        selectAll: () => latest.current.selectAll(),
        deleteSelection: () => {
          const text = deleteSelection(stores);
          if (text) stores.viewStore.getState().setAviso(text);
          return text !== null;
        },
        setGizmo: (gizmo) => stores.viewStore.getState().setGizmo(gizmo),
        toggleAlign: () => {
          const { gizmo, setGizmo } = stores.viewStore.getState();
          setGizmo(gizmo === 'alinear' ? 'off' : 'alinear');
        },
        frame: () => stores.viewStore.getState().requestFrame(),
        apoyar: () => latest.current.apoyar(),
        // Matching points arrives with the assembly tools.
        cruzar: () => latest.current.cruzar(),
        emparejar: () => {},
      }),
    [stores],
  );
  return commands;
}
