// "Calibrar", in the left column of the layout view: makes the test strip, and turns what was
// measured on the cut strip into the main material's kerf and the document's clearance.
import { useState } from 'react';
import type { DocumentJson } from '../core/types';
import { useTranslate } from '../i18n';
import { useDocument, useStores } from '../state/storesContext';
import { calibrate, calibrationMessage, kStripSlots, slotClearance } from './calibration';

export function CalibrationPanel() {
  const t = useTranslate();
  const stores = useStores();
  const doc = useDocument((s) => s.present) as DocumentJson;
  const [measured, setMeasured] = useState('');
  const [slot, setSlot] = useState<number | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const kerf = Number(doc.material?.kerf ?? 0);
  const clearance = Number(doc.fit?.clearance ?? 0);

  const createStrip = () => {
    const documents = stores.documentStore.getState();
    const outcome = documents.apply('addNode', {
      parentId: doc.rootId,
      kind: 'shape',
      name: 'Calibración',
      source: { kind: 'calibration', params: {} },
    });
    if ('errorClass' in outcome) {
      setMessage(outcome.message);
      return;
    }
    stores.viewStore.getState().select(outcome.result.id);
    setMessage('Cortala en la chapa que vas a usar, con esta misma configuración.');
  };

  const applyReadings = () => {
    const change = calibrate(measured, slot, kerf);
    const documents = stores.documentStore.getState();
    if (change.kerf !== undefined || change.clearance !== undefined) {
      // Both readings are one step of the history.
      documents.beginGesture('calibrar');
      try {
        if (change.kerf !== undefined)
          documents.apply('setMaterial', { patch: { kerf: change.kerf } }, 'calibrar');
        if (change.clearance !== undefined) {
          documents.apply('setFit', { patch: { clearance: change.clearance } }, 'calibrar');
        }
      } finally {
        documents.endGesture();
      }
    }
    setMessage(calibrationMessage(change));
  };

  return (
    <section className="inspector-section calibration" data-testid="calibrar">
      <h3>{t('Calibrar')}</h3>
      <button type="button" onClick={createStrip}>
        {t('Crear tira de calibración')}
      </button>
      <p
        className="note"
        title={t(
          'Cortala, medí el largo con calibre y probá cuál ranura entra justo con un recorte de la misma chapa.',
        )}
      >
        {t('Cortá la tira, medí y elegí la ranura que encaja.')}
      </p>
      <label className="control-row with-unit">
        <span>{t('Largo medido')}</span>
        <input
          type="text"
          inputMode="decimal"
          placeholder="120"
          value={measured}
          onChange={(e) => setMeasured(e.target.value)}
        />
        <span className="unit">mm</span>
      </label>
      <label
        className="control-row"
        title={t('El número grabado debajo de la ranura que entró sin forzar')}
      >
        <span>{t('Ranura que entró')}</span>
        <select
          value={slot === null ? '' : String(slot)}
          onChange={(e) => setSlot(e.target.value === '' ? null : Number(e.target.value))}
        >
          <option value="">—</option>
          {Array.from({ length: kStripSlots }, (_, i) => (
            <option key={i} value={i}>
              {`${i} · ${slotClearance(i).toFixed(2)} mm`}
            </option>
          ))}
        </select>
      </label>
      <button
        type="button"
        disabled={measured.trim() === '' && slot === null}
        onClick={applyReadings}
      >
        {t('Aplicar a este material')}
      </button>
      {message && (
        <p className="note" role="status">
          {t(message)}
        </p>
      )}
      <p
        className="note"
        data-testid="calibracion-valores"
        title={t('Cortá la tira en la chapa que vas a usar, con esta misma configuración.')}
      >
        {t('Kerf')} {kerf.toFixed(2)} {t('mm · Holgura')} {clearance.toFixed(2)} mm
      </p>
    </section>
  );
}
