// Document-wide settings of both inspector forms: "Ajustes de fabricación" and "Plancha".
import type { DocumentJson } from '../core/types';
import { useTranslate } from '../i18n';
import { useDocument, useStores } from '../state/storesContext';
import { NumberControl } from './NumberControl';

export const kSheetFormats = [
  { label: '300 × 200', width: 300, height: 200, margin: 5 },
  { label: '400 × 400', width: 400, height: 400, margin: 5 },
  { label: '600 × 400', width: 600, height: 400, margin: 5 },
  { label: '900 × 600', width: 900, height: 600, margin: 8 },
  { label: '1200 × 900', width: 1200, height: 900, margin: 10 },
] as const;

function useFitGesture(key: string) {
  const stores = useStores();
  return (phase: 'start' | 'end') => {
    const documents = stores.documentStore.getState();
    if (phase === 'start') documents.beginGesture(key);
    else documents.endGesture();
  };
}

export function FabricationSection() {
  const t = useTranslate();
  const doc = useDocument((s) => s.present) as DocumentJson;
  const setFit = useDocument((s) => s.setFit);
  const apply = useDocument((s) => s.apply);
  const clearance = doc.fit.clearance ?? 0;
  const play = doc.fit.play ?? clearance + 0.2;
  const clearanceGesture = useFitGesture('fit:clearance');
  const playGesture = useFitGesture('fit:play');
  return (
    <section className="inspector-section" data-testid="fabricacion">
      <h3>{t('Ajustes de fabricación')}</h3>
      <NumberControl
        id="fit-clearance"
        label="Juego total"
        value={clearance}
        min={0}
        max={0.5}
        step={0.01}
        decimals={2}
        tip="0 a presión, 0.1 a mano, 0.2 para encolar con tiempo de acomodo."
        note="Ajuste del encastre."
        onChange={(v) => setFit({ clearance: v })}
        onGesture={clearanceGesture}
      />
      <label
        className="control-row check-row"
        title={t(
          'Dos piezas que se atraviesan reciben su ranura y se deslizan una en la otra. Los encuentros de canto se encastran solos. Con esto activo, los apoyos en bordes rectos generan muescas abiertas, arriba o abajo.',
        )}
      >
        <input
          type="checkbox"
          checked={doc.autoSlots === true}
          onChange={(e) =>
            apply('setDocumentField', { key: 'autoSlots', value: e.target.checked }, 'cruces')
          }
        />
        {t('Ranurar cruces')}
        <small className="note">{t('Ranuras en piezas que se cruzan.')}</small>
      </label>
      <NumberControl
        id="fit-play"
        label="Juego de giro"
        value={play}
        min={0.05}
        max={1}
        step={0.05}
        decimals={2}
        tip="Sólo el de las piezas que giran. Siempre mayor que el juego de ensamble."
        note="Holgura para piezas móviles."
        onChange={(v) => setFit({ play: v })}
        onGesture={playGesture}
      />
      <label
        className="control-row check-row"
        title={t('Las piezas iguales llevan el mismo número. El grabado no corta.')}
      >
        <input
          type="checkbox"
          checked={doc.numbering !== false}
          onChange={(e) =>
            apply('setDocumentField', { key: 'numbering', value: e.target.checked }, 'numerar')
          }
        />
        {t('Numerar piezas')}
        <small className="note">{t('Marca piezas iguales.')}</small>
      </label>
    </section>
  );
}

export function SheetSection() {
  const t = useTranslate();
  const material = useDocument((s) => s.present.material);
  const setMaterial = useDocument((s) => s.setMaterial);
  const sheet = material.sheet;
  const value = sheet ? `${sheet.width}x${sheet.height}` : '';
  const known = kSheetFormats.some((f) => `${f.width}x${f.height}` === value);
  return (
    <section className="inspector-section" data-testid="plancha">
      <h3>{t('Plancha')}</h3>
      <label className="control-row">
        {t('Formato')}
        <select
          value={value}
          onChange={(e) => {
            const format = kSheetFormats.find((f) => `${f.width}x${f.height}` === e.target.value);
            if (!format) return;
            const { width, height, margin } = format;
            setMaterial({ sheet: { width, height, margin } });
          }}
        >
          {!known && sheet && <option value={value}>{`${sheet.width} × ${sheet.height}`}</option>}
          {kSheetFormats.map((f) => (
            <option key={f.label} value={`${f.width}x${f.height}`}>
              {f.label}
            </option>
          ))}
        </select>
      </label>
    </section>
  );
}
