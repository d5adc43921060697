// The interface under the crash boundary: the workspace, loaded on demand behind a placeholder.
import { lazy, StrictMode, Suspense } from 'react';
import { useTranslate } from '../i18n';
import { clearSaved } from '../state/savedDocument';
import { CrashBoundary } from './CrashBoundary';

// lazy keeps what the loader gave, so the core loads and the stores are made once per page.
const Workspace = lazy(() => import('../workspace/loadWorkspace').then((m) => m.loadWorkspace()));

function Loading() {
  const t = useTranslate();
  return <div className="empty">{t('Cargando VoduvaRarari…')}</div>;
}

function startOver(): void {
  clearSaved();
  window.location.reload();
}

export function App() {
  return (
    <StrictMode>
      <CrashBoundary onStartOver={startOver}>
        <Suspense fallback={<Loading />}>
          <Workspace />
        </Suspense>
      </CrashBoundary>
    </StrictMode>
  );
}
