// The pattern section at the top of the inspector: a path module, an arc module or a repetition in
// a row or around an axis, with the core's read-outs of its layout.
import type { DocumentJson, NodeJson } from '../../core/types';
import { useTranslate } from '../../i18n';
import { useStores } from '../../state/storesContext';
import { NumberControl } from '../NumberControl';
import { ModuleRows } from './ModuleRows';
import { applyParams, gestureOf, usePatternReadout } from './patternEdits';
import {
  angularLines,
  copiesLine,
  degrees,
  isFullTurn,
  kAxes,
  patternParams,
  radians,
  type PatternParams,
} from './patternLogic';

export function PatternSection({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  const p = patternParams(node);
  if (!p) return null;
  return (
    <section className="inspector-section pattern-section" data-testid="patron">
      {p.mode === 'trazo' ? (
        <PathModule doc={doc} node={node} p={p} />
      ) : (
        <Repetition doc={doc} node={node} p={p} />
      )}
      <CopiesLine count={p.count} />
    </section>
  );
}

function CopiesLine({ count }: { count: number }) {
  const t = useTranslate();
  const line = copiesLine(count);
  return (
    <p className="note" data-testid="copias">
      {t(line.text, line.values)}
    </p>
  );
}

interface Props {
  doc: DocumentJson;
  node: NodeJson;
  p: PatternParams;
}

function PathModule({ doc, node, p }: Props) {
  const t = useTranslate();
  const readout = usePatternReadout(doc, node.id);
  const trace = p.moduleTrace;
  const original = doc.nodes[p.of]?.name ?? '';
  const guide = trace ? (doc.nodes[trace.guide]?.name ?? '') : '';
  return (
    <>
      <h3>{t('Módulo en trazo')}</h3>
      <p className="note">
        {t('Repite')} <b>{original}</b> {t('sobre')} <b>{guide}</b>
        {t('. El original es el módulo 1: editándolo cambian todos.')}
      </p>
      <ModuleRows
        doc={doc}
        node={node}
        p={p}
        countLabel="Total"
        countId="pc"
        max={2000}
        widthStep={0.1}
      />
      {readout && !readout.guideGone && (
        <p className="note" data-testid="separacion">
          {t('Separación calculada:')} {readout.gap.toFixed(2)} mm
        </p>
      )}
      {readout && !readout.guideGone && readout.gap < readout.minGap - 1e-6 && (
        <p className="note warn">
          {t(
            'En las curvas cerradas las caras internas se pisan: hacen falta {g} mm. Bajá la cantidad.',
            { g: readout.minGap.toFixed(2) },
          )}
        </p>
      )}
      {readout && !readout.guideGone && readout.placed < readout.requested && (
        <p className="note warn">
          {t('No entran {n} módulos: caben {m}.', { n: readout.requested, m: readout.placed })}
        </p>
      )}
      {readout?.guideGone && <p className="note warn">{t('El trazo guía ya no está.')}</p>}
      <p className="note">
        {t(
          'Sin deformación: ancho en X local, altura en Y, cara exterior en +Z. La separación sale sola para llenar el trazo; en una figura cerrada, cierra exacto. Todos van al despiece.',
        )}
      </p>
    </>
  );
}

function Repetition({ doc, node, p }: Props) {
  const t = useTranslate();
  const stores = useStores();
  const readout = usePatternReadout(doc, node.id);
  const arc = p.moduleArc;
  const circular = p.mode === 'circular';
  const original = doc.nodes[p.of]?.name ?? '';
  const set = (patch: Partial<PatternParams>, key?: string) =>
    applyParams(stores, node, patch, key ? `${key}:${node.id}` : undefined);
  const lines = angularLines(readout);
  const sweeps = [
    ['Círculo 360°', 360],
    ['Semicírculo 180°', 180],
    ['Arco 90°', 90],
  ] as const;
  const sweep = Math.round(degrees(p.angle) * 1e6) / 1e6;
  return (
    <>
      <h3>{t(arc ? 'Módulo en arco' : 'Repetición')}</h3>
      <p className="note">
        {t('Repite')} <b>{original}</b>
        {t(
          '. Editando el original cambian todas: la copia no es una pieza aparte, es la misma dicha otra vez.',
        )}
      </p>
      {!arc && (
        <div className="control-row button-row">
          <button
            type="button"
            className={!circular ? 'active' : undefined}
            aria-pressed={!circular}
            onClick={() => set({ mode: 'linear' })}
          >
            {t('En fila')}
          </button>
          {!circular &&
            sweeps.map(([label, deg]) => (
              <button
                key={label}
                type="button"
                onClick={() => set({ mode: 'circular', angle: radians(deg), includeEnd: true })}
              >
                {t(label)}
              </button>
            ))}
        </div>
      )}
      {(circular || arc) && (
        <>
          <NumberControl
            id="pc"
            label="Total"
            value={Math.floor(p.count)}
            min={arc ? 3 : 1}
            max={60}
            step={1}
            unit=""
            onChange={(v) => set({ count: Math.round(v) }, 'pc')}
            onGesture={gestureOf(stores, `pc:${node.id}`)}
          />
          {arc && (
            <>
              <NumberControl
                id="arc-width"
                label="Ancho de referencia del módulo"
                value={arc.width}
                min={1}
                max={2000}
                step={1}
                onChange={(v) => set({ moduleArc: { ...arc, width: v } }, 'arc-width')}
                onGesture={gestureOf(stores, `arc-width:${node.id}`)}
              />
              <NumberControl
                id="arc-gap"
                label="Separación"
                value={arc.gap}
                min={0}
                max={200}
                step={0.1}
                decimals={1}
                onChange={(v) => set({ moduleArc: { ...arc, gap: v } }, 'arc-gap')}
                onGesture={gestureOf(stores, `arc-gap:${node.id}`)}
              />
              <p className="note">
                {t(
                  'Sin deformación. Ancho local X; eje de giro local Y del original. Radio calculado según ancho, cantidad y recorrido. Si cambiás el ancho del diseño, actualizá su referencia. Sin encastres automáticos.',
                )}
              </p>
            </>
          )}
          <NumberControl
            id="pa"
            label="Recorrido"
            value={sweep}
            min={1}
            max={360}
            step={1}
            unit="°"
            onChange={(v) => set({ angle: radians(v) }, 'pa')}
            onGesture={gestureOf(stores, `pa:${node.id}`)}
          />
          <div className="control-row button-row">
            {sweeps.map(([label, deg]) => (
              <button
                key={label}
                type="button"
                className={Math.abs(sweep - deg) < 1e-6 ? 'active' : undefined}
                onClick={() => set({ mode: 'circular', angle: radians(deg), includeEnd: true })}
              >
                {t(label)}
              </button>
            ))}
          </div>
          {!isFullTurn(p.angle) && (
            <label className="control-row check-row">
              <input
                type="checkbox"
                checked={p.includeEnd === true}
                onChange={(e) => set({ includeEnd: e.target.checked })}
              />
              {t('Incluir ambos extremos del arco')}
            </label>
          )}
          {!arc && (
            <>
              <div className="control-row button-row">
                <span>{t('Eje')}</span>
                {kAxes.map((a) => (
                  <button
                    key={a}
                    type="button"
                    className={p.axis === a ? 'active' : undefined}
                    aria-pressed={p.axis === a}
                    onClick={() => set({ axis: a })}
                  >
                    {a.toUpperCase()}
                  </button>
                ))}
              </div>
              {kAxes.map((a) => (
                <NumberControl
                  key={a}
                  label={`Centro ${a.toUpperCase()}`}
                  value={p.center[a]}
                  min={-2000}
                  max={2000}
                  step={1}
                  onChange={(v) => set({ center: { ...p.center, [a]: v } }, `pcenter-${a}`)}
                  onGesture={gestureOf(stores, `pcenter-${a}:${node.id}`)}
                />
              ))}
              <p className="note">
                {t(
                  'Centro en los ejes locales de la repetición (por defecto, los del grupo padre). La distancia de la pieza original al eje define el radio. Las copias giran con ella; el original permanece fijo.',
                )}
              </p>
            </>
          )}
          {arc && lines.radius !== null && (
            <p className="note" data-testid="radio-calculado">
              {t('Radio calculado:')} {lines.radius}{' '}
              {t('mm. El centro sigue la posición del original.')}
            </p>
          )}
          {lines.step !== null && (
            <p className="note" data-testid="paso-angular">
              {t('Paso angular:')} {lines.step}
              {t('°. Cantidad incluye el original.')}
            </p>
          )}
        </>
      )}
      {!circular && !arc && (
        <p className="note">
          {t(
            'La fila se ajusta en el panel «Matriz», sobre el visor: número, dirección y distancia, mirando cómo queda.',
          )}
        </p>
      )}
    </>
  );
}
