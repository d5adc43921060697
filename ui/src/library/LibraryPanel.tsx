// The component library: catalogue entries by group with their previews, and the saved components
// with their operations. A click inserts into the selected group, or into the root.
import { useMemo, useRef, useState } from 'react';
import { CoreError } from '../core/core';
import type { Bundle, CatalogueEntry, Preview } from '../core/queries';
import { useTranslate, type TranslateFn } from '../i18n';
import { useDocument, useStores, useView } from '../state/storesContext';
import { browserStorage } from '../state/storage';
import type { Stores } from '../state/stores';
import { pageRoutes, saveFile } from '../workspace/saveFile';
import { ComponentDataDialog } from './ComponentDataDialog';
import {
  groupOfBundle,
  loadLibrary,
  putBundle,
  removeBundle,
  replaceBundle,
  saveLibrary,
} from './library';
import {
  PreviewCache,
  usePreview,
  useSettledPreviewContext,
  type PreviewContext,
} from './previews';

export const kPartFileAccept = '.varkelpart,application/json,.json';
const kSavedGroup = 'guardados';

function messageOf(error: unknown, fallback: string): string {
  return error instanceof CoreError || error instanceof Error
    ? error.message || fallback
    : fallback;
}

/** The selected node when it is a group, otherwise the root. */
export function insertionTarget(stores: Stores): string {
  const doc = stores.documentStore.getState().present;
  const selected = stores.viewStore.getState().selected;
  const node = selected ? doc.nodes[selected] : undefined;
  return node?.kind === 'group' ? node.id : doc.rootId;
}

export function PreviewPicture({ preview }: { preview: Preview | null | undefined }) {
  if (preview === undefined) return <span className="preview pending" aria-hidden />;
  if (!preview) {
    return (
      <span className="preview placeholder" aria-hidden>
        ·
      </span>
    );
  }
  return (
    <svg className="preview" viewBox="0 0 100 68" preserveAspectRatio="xMidYMid meet" aria-hidden>
      {preview.faces.map((face, i) => (
        <path
          key={i}
          d={face.d}
          fillRule="evenodd"
          style={{ fill: `color-mix(in srgb, var(--cut-soft) ${face.shade}%, black)` }}
        />
      ))}
    </svg>
  );
}

function EntryCard(props: {
  entry: CatalogueEntry;
  context: PreviewContext;
  cache: PreviewCache;
  onInsert: () => void;
}) {
  const t = useTranslate();
  const { entry } = props;
  const preview = usePreview(props.cache, { entry: entry.id }, props.context);
  const tip = entry.params
    ? `${t(entry.about)} · ${t('Sus medidas se ajustan en el panel de la izquierda')}`
    : t(entry.about);
  return (
    <button
      type="button"
      className="library-card"
      title={tip}
      data-tour={`entrada-${entry.id}`}
      data-entry={entry.id}
      onClick={props.onInsert}
    >
      <PreviewPicture preview={preview} />
      <b>{t(entry.name)}</b>
      <small>{t(entry.about)}</small>
    </button>
  );
}

function BundleCard(props: {
  bundle: Bundle;
  context: PreviewContext;
  cache: PreviewCache;
  onInsert: () => void;
}) {
  const t = useTranslate();
  const { bundle } = props;
  const preview = usePreview(props.cache, { bundle }, props.context);
  const about =
    bundle.metadata?.description ||
    t('Componente de {autor}', { autor: bundle.metadata?.author || t('mi biblioteca') });
  return (
    <button
      type="button"
      className="library-card"
      title={bundle.metadata?.description || t('Insertar componente')}
      onClick={props.onInsert}
    >
      <PreviewPicture preview={preview} />
      <b>{bundle.name}</b>
      <small>{about}</small>
    </button>
  );
}

function countText(t: TranslateFn, n: number, one: string, many: string): string {
  return `${n} ${t(n === 1 ? one : many)}`;
}

