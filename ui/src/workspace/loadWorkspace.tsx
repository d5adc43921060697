// Loads the workspace on demand: the core, the page's one set of stores tied to the window, and the
// workspace drawn inside their provider.
import type { ComponentType } from 'react';
import { loadCore } from '../core/load';
import type { DocumentJson } from '../core/types';
import { evaluateInWorker } from '../evaluation/diagnostics';
import { kWarmUpModel } from '../evaluation/warmUpModel';
import type { WorkerPort } from '../evaluation/scheduler';
import { flushOnPageHide } from '../state/documentStore';
import { browserStorage } from '../state/storage';
import { createStores, type Stores } from '../state/stores';
import { StoresProvider } from '../state/storesContext';
import { alignOldJoints, alignedAtStart } from './fileCommands';
import Workspace from './Workspace';

function createWorker(): WorkerPort | null {
  if (typeof Worker === 'undefined') return null;
  const worker = new Worker(new URL('../evaluation/worker.ts', import.meta.url), {
    type: 'module',
    name: 'varkel-eval',
  });
  return worker as unknown as WorkerPort;
}

function connectToPage(stores: Stores, win: Window): void {
  flushOnPageHide(win, stores.flushPendingSave);
  // For the desktop program's self-test.
  Object.assign(win, {
    varkelDiagnostics: {
      evaluateInWorker: () =>
        evaluateInWorker(createWorker, stores.documentStore.getState().present),
      nestAndCancel: async (doc: DocumentJson) =>
        (await import('../layout/nestDiagnostics')).nestAndCancel(stores, doc),
    },
  });
}

export async function loadWorkspace(): Promise<{ default: ComponentType }> {
  const core = await loadCore();
  const stores = createStores(core, {
    storage: browserStorage,
    root: document.documentElement,
    createWorker,
  });
  connectToPage(stores, window);
  // Restored before the first drawing, whatever the drawing then does: Reintentar on the crash
  // screen draws these same stores again and never reads the save a second time.
  const restored = stores.documentStore.getState().restoreSaved();
  if (restored) {
    const aligned = alignedAtStart(alignOldJoints(stores.documentStore.getState()));
    const aviso = restored.problem ?? aligned;
    if (aviso) stores.viewStore.getState().setAviso(aviso);
  }
  // A cold core takes several times longer on its first model: the worker gets over that now.
  stores.scheduler.warmUp(kWarmUpModel);
  function LoadedWorkspace() {
    return (
      <StoresProvider stores={stores}>
        <Workspace />
      </StoresProvider>
    );
  }
  return { default: LoadedWorkspace };
}
