// Catches any failure while drawing the interface and shows the crash screen instead.
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useTranslate } from '../i18n';

interface CrashScreenProps {
  error: unknown;
  onRetry: () => void;
  onStartOver: () => void;
}

function errorText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : String(error);
}

export function CrashScreen({ error, onRetry, onStartOver }: CrashScreenProps) {
  const t = useTranslate();
  return (
    <main className="red-al-pie">
      <h1>{t('VoduvaRarari se cortó')}</h1>
      <p>
        {t(
          'El programa no pudo terminar de dibujar. El modelo guardado sigue donde estaba: esto no borró nada.',
        )}
      </p>
      <pre>{errorText(error)}</pre>
      <div className="acciones">
        <button type="button" onClick={onRetry}>
          {t('Reintentar')}
        </button>
        <button
          type="button"
          onClick={onStartOver}
          title={t(
            'Tira el modelo guardado y abre uno nuevo. Es la salida cuando el guardado es el que no se puede dibujar.',
          )}
        >
          {t('Empezar de cero')}
        </button>
      </div>
    </main>
  );
}

interface CrashBoundaryProps {
  children: ReactNode;
  /** Discards the automatic save and reloads the page. */
  onStartOver: () => void;
}

interface CrashBoundaryState {
  error: unknown;
  failed: boolean;
}

export class CrashBoundary extends Component<CrashBoundaryProps, CrashBoundaryState> {
  override state: CrashBoundaryState = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): CrashBoundaryState {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[varkel] el dibujo se cortó:', error, info.componentStack);
  }

  private readonly retry = () => this.setState({ error: null, failed: false });

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <CrashScreen
        error={this.state.error}
        onRetry={this.retry}
        onStartOver={this.props.onStartOver}
      />
    );
  }
}
