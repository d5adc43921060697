// "Movimiento de presentación": a slide or a lift played in the 3D view; never changes the parts.
import { useEffect, useState } from 'react';
import type { NodeJson } from '../core/types';
import { useTranslate } from '../i18n';
import { useStores, useView } from '../state/storesContext';
import { NumberControl } from './NumberControl';

interface Motion {
  kind: 'slide' | 'lift';
  axis: 'x' | 'y' | 'z';
  distance: number;
  duration: number;
}

function send(id: string, action: string, value?: number) {
  window.dispatchEvent(new CustomEvent('varkel:motion', { detail: { id, action, value } }));
}

export function MotionSection({ node }: { node: NodeJson }) {
  const t = useTranslate();
  const stores = useStores();
  const selection = useView((s) => s.selection);
  const explode = useView((s) => s.explode);
  const plancha = useView((s) => s.plancha);
  const [progress, setProgress] = useState(0);
  useEffect(() => {
    setProgress(0);
    const onProgress = (e: Event) => {
      const detail = (e as CustomEvent<{ id?: string; value?: number }>).detail;
      if (detail?.id === node.id && typeof detail.value === 'number') setProgress(detail.value);
    };
    window.addEventListener('varkel:motion-progress', onProgress);
    return () => window.removeEventListener('varkel:motion-progress', onProgress);
  }, [node.id]);
  const motion = node.motion as Motion | undefined;
  const apply = (next: Motion | null) =>
    stores.documentStore
      .getState()
      .apply(
        'updateNode',
        next ? { id: node.id, set: { motion: next } } : { id: node.id, unset: ['motion'] },
      );
  const blocked = explode > 0 || plancha > 0 || selection.length !== 1;
  return (
    <section className="inspector-section" data-testid="movimiento">
      <h3>{t('Movimiento de presentación')}</h3>
      <label className="control-row">
        {t('Tipo')}
        <select
          value={motion?.kind ?? 'none'}
          onChange={(e) => {
            const kind = e.target.value;
            if (kind === 'none') return apply(null);
            const base = motion ?? { kind: 'slide', axis: 'x', distance: 100, duration: 2 };
            apply({
              ...base,
              kind: kind as Motion['kind'],
              axis: kind === 'lift' ? 'z' : base.axis,
            });
          }}
        >
          <option value="none">{t('Sin movimiento')}</option>
          <option value="slide">{t('Desplazamiento')}</option>
          <option value="lift">{t('Elevación')}</option>
        </select>
      </label>
      {motion && (
        <>
          {motion.kind === 'slide' && (
            <label className="control-row">
              {t('Eje del modelo')}
              <select
                value={motion.axis}
                onChange={(e) => apply({ ...motion, axis: e.target.value as Motion['axis'] })}
              >
                <option value="x">X</option>
                <option value="y">Y</option>
                <option value="z">Z</option>
              </select>
            </label>
          )}
          <NumberControl
            label="Recorrido (mm)"
            unit=""
            value={motion.distance}
            min={-10000}
            max={10000}
            step={1}
            onChange={(distance) => apply({ ...motion, distance })}
          />
          <NumberControl
            label="Duración (s)"
            unit=""
            value={motion.duration}
            min={0.2}
            max={30}
            step={0.2}
            decimals={1}
            onChange={(duration) => apply({ ...motion, duration })}
          />
          <label className="control-row">
            {t('Posición')} {Math.round(progress)}%
            <input
              type="range"
              min={0}
              max={100}
              value={progress}
              disabled={blocked}
              onChange={(e) => {
                setProgress(Number(e.target.value));
                send(node.id, 'seek', Number(e.target.value));
              }}
            />
          </label>
          <div className="control-row">
            <button type="button" disabled={blocked} onClick={() => send(node.id, 'play')}>
              {t('Reproducir')}
            </button>
            <button type="button" disabled={blocked} onClick={() => send(node.id, 'pause')}>
              {t('Pausar')}
            </button>
            <button type="button" disabled={blocked} onClick={() => send(node.id, 'seek', 0)}>
              {t('Inicio')}
            </button>
          </div>
          <small className="note">
            {t(
              blocked
                ? 'Seleccioná una pieza o un grupo y volvé al ensamble sin despliegue.'
                : 'Solo visual: no modifica las piezas de corte. Recorrido negativo invierte el sentido.',
            )}
          </small>
        </>
      )}
    </section>
  );
}
