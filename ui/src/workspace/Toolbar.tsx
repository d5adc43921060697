// The assembly view's toolbar: manipulation modes, repeat and modules, the quick-selection strip,
// the crossing diagnosis of two selected nodes, and the see-through, exploded and laid-flat sliders.
import { keyText } from '../commands/keys';
import { useTranslate } from '../i18n';
import { useDocument, useEvaluation, useShell, useStores, useView } from '../state/storesContext';
import type { Gizmo } from '../state/viewStore';
import { crossingDiagnosis, isolate } from './editCommands';
import { ModuleButtons } from '../inspector/patterns/ModuleButtons';
import type { WorkspaceCommands } from './useWorkspaceCommands';

interface SliderProps {
  label: string;
  value: number;
  min: number;
  tip?: string;
  advanced?: boolean;
  onChange: (fraction: number) => void;
}

function Slider({ label, value, min, tip, advanced, onChange }: SliderProps) {
  const t = useTranslate();
  const percent = Math.round(value * 100);
  return (
    <label
      className={advanced ? 'slider solo-avanzado' : 'slider'}
      title={tip ? t(tip) : undefined}
    >
      <span>{t(label)}</span>
      <input
        type="range"
        min={min}
        max={100}
        step={1}
        value={percent}
        aria-label={t(label)}
        onChange={(e) => onChange(Number(e.target.value) / 100)}
      />
      <output>{percent}%</output>
    </label>
  );
}

export function AssemblyToolbar({ commands }: { commands: WorkspaceCommands }) {
  const t = useTranslate();
  const stores = useStores();
  const bindings = useShell((s) => s.bindings);
  const gizmo = useView((s) => s.gizmo);
  const selection = useView((s) => s.selection);
  const selected = useView((s) => s.selected);
  const hiddenCount = useView((s) => s.hidden.size);
  const seeThrough = useView((s) => s.seeThrough);
  const explode = useView((s) => s.explode);
  const plancha = useView((s) => s.plancha);
  const anchors = useView((s) => s.anchors.length);
  const rootId = useDocument((s) => s.present.rootId);
  const selectedName = useDocument((s) => (selected ? s.present.nodes[selected]?.name : undefined));
  const result = useEvaluation((s) => s.result);
  const v = stores.viewStore.getState();
  const nodeSelected = selected !== null && selected !== rootId;
  const mode = (g: Gizmo, label: string, tip: string, disabled = false) => (
    <button
      type="button"
      aria-pressed={gizmo === g}
      className={gizmo === g ? 'active' : undefined}
      title={tip}
      disabled={disabled}
      onClick={() => v.setGizmo(g === 'alinear' && gizmo === 'alinear' ? 'off' : g)}
    >
      {t(label)}
    </button>
  );
  return (
    <div className="toolbar" role="toolbar">
      <div className="group">
        {mode('off', 'Mirar', t('Mirar — sin gizmo, la cámara queda libre'))}
        {mode(
          'translate',
          'Mover',
          `${t('Mover — de a 1 mm')} · ${keyText('mover', bindings)}`,
          selection.length === 0,
        )}
        {mode(
          'rotate',
          'Girar',
          `${t('Girar — de a 15 grados')} · ${keyText('girar', bindings)}`,
          selection.length === 0,
        )}
        {mode(
          'alinear',
          'Alinear caras',
          `${t('Alinear caras: clic en la cara de referencia y después en la cara que se mueve')} · AL`,
        )}
      </div>
      <button
        type="button"
        className="solo-avanzado"
        title={t('Dos placas del mismo plano salen como una sola pieza.')}
        disabled={selection.length !== 2}
        onClick={commands.fusionar}
      >
        {t('Fusionar')}
      </button>
      <button
        type="button"
        disabled={!nodeSelected}
        title={t('La pieza elegida, otras tantas veces; editando el original cambian todas.')}
        onClick={commands.repeat}
      >
        {t('Repetir')}
      </button>
      <ModuleButtons />
      {nodeSelected && (
        <span className="quick-selection">
          <b>{selectedName}</b>
          <button type="button" onClick={() => isolate(stores)}>
            {t('Aislar')}
          </button>
          <button type="button" onClick={() => v.toggleHidden(selected)}>
            {t('Ocultar')}
          </button>
          {hiddenCount > 0 && (
            <button type="button" onClick={() => v.setHidden([])}>
              {t('Mostrar todo')}
            </button>
          )}
        </span>
      )}
      {selection.length === 2 && result && (
        <span className="chip" title={t('Diagnóstico real del solver')} data-testid="diagnosis">
          {t(crossingDiagnosis(result, selection[0]!, selection[1]!))}
        </span>
      )}
      <span className="spacer" />
      <Slider
        label="Ver a través"
        value={seeThrough}
        min={15}
        advanced
        tip="Baja la opacidad de todo. El acrílico ya arranca traslúcido."
        onChange={v.setSeeThrough}
      />
      <Slider label="Despliegue" value={explode} min={0} advanced onChange={v.setExplode} />
      <Slider
        label="Plancha"
        value={plancha}
        min={0}
        tip="Acuesta cada pieza en su lugar del nido, sin cambiar el modelo."
        onChange={v.setPlancha}
      />
      {anchors > 0 && (
        <span className="chip">
          {t(anchors === 1 ? '1 punto · falta el otro' : '2 puntos marcados')}{' '}
          <button type="button" title={t('Soltar los puntos')} onClick={v.clearAnchors}>
            {t('limpiar')}
          </button>
        </span>
      )}
    </div>
  );
}
