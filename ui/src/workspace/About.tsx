// "Acerca de VoduvaRarari": version, what the program does, who made it, and support details.
import { useState } from 'react';
import { useTranslate } from '../i18n';
import { useDocument, useEvaluation, useShell, useStores, useView } from '../state/storesContext';
import { kContacts, kSite } from './Menus';
import { makeCommands } from './useWorkspaceCommands';

export const kVersion = '2.2.1';

const kNews = [
  'Manual de usuario incluido: Soporte › Manual de usuario, sin necesidad de internet.',
  'Bisagras nuevas: onda y serpentina, con amplitud, largo de onda y vuelta ajustables.',
  'Radio mínimo estimado de cada patrón, con aviso si la curva es más cerrada.',
  'Densidad graduada: en paredes, cada curva junta sus columnas según su radio.',
  'Módulo en trazo: la lista de trazos muestra solo las curvas sueltas.',
];

export function About() {
  const t = useTranslate();
  const stores = useStores();
  const open = useShell((s) => s.aboutOpen);
  const setDialog = useShell((s) => s.setDialog);
  const material = useDocument((s) => s.present.material);
  const fit = useDocument((s) => s.present.fit);
  const parts = useEvaluation((s) => s.result?.assembly?.parts.length ?? 0);
  const view = useView((s) => s.view);
  const [copied, setCopied] = useState<string | null>(null);
  if (!open) return null;
  const close = () => {
    setCopied(null);
    setDialog('aboutOpen', false);
  };
  const details = () =>
    [
      `VoduvaRarari ${kVersion}`,
      `Sistema: ${navigator.userAgent}`,
      `Pantalla: ${screen.width}x${screen.height}`,
      `Material: ${material.name} (${material.thickness} mm, kerf ${material.kerf})`,
      `Juego total: ${fit.clearance ?? ''}`,
      `Juego de giro: ${fit.play ?? '(auto)'}`,
      `Piezas: ${parts}`,
      `Vista: ${view}`,
    ].join('\n');
  const openLink = (url: string) => makeCommands(stores, window, { current: null }).openLink(url);
  return (
    <div
      className="backdrop"
      onPointerDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div
        className="dialog about"
        role="dialog"
        aria-modal="true"
        aria-label={t('Acerca de VoduvaRarari')}
      >
        <button type="button" className="close" aria-label={t('Cerrar')} onClick={close}>
          ×
        </button>
        <small className="tag">{t('ACERCA DE')}</small>
        <h2>
          Varkel <b>Studio</b> <small>v{kVersion}</small>
        </h2>
        <p>
          {t(
            'Diseño paramétrico de piezas para corte láser y CNC: cajas, tapas, uniones y encastres, con despiece anidado y exportación SVG, DXF y PDF con el kerf ya compensado.',
          )}
        </p>
        <h3>{t('Elaborado por')}</h3>
        <ul>
          {kContacts.map((c) => (
            <li key={c.name}>
              {c.name}{' '}
              <button type="button" onClick={() => openLink(c.chat)}>
                💬
              </button>
            </li>
          ))}
        </ul>
        <h3>{t('Sitio web')}</h3>
        <p>
          <a
            href={kSite}
            onClick={(e) => {
              e.preventDefault();
              openLink(kSite);
            }}
          >
            {kSite}
          </a>{' '}
          <small>{t('provisional · todavía sin dominio')}</small>
        </p>
        <p>{t('Descargas, biblioteca de componentes, actualizaciones y tutoriales.')}</p>
        <h3>{t('Novedades de esta versión')}</h3>
        <ul>
          {kNews.map((item) => (
            <li key={item}>{t(item)}</li>
          ))}
        </ul>
        <button
          type="button"
          className="primary"
          onClick={() => {
            navigator.clipboard
              .writeText(details())
              .then(() => setCopied('¡Copiado! Pegalo en el chat'))
              .catch(() => setCopied('No se pudo copiar'));
          }}
        >
          {t(copied ?? 'Copiar datos para soporte')}
        </button>
        <p>
          <small>{t('Versión, sistema y ajustes del modelo. Nada personal.')}</small>
        </p>
      </div>
    </div>
  );
}
