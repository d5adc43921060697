// "Iluminación y sombras": the 3D view's lights, kept in memory only.
import { useState } from 'react';
import { useTranslate } from '../i18n';
import { useShell } from '../state/storesContext';
import { kDefaultLighting, type Lighting } from './shellStore';

interface Range {
  key: 'direction' | 'elevation' | 'intensity' | 'softness';
  label: string;
  min: number;
  max: number;
  step: number;
  unit: string;
  decimals: number;
}

const kRanges: readonly Range[] = [
  { key: 'direction', label: 'Orientación', min: -180, max: 180, step: 1, unit: '°', decimals: 0 },
  {
    key: 'elevation',
    label: 'Altura de la luz',
    min: 10,
    max: 90,
    step: 1,
    unit: '°',
    decimals: 0,
  },
  { key: 'intensity', label: 'Intensidad', min: 0, max: 5, step: 0.1, unit: '', decimals: 1 },
  { key: 'softness', label: 'Suavidad', min: 0, max: 5, step: 0.1, unit: '', decimals: 1 },
];

export function LightingDrawer() {
  const t = useTranslate();
  const lighting = useShell((s) => s.lighting);
  const setLighting = useShell((s) => s.setLighting);
  const [open, setOpen] = useState(false);
  const check = (key: 'shadows' | 'ao', label: string) => (
    <label className="check">
      <input
        type="checkbox"
        checked={lighting[key]}
        onChange={(e) => setLighting({ [key]: e.target.checked } as Partial<Lighting>)}
      />{' '}
      {t(label)}
    </label>
  );
  return (
    <section className="drawer" data-testid="lighting">
      <button
        type="button"
        className="drawer-head"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {t('Iluminación y sombras')}{' '}
        <span className="badge">{lighting.shadows ? 'ON' : 'OFF'}</span>
      </button>
      {open && (
        <div className="drawer-body">
          {check('shadows', 'Activar sombras')}
          {check('ao', 'Oclusión ambiental')}
          {kRanges.map((r) => (
            <label key={r.key} className="range">
              <span>{t(r.label)}</span>
              <input
                type="range"
                min={r.min}
                max={r.max}
                step={r.step}
                value={lighting[r.key]}
                onChange={(e) => setLighting({ [r.key]: Number(e.target.value) })}
              />
              <output>
                {lighting[r.key].toFixed(r.decimals)}
                {r.unit}
              </output>
            </label>
          ))}
          <button type="button" onClick={() => setLighting(kDefaultLighting)}>
            {t('Restablecer iluminación')}
          </button>
          <p className="note">
            {t(
              'Solo vista 3D. No modifica materiales ni cortes. Las sombras y la oclusión ambiental pueden reducir el rendimiento.',
            )}
          </p>
        </div>
      )}
    </section>
  );
}
