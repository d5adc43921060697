// "Datos del componente": the name, library, author, release, description and licence of a saved
// component.
import { useState } from 'react';
import type { Bundle } from '../core/queries';
import { useTranslate } from '../i18n';
import { bundleKind, type BundleKind } from './library';

const kDefaultRelease = '1.0.0';
const kDefaultLicense = 'Todos los derechos reservados';

export interface ComponentData {
  name: string;
  kind: BundleKind;
  author: string;
  release: string;
  description: string;
  license: string;
}

export function initialData(bundle: Bundle): ComponentData {
  const m = bundle.metadata ?? {};
  return {
    name: bundle.name,
    kind: bundleKind(bundle),
    author: m.author ?? '',
    release: m.release ?? kDefaultRelease,
    description: m.description ?? '',
    license: m.license ?? kDefaultLicense,
  };
}

/** The bundle with the dialog's data: the trimmed name (the old one when empty) and the metadata. */
export function withData(bundle: Bundle, data: ComponentData): Bundle {
  const metadata: Bundle['metadata'] = { kind: data.kind };
  for (const key of ['author', 'release', 'description', 'license'] as const) {
    metadata[key] = data[key].trim();
  }
  return { ...bundle, name: data.name.trim() || bundle.name, metadata };
}

export function ComponentDataDialog(props: {
  bundle: Bundle;
  onCancel: () => void;
  onSave: (bundle: Bundle) => void;
}) {
  const t = useTranslate();
  const [data, setData] = useState(() => initialData(props.bundle));
  const field = (key: 'name' | 'author' | 'release' | 'license', label: string, limit: number) => (
    <label>
      {t(label)}
      <input
        type="text"
        value={data[key]}
        maxLength={limit}
        onChange={(e) => setData({ ...data, [key]: e.target.value })}
      />
    </label>
  );
  return (
    <div className="backdrop" onClick={props.onCancel}>
      <div
        className="dialog component-data"
        role="dialog"
        aria-label={t('Datos del componente')}
        onClick={(e) => e.stopPropagation()}
      >
        <h3>{t('Datos del componente')}</h3>
        {field('name', 'Nombre', 100)}
        <label>
          {t('Biblioteca')}
          <select
            value={data.kind}
            onChange={(e) => setData({ ...data, kind: e.target.value as BundleKind })}
          >
            <option value="piece">{t('Piezas')}</option>
            <option value="structure">{t('Componentes')}</option>
          </select>
        </label>
        {field('author', 'Autor', 100)}
        {field('release', 'Versión', 30)}
        <label>
          {t('Descripción')}
          <textarea
            value={data.description}
            maxLength={500}
            onChange={(e) => setData({ ...data, description: e.target.value })}
          />
        </label>
        {field('license', 'Licencia', 100)}
        <div className="dialog-buttons">
          <button type="button" onClick={props.onCancel}>
            {t('Cancelar')}
          </button>
          <button
            type="button"
            className="primary"
            onClick={() => props.onSave(withData(props.bundle, data))}
          >
            {t('Guardar')}
          </button>
        </div>
      </div>
    </div>
  );
}
