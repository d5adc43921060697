// "Optimizar planchas": the nesting run again with another goal, turns and spacing, in a worker of
// its own with its progress shown; the result can be stored as the document's nesting options.
import { useEffect, useRef, useState } from 'react';
import type {
  DocumentJson,
  NestingOptionsJson,
  NestingProgress,
  SheetLayoutJson,
} from '../core/types';
import { useTranslate } from '../i18n';
import type { Stores } from '../state/stores';
import { useDocument, useEvaluation, useStores, useView } from '../state/storesContext';
import { startNesting, type NestRun, type NestWorker } from './nestingClient';
import { layoutSummary } from './sheetModel';

type Goal = 'quick' | 'maximum' | 'remnant';
const kGoals: readonly [Goal, string][] = [
  ['quick', 'Rápido'],
  ['maximum', 'Máximo aprovechamiento'],
  ['remnant', 'Dejar un retal grande'],
];
const kDeferMs = 30;

export function clampGap(value: number): number {
  if (!Number.isFinite(value)) return 4;
  return Math.min(30, Math.max(0, value));
}

/** Runs the nesting of the document's parts under the options, off the interface thread. */
export function runNesting(
  stores: Stores,
  doc: DocumentJson,
  hidden: Iterable<string>,
  options: NestingOptionsJson,
  onProgress: (progress: NestingProgress) => void,
): NestRun {
  return startNesting(
    { doc, hidden, options, onProgress },
    {
      createWorker: () => stores.createWorker() as unknown as NestWorker | null,
      nestHere: (job) => {
        const evaluator = stores.core.newEvaluator();
        try {
          evaluator.load(job.doc);
          return evaluator.nest(job.hidden, job.options);
        } finally {
          evaluator.dispose();
        }
      },
    },
  );
}

interface Outcome {
  layout: SheetLayoutJson;
  key: string;
  doc: DocumentJson;
}

export function OptimizeDialog({
  onClose,
  onRunning,
}: {
  onClose: () => void;
  onRunning: (running: boolean) => void;
}) {
  const t = useTranslate();
  const stores = useStores();
  const present = useDocument((s) => s.present);
  const hidden = useView((s) => s.hidden);
  const current = useEvaluation((s) => s.result?.nesting ?? null);
  const [goal, setGoal] = useState<Goal>('maximum');
  const [rotate, setRotate] = useState(true);
  const [gap, setGap] = useState(4);
  const [gapText, setGapText] = useState('4');
  const [running, setRunning] = useState(false);
  const [progress, setProgress] = useState<NestingProgress | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const run = useRef<NestRun | null>(null);
  const options: NestingOptionsJson = { mode: goal, allowRotate: rotate, gap };
  const key = JSON.stringify(options);
  const matching = outcome && outcome.key === key && outcome.doc === present ? outcome : null;
  // A run still going when the dialog goes is stopped; nobody reads its answer.
  useEffect(() => () => run.current?.cancel(), []);
  useEffect(() => onRunning(running), [running, onRunning]);

  const calculate = () => {
    setRunning(true);
    setProgress(null);
    const doc = present;
    const wanted = options;
    const wantedKey = key;
    setTimeout(() => {
      const started = runNesting(stores, doc, hidden, wanted, setProgress);
      run.current = started;
      started.done
        .then((layout) => setOutcome({ layout, key: wantedKey, doc }))
        .catch((error: unknown) => {
          window.alert(error instanceof Error ? error.message : String(error));
        })
        .finally(() => {
          if (run.current === started) run.current = null;
          setRunning(false);
        });
    }, kDeferMs);
  };

  const apply = () => {
    if (!matching) return;
    stores.documentStore
      .getState()
      .apply('setDocumentField', { key: 'nestingOptions', value: { ...options } }, null);
    stores.viewStore.getState().setSheetIndex(0);
    onClose();
  };

  const summary = (layout: SheetLayoutJson) => t(layoutSummary(layout));

  return (
    <div className="backdrop">
      <div
        className="dialog optimize"
        role="dialog"
        aria-modal="true"
        aria-label={t('Optimizar planchas')}
      >
        <h2>{t('Optimizar planchas')}</h2>
        <fieldset disabled={running}>
          <label>
            <span>{t('Objetivo')}</span>
            <select value={goal} onChange={(e) => setGoal(e.target.value as Goal)}>
              {kGoals.map(([value, name]) => (
                <option key={value} value={value}>
                  {t(name)}
                </option>
              ))}
            </select>
          </label>
          <label className="check">
            <input type="checkbox" checked={rotate} onChange={(e) => setRotate(e.target.checked)} />
            <span>{t('Permitir giros de 90°')}</span>
          </label>
          <label>
            <span>{t('Separación (mm)')}</span>
            <input
              type="number"
              min={0}
              max={30}
              step={0.1}
              value={gapText}
              onChange={(e) => {
                setGapText(e.target.value);
                const read = Number(e.target.value.replace(',', '.'));
                if (e.target.value.trim() !== '' && Number.isFinite(read)) setGap(clampGap(read));
              }}
              onBlur={() => setGapText(String(gap))}
            />
          </label>
        </fieldset>
        <p className="note">
          {t(
            'Retal grande intenta concentrar las piezas en una franja. El resultado es una búsqueda, no un óptimo garantizado.',
          )}
        </p>
        <p className="note">
          {t(
            'El núcleo respeta además el mínimo de separación del corte. Desactivá giros para conservar orientación.',
          )}
        </p>
        <p data-testid="before">
          <b>{t('Antes:')}</b> {current ? summary(current) : '—'}
        </p>
        {matching && (
          <p data-testid="after">
            <b>{t('Después:')}</b> {summary(matching.layout)}
          </p>
        )}
        {running && (
          <div className="nest-progress" data-testid="nest-progress">
            <progress max={1} value={progress?.fraction ?? 0} />
            <span>{Math.round((progress?.fraction ?? 0) * 100)}%</span>
          </div>
        )}
        <footer>
          <button type="button" className="primary" disabled={running} onClick={calculate}>
            {running ? t('Calculando…') : t('Calcular')}
          </button>
          <button
            type="button"
            disabled={running || !matching || matching.layout.unplaced.length > 0}
            onClick={apply}
          >
            {t('Aplicar')}
          </button>
          <button
            type="button"
            onClick={() => {
              // While the search runs this stops it: the best layout so far comes back.
              if (run.current) run.current.cancel();
              else if (!running) onClose();
            }}
          >
            {t('Cancelar')}
          </button>
        </footer>
      </div>
    </div>
  );
}
