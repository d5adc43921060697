// The interface under the crash boundary: the workspace, loaded on demand behind a placeholder.
import { lazy, StrictMode, Suspense } from 'react';
import { useTranslate } from '../i18n';
import { clearSaved } from '../state/savedDocument';
import { CrashBoundary } from './CrashBoundary';

const Workspace = lazy(() => import('../workspace/Workspace'));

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
