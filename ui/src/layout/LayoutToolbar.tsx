// The cutting stage's toolbar: sheet choice, "Optimizar", "Revisar" and the SVG, DXF and PDF
// exports of the current sheet, with the review and optimise dialogs they open.
import { useState } from 'react';
import type { ReviewItem, SheetLayoutJson } from '../core/types';
import { showsSheets } from '../evaluation/evaluationStore';
import { useTranslate } from '../i18n';
import { useDocument, useEvaluation, useStores, useView } from '../state/storesContext';
import type { WorkspaceCommands } from '../workspace/useWorkspaceCommands';
import { locate } from './locate';
import { OptimizeDialog } from './OptimizeDialog';
import { currentSheetIndex, materialText, sheetMaterial } from './sheetModel';

const kBlocked = 'Hay rasgos rechazados: abrí Revisar antes de cortar';

/** The review of the result shown, read again when the result or the document moves. */
export function useReview(): ReviewItem[] {
  const stores = useStores();
  const result = useEvaluation((s) => s.result);
  const present = useDocument((s) => s.present);
  const hidden = useView((s) => s.hidden);
  const view = useView((s) => s.view);
  const plancha = useView((s) => s.plancha);
  if (!result) return [];
  // The review of the result shown: while the worker computes a newer one, the document that
  // result was made for, so its stored review answers and nothing is evaluated here.
  const doc = stores.scheduler.ownerOf(result) ?? present;
  try {
    return stores.scheduler.reviewOf(doc, hidden, showsSheets({ view, plancha }));
  } catch {
    return [];
  }
}

function ReviewDialog({
  review,
  layout,
  onClose,
}: {
  review: ReviewItem[];
  layout: SheetLayoutJson | null;
  onClose: () => void;
}) {
  const t = useTranslate();
  const stores = useStores();
  const sheets = layout?.sheets.length ?? 0;
  const unplaced = layout?.unplaced.length ?? 0;
  let heading = t(sheets === 1 ? '{n} plancha' : '{n} planchas', { n: sheets });
  if (unplaced > 0) {
    heading += t(unplaced === 1 ? ' · {n} pieza sin ubicar' : ' · {n} piezas sin ubicar', {
      n: unplaced,
    });
  }
  const findPart = (item: ReviewItem) => {
    const doc = stores.documentStore.getState().present;
    const found = locate(item, doc, layout);
    const view = stores.viewStore.getState();
    const hidden = new Set(view.hidden);
    for (const id of [...found.nodes, ...found.groups]) hidden.delete(id);
    view.setHidden(hidden);
    view.expand(found.groups);
    if (found.sheet !== null) view.setSheetIndex(found.sheet);
    else view.setView('ensamble');
    view.select(found.nodes[0] ?? null);
    if (found.nodes.length > 1) {
      view.addToSelection(found.nodes.slice(1));
      stores.viewStore.setState({ selected: found.nodes[0] ?? null });
    }
    view.setAviso(item.title);
    view.requestFrame();
    onClose();
  };
  return (
    <div
      className="backdrop"
      onPointerDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        className="dialog review"
        role="dialog"
        aria-modal="true"
        aria-label={t('Antes de cortar')}
      >
        <h2>{t('Antes de cortar')}</h2>
        <p className="review-heading">{heading}</p>
        <ul className="review-items">
          {review.map((item, i) => (
            <li key={i} className={`review-item ${item.level}`} data-level={item.level}>
              <b>{t(item.title)}</b>
              {item.detail && <small className="mono">{t(item.detail)}</small>}
              {((item.nodeIds?.length ?? 0) > 0 || (item.partIds?.length ?? 0) > 0) && (
                <button type="button" onClick={() => findPart(item)}>
                  {t('Localizar pieza')}
                </button>
              )}
            </li>
          ))}
        </ul>
        <footer>
          <button type="button" onClick={onClose}>
            {t('Cerrar')}
          </button>
        </footer>
      </div>
    </div>
  );
}

export function LayoutToolbar({ commands }: { commands: WorkspaceCommands }) {
  const t = useTranslate();
  const stores = useStores();
  const result = useEvaluation((s) => s.result);
  const present = useDocument((s) => s.present);
  const sheetIndex = useView((s) => s.sheetIndex);
  const review = useReview();
  const [reviewOpen, setReviewOpen] = useState(false);
  const [optimizeOpen, setOptimizeOpen] = useState(false);
  const [calculating, setCalculating] = useState(false);
  const layout = result?.nesting ?? null;
  const sheets = layout?.sheets ?? [];
  const current = currentSheetIndex(layout, sheetIndex);
  const grave = review.filter((i) => i.level === 'grave').length;
  const parts = result?.assembly?.parts.length ?? 0;
  const blocked = current < 0 || grave > 0;
  const cutTip = (format: string) =>
    grave > 0 ? t(kBlocked) : t(`Bajar esta plancha como ${format}, con el kerf ya compensado`);
  const label = (index: number) => {
    const sheet = sheets[index];
    return sheet ? materialText(sheetMaterial(present, sheet.materialId)) : '';
  };
  const reviewOk = grave === 0 || parts === 0;
  return (
    <div className="toolbar layout-toolbar" role="toolbar">
      <span className="tag">
        <span aria-hidden="true">▤</span> {t('Plancha')}
      </span>
      {sheets.length > 1 &&
        sheets.map((_, i) => (
          <button
            key={i}
            type="button"
            className={i === current ? 'sheet-button active' : 'sheet-button'}
            aria-pressed={i === current}
            title={label(i)}
            onClick={() => stores.viewStore.getState().setSheetIndex(i)}
          >
            {i + 1}
          </button>
        ))}
      {current >= 0 && (
        <span className="chip" data-testid="sheet-chip">
          {label(current)}
        </span>
      )}
      <span className="spacer" />
      <button
        type="button"
        disabled={parts === 0 || calculating}
        title={t('Prueba otros acomodos del nido y muestra el resultado antes de aplicarlo.')}
        onClick={() => setOptimizeOpen(true)}
      >
        {t('Optimizar')}
      </button>
      <div className="group" data-tour="export">
        <button
          type="button"
          className={reviewOk ? undefined : 'bad'}
          title={t('Qué se hizo, qué se negó y por qué. Se lee antes de mandar a cortar.')}
          onClick={() => setReviewOpen(true)}
        >
          <span aria-hidden="true">{reviewOk ? '▤' : '⚠'}</span>{' '}
          {reviewOk ? t('Revisar') : t('Revisar · {n}', { n: grave })}
        </button>
        <button
          type="button"
          disabled={blocked}
          title={cutTip('SVG')}
          onClick={() => commands.exportSheet('svg')}
        >
          SVG
        </button>
        <button
          type="button"
          disabled={blocked}
          title={cutTip('DXF')}
          onClick={() => commands.exportSheet('dxf')}
        >
          DXF
        </button>
        <button
          type="button"
          disabled={blocked}
          title={t('Informe PDF de esta plancha')}
          onClick={() => commands.exportSheet('pdf')}
        >
          PDF
        </button>
      </div>
      {reviewOpen && (
        <ReviewDialog review={review} layout={layout} onClose={() => setReviewOpen(false)} />
      )}
      {optimizeOpen && (
        <OptimizeDialog onClose={() => setOptimizeOpen(false)} onRunning={setCalculating} />
      )}
    </div>
  );
}