function SavedCard(props: {
  bundle: Bundle;
  counts: { nodes: number; joints: number };
  onInsert: () => void;
  onDownload: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const t = useTranslate();
  const { bundle, counts } = props;
  return (
    <div className="saved-card" data-bundle={bundle.name}>
      <button type="button" className="saved-body" title={t('Insertar')} onClick={props.onInsert}>
        <span className="node-count">{counts.nodes}</span>
        <b>{bundle.name}</b>
        <small>
          {countText(t, counts.nodes, 'nodo', 'nodos')} ·{' '}
          {countText(t, counts.joints, 'unión', 'uniones')}
        </small>
      </button>
      <span className="saved-actions">
        <button
          type="button"
          title={t('Bajar como archivo .varkelpart')}
          onClick={props.onDownload}
        >
          {t('bajar')}
        </button>
        <button type="button" title={t('Nombre, categoría y autor')} onClick={props.onEdit}>
          {t('datos')}
        </button>
        <button type="button" onClick={props.onDelete}>
          {t('borrar')}
        </button>
      </span>
    </div>
  );
}

export function LibraryPanel() {
  const t = useTranslate();
  const stores = useStores();
  const { session } = stores;
  const catalogue = useMemo(() => session.query('catalogue', {}), [session]);
  const cache = useMemo(() => new PreviewCache(session), [session]);
  const [open, setOpen] = useState<string | null>(null);
  const [saved, setSaved] = useState<Bundle[]>(() => loadLibrary(session, browserStorage));
  const [editing, setEditing] = useState<Bundle | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const present = useDocument((s) => s.present);
  const context = useSettledPreviewContext(present);
  const selected = useView((s) => s.selected);
  const canSave = selected !== null && selected !== present.rootId && !!present.nodes[selected];
  const toast = (text: string) => stores.viewStore.getState().setAviso(text);

  const store = (next: Bundle[]) => {
    setSaved(next);
    saveLibrary(session, browserStorage, next);
  };

  const insertEntry = (entry: CatalogueEntry) => {
    const documents = stores.documentStore.getState();
    try {
      const source = session.query('makeSource', { entry: entry.id });
      const outcome = documents.apply('addNode', {
        parentId: insertionTarget(stores),
        kind: 'shape',
        name: entry.name,
        source,
      });
      if ('errorClass' in outcome) return toast(outcome.message);
      stores.viewStore.getState().select(outcome.result.id);
      toast(t('Insertado «{n}».', { n: t(entry.name) }));
    } catch (error) {
      if (error instanceof Error) toast(error.message);
    }
  };

  const insertBundle = (bundle: Bundle) => {
    const documents = stores.documentStore.getState();
    const outcome = documents.apply('pasteBundle', { parentId: insertionTarget(stores), bundle });
    if ('errorClass' in outcome) return toast(outcome.message);
    stores.viewStore.getState().select(outcome.result.rootId);
    toast(t('Insertado «{n}».', { n: bundle.name }));
  };

  const saveSelection = () => {
    if (!canSave) return;
    try {
      const bundle = session.query('extractBundle', { id: selected });
      const counts = session.query('bundleCounts', { bundle });
      store(putBundle(saved, bundle));
      setOpen(kSavedGroup);
      toast(
        t('Guardado «{n}»: {nodos} nodos, {uniones} uniones.', {
          n: bundle.name,
          nodos: counts.nodes,
          uniones: counts.joints,
        }),
      );
    } catch (error) {
      toast(messageOf(error, 'No pude guardar ese nodo.'));
    }
  };

  const openFile = async (file: File | undefined) => {
    if (!file) return;
    try {
      const bundle = session.query('parsePartFile', { text: await file.text() });
      store(putBundle(saved, bundle));
      setOpen(kSavedGroup);
      toast(t('Cargado «{n}».', { n: bundle.name }));
    } catch (error) {
      toast(messageOf(error, 'No pude leer ese archivo.'));
    }
  };

  const download = async (bundle: Bundle) => {
    const { name, text } = session.query('partFile', { bundle, nowMs: Date.now() });
    const message = await saveFile({ name, type: 'application/json', text }, pageRoutes(window));
    if (message) toast(message);
  };

  const groups = [
    ...catalogue.groups.filter((g) => catalogue.entries.some((e) => e.group === g.id)),
    { id: kSavedGroup, title: 'Guardados' },
  ];
  const countOf = (group: string) =>
    group === kSavedGroup
      ? saved.length
      : catalogue.entries.filter((e) => e.group === group).length +
        saved.filter((b) => groupOfBundle(b) === group).length;

  return (
    <section className="library-panel" data-testid="library">
      <header>
        <h2>{t('Biblioteca')}</h2>
        <small>{t('Piezas y módulos')}</small>
      </header>
      {groups.map((group) => (
        <div key={group.id} className="library-group">
          <button
            type="button"
            className="group-title"
            aria-expanded={open === group.id}
            data-tour={`grupo-${group.id}`}
            onClick={() => setOpen(open === group.id ? null : group.id)}
          >
            {t(group.title)} <span className="count">{countOf(group.id)}</span>
          </button>
          {open === group.id && group.id !== kSavedGroup && (
            <div className="library-grid">
              {catalogue.entries
                .filter((e) => e.group === group.id)
                .map((entry) => (
                  <EntryCard
                    key={entry.id}
                    entry={entry}
                    context={context}
                    cache={cache}
                    onInsert={() => insertEntry(entry)}
                  />
                ))}
              {saved
                .filter((b) => groupOfBundle(b) === group.id)
                .map((bundle) => (
                  <BundleCard
                    key={bundle.name}
                    bundle={bundle}
                    context={context}
                    cache={cache}
                    onInsert={() => insertBundle(bundle)}
                  />
                ))}
            </div>
          )}
          {open === group.id && group.id === kSavedGroup && (
            <div className="library-saved">
              <button
                type="button"
                className="library-card action"
                disabled={!canSave}
                title={t('Guarda el sub-ensamblaje seleccionado, con sus uniones adentro')}
                onClick={saveSelection}
              >
                {t('Guardar selección')}
              </button>
              <button
                type="button"
                className="library-card action"
                title={t('Abrir un archivo .varkelpart y sumarlo a la biblioteca')}
                onClick={() => fileInput.current?.click()}
              >
                {t('Abrir archivo')}
              </button>
              {saved.map((bundle) => (
                <SavedCard
                  key={bundle.name}
                  bundle={bundle}
                  counts={session.query('bundleCounts', { bundle })}
                  onInsert={() => insertBundle(bundle)}
                  onDownload={() => void download(bundle)}
                  onEdit={() => setEditing(bundle)}
                  onDelete={() => {
                    store(removeBundle(saved, bundle.name));
                    toast(t('Borrado «{n}».', { n: bundle.name }));
                  }}
                />
              ))}
            </div>
          )}
        </div>
      ))}
      <input
        ref={fileInput}
        type="file"
        accept={kPartFileAccept}
        hidden
        data-testid="open-part-file"
        onChange={(e) => {
          void openFile(e.target.files?.[0]);
          e.target.value = '';
        }}
      />
      {editing && (
        <ComponentDataDialog
          bundle={editing}
          onCancel={() => setEditing(null)}
          onSave={(edited) => {
            const next = replaceBundle(saved, editing, edited);
            if (!next) {
              toast(t('Ya hay un componente llamado «{n}».', { n: edited.name }));
              return;
            }
            store(next);
            setEditing(null);
            toast(t('Actualizado «{n}».', { n: edited.name }));
          }}
        />
      )}
    </section>
  );
}
