// "Comandos y atajos": the whole catalogue by section, and changing the keys of nine commands.
import { useEffect, useState } from 'react';
import { kCatalogue, kSections, type BindingId, type Command } from '../commands/catalogue';
import { combination, judgeCapture, keyText, type CaptureVerdict } from '../commands/keys';
import { useTranslate } from '../i18n';
import { useShell } from '../state/storesContext';

interface Capture {
  id: BindingId;
  combo: string | null;
  verdict: CaptureVerdict | null;
}

function Row({
  entry,
  capture,
  onCapture,
}: {
  entry: Command;
  capture: Capture | null;
  onCapture: (capture: Capture | null) => void;
}) {
  const t = useTranslate();
  const bindings = useShell((s) => s.bindings);
  const bind = useShell((s) => s.bind);
  const id = entry.reatable;
  const mine = capture && id && capture.id === id ? capture : null;
  const custom = id ? bindings[id] : undefined;
  const status = mine
    ? mine.verdict
      ? t(mine.verdict.message, mine.verdict.values)
      : t('Apretá la combinación que querés. Escape cancela.')
    : null;
  return (
    <tr data-command={entry.id}>
      <td>{t(entry.nombre)}</td>
      <td>{t(entry.hace)}</td>
      <td className={custom ? 'keys custom' : 'keys'}>
        {mine?.combo ?? (entry.teclas || custom ? keyText(entry.id, bindings) : '—')}
        {status && <div className="capture-status">{status}</div>}
      </td>
      <td>{t(entry.donde)}</td>
      <td>
        {id && !mine && (
          <>
            <button
              type="button"
              disabled={capture !== null}
              onClick={() => onCapture({ id, combo: null, verdict: null })}
            >
              {t('Modificar')}
            </button>
            <button
              type="button"
              disabled={!custom || capture !== null}
              title={t(custom ? 'Vuelve a la tecla de fábrica' : 'Ya tiene la tecla de fábrica')}
              onClick={() => bind(id, null)}
            >
              {t('Restaurar')}
            </button>
          </>
        )}
        {id && mine && (
          <>
            <button
              type="button"
              disabled={!mine.verdict?.ok}
              onClick={() => {
                if (mine.combo) bind(id, mine.combo);
                onCapture(null);
              }}
            >
              {t('Guardar')}
            </button>
            <button type="button" onClick={() => onCapture(null)}>
              {t('Cancelar')}
            </button>
          </>
        )}
      </td>
    </tr>
  );
}

export function CommandsDialog() {
  const t = useTranslate();
  const open = useShell((s) => s.commandsOpen);
  const setDialog = useShell((s) => s.setDialog);
  const bindings = useShell((s) => s.bindings);
  const resetBindings = useShell((s) => s.resetBindings);
  const [capture, setCapture] = useState<Capture | null>(null);
  const close = () => setDialog('commandsOpen', false);

  // While capturing, every key press is the dialog's before anyone else sees it.
  useEffect(() => {
    if (!capture) return;
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.key === 'Escape') {
        setCapture(null);
        return;
      }
      const combo = combination(event);
      if (!combo) return;
      setCapture((c) => c && { ...c, combo, verdict: judgeCapture(c.id, combo, bindings) });
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [capture, bindings]);

  useEffect(() => {
    if (!open || capture) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  if (!open) return null;
  const customCount = Object.keys(bindings).length;
  return (
    <div
      className="backdrop"
      onPointerDown={(e) => {
        if (e.target === e.currentTarget && !capture) close();
      }}
    >
      <div
        className="dialog commands"
        role="dialog"
        aria-modal="true"
        aria-label={t('Comandos y atajos')}
      >
        <h2>{t('Comandos y atajos')}</h2>
        <p>
          {t('Todo lo que el programa sabe hacer, y con qué tecla.')}{' '}
          <b>{t('Los cambios se guardan solo en este equipo.')}</b>
        </p>
        {kSections.map((section) => (
          <section key={section.id}>
            <h3>{t(section.nombre)}</h3>
            <table>
              <thead>
                <tr>
                  <th>{t('Comando')}</th>
                  <th>{t('Qué hace')}</th>
                  <th>{t('Atajo')}</th>
                  <th>{t('Dónde se usa')}</th>
                  <th />
                </tr>
              </thead>
              <tbody>
                {kCatalogue
                  .filter((c) => c.seccion === section.id)
                  .map((c) => (
                    <Row key={c.id} entry={c} capture={capture} onCapture={setCapture} />
                  ))}
              </tbody>
            </table>
          </section>
        ))}
        <footer>
          <button
            type="button"
            disabled={customCount === 0}
            title={t('Vuelve a las teclas de fábrica, todas de una vez')}
            onClick={resetBindings}
          >
            {t('Restaurar todos')} ({customCount})
          </button>
          <button type="button" disabled={capture !== null} onClick={close}>
            {t('Cerrar')}
          </button>
        </footer>
      </div>
    </div>
  );
}
