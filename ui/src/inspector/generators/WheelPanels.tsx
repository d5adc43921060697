// Gears and wheels: the gear, the flat wheel, the wheel with a tire and the laminated wheel. Their
// diameters and rings come from the core; a laminated wheel's change is built first and refused
// when the generator cannot make it.
import { useState } from 'react';
import type { JsonObject, NodeJson } from '../../core/types';
import { useTranslate } from '../../i18n';
import { useStores } from '../../state/storesContext';
import {
  FlagControl,
  fixed,
  Note,
  PanelSection,
  ParamControl,
  paramsOf,
  Readout,
  useParamWriter,
  type PanelProps,
} from './common';
import { gearBoreMax, num, rimHoles, wheelRanges, wheelSpokes, withTireLayers } from './ranges';

const mm1 = (x: number | undefined) => (x === undefined ? '' : `${fixed(x, 1)} mm`);

export function GearPanel({ node, readouts }: PanelProps) {
  const t = useTranslate();
  const params = paramsOf(node);
  const root = readouts?.rootRadius ?? 0;
  return (
    <PanelSection heading="Engranaje" kind="gear">
      <ParamControl
        node={node}
        param="teeth"
        label="Dientes"
        value={num(params, 'teeth', 16)}
        min={8}
        max={120}
        unit=""
      />
      <ParamControl
        node={node}
        param="module"
        label="Módulo"
        value={num(params, 'module', 4)}
        min={1}
        max={12}
        step={0.25}
        decimals={2}
      />
      <ParamControl
        node={node}
        param="bore"
        label="Eje"
        value={num(params, 'bore', 0)}
        min={0}
        max={gearBoreMax(root)}
        step={0.5}
      />
      {readouts?.pitchDiameter !== undefined && (
        <>
          <Readout
            label="Ø primitivo"
            value={mm1(readouts.pitchDiameter)}
            testid="gear-primitivo"
          />
          <Readout label="Ø exterior" value={mm1(readouts.outerDiameter)} testid="gear-exterior" />
          <Readout
            label="Entre centros, con otra igual"
            value={mm1(readouts.centreDistance)}
            testid="gear-centros"
          />
        </>
      )}
      <Note>{t('El módulo tiene que coincidir entre dos ruedas para que engranen.')}</Note>
    </PanelSection>
  );
}

export function WheelPanel({ node, readouts }: PanelProps) {
  const params = paramsOf(node);
  const outer = num(params, 'outer', 60);
  const inner = num(params, 'inner', 44);
  const lugs = num(params, 'lugs', 18);
  const tread = num(params, 'tread', 6);
  const spokes = num(params, 'spokes', 6);
  const hubRadius = (readouts?.hubDiameter ?? 2 * (num(params, 'bore', 5) / 2 + 7)) / 2;
  const r = wheelRanges({ outer, inner, tread, hubRadius });
  return (
    <PanelSection heading="Rueda" kind="wheel">
      <ParamControl
        node={node}
        param="outer"
        label="Radio exterior"
        value={outer}
        min={10}
        max={300}
      />
      <ParamControl node={node} param="inner" label="Radio interior" value={inner} {...r.inner} />
      <ParamControl node={node} param="lugs" label="Tacos" value={lugs} min={0} max={60} unit="" />
      {lugs > 0 && (
        <ParamControl
          node={node}
          param="tread"
          label="Taco"
          value={tread}
          {...r.tread}
          step={0.5}
        />
      )}
      <ParamControl
        node={node}
        param="spokes"
        label="Radios"
        value={spokes}
        min={0}
        max={16}
        unit=""
        next={(v) => ({ ...params, spokes: wheelSpokes(v) })}
      />
      {spokes > 0 && (
        <ParamControl
          node={node}
          param="spokeWidth"
          label="Ancho de radio"
          value={num(params, 'spokeWidth', 7)}
          min={2}
          max={30}
          step={0.5}
        />
      )}
      <ParamControl
        node={node}
        param="bore"
        label="Eje"
        value={num(params, 'bore', 5)}
        {...r.bore}
        step={0.5}
      />
      {readouts?.outerDiameter !== undefined && (
        <>
          <Readout label="Ø exterior" value={mm1(readouts.outerDiameter)} testid="rueda-exterior" />
          <Readout label="Aro" value={mm1(readouts.ring)} testid="rueda-aro" />
          <Readout label="Ø cubo" value={mm1(readouts.hubDiameter)} testid="rueda-cubo" />
        </>
      )}
    </PanelSection>
  );
}

const spokeStyles = [
  {
    id: 'deportivo',
    label: 'Deportivos',
    tip: 'Dos brazos finos por rayo, curvados hacia el mismo lado',
  },
  { id: 'y', label: 'En Y', tip: 'Cada rayo se abre en dos a mitad de camino' },
  { id: 'recto', label: 'Rectos', tip: 'Una barra por rayo, que se afina hacia el aro' },
];

export function TireWheelPanel({ doc, node, readouts }: PanelProps) {
  const t = useTranslate();
  const { writeParams } = useParamWriter(node);
  const params = paramsOf(node);
  const thickness = readouts?.thickness ?? doc.material.thickness;
  const diameter = num(params, 'diameter', 70);
  const layers = num(params, 'layers', 4);
  const style = typeof params.spokeStyle === 'string' ? params.spokeStyle : 'deportivo';
  const width = (layers + 2) * thickness;
  return (
    <PanelSection heading="Rueda con neumático" kind="tire-wheel">
      <ParamControl
        node={node}
        param="diameter"
        label="Diámetro"
        value={diameter}
        min={40}
        max={300}
      />
      <ParamControl
        node={node}
        param="band"
        label="Ancho del anillo"
        value={num(params, 'band', 12)}
        min={3 * thickness}
        max={diameter / 3}
        step={0.5}
      />
      <ParamControl
        node={node}
        param="layers"
        label="Anillos"
        value={layers}
        min={1}
        max={12}
        unit=""
        next={(v) => withTireLayers(params, v)}
      />
      <Note testid="ancho-rueda">
        {t(`Ancho de la rueda: ${Number(width.toFixed(6))} mm con los dos costados.`)}
      </Note>
      <ParamControl
        node={node}
        param="lugs"
        label="Tacos"
        value={num(params, 'lugs', 24)}
        min={0}
        max={60}
        unit=""
      />
      <ParamControl
        node={node}
        param="tread"
        label="Profundidad de taco"
        value={num(params, 'tread', 1)}
        min={0.5}
        max={3}
        step={0.5}
      />
      <div className="control-row button-row" role="group">
        {spokeStyles.map((s) => (
          <button
            key={s.id}
            type="button"
            className={style === s.id ? 'active' : undefined}
            aria-pressed={style === s.id}
            title={t(s.tip)}
            onClick={() => writeParams({ ...params, spokeStyle: s.id }, `spokeStyle:${node.id}`)}
          >
            {t(s.label)}
          </button>
        ))}
      </div>
      <ParamControl
        node={node}
        param="spokes"
        label="Rayos"
        value={num(params, 'spokes', 5)}
        min={3}
        max={12}
        unit=""
      />
      <ParamControl
        node={node}
        param="rimLayers"
        label="Capas de llanta"
        value={num(params, 'rimLayers', 2)}
        min={1}
        max={layers}
        unit=""
      />
      <Note>
        {t('La llanta va hundida en el hueco del neumático, apoyada en el costado interior.')}
      </Note>
      <ParamControl
        node={node}
        param="staves"
        label="Listones"
        value={num(params, 'staves', 4)}
        min={3}
        max={8}
        unit=""
      />
      <FlagControl node={node} param="lock" label="Traba" on={params.lock !== false} />
      <Note>
        {t(
          'Los listones atraviesan el neumático y se traban afuera, sin pegamento. El cubo va macizo: el agujero del giro lo abre el eje o pasador que le pongas.',
        )}
      </Note>
    </PanelSection>
  );
}

/**
 * A change that the generator builds first: the parameters to store, or null after showing why
 * it cannot be made.
 */
export function useCheckedChange(node: NodeJson) {
  const stores = useStores();
  const [error, setError] = useState<string | null>(null);
  const check = (params: Record<string, unknown>): Record<string, unknown> | null => {
    const source = { ...(node.source ?? {}), params } as JsonObject;
    let message: string | null;
    try {
      message = stores.session.query('checkSource', { id: node.id, source }).message;
    } catch {
      message = '';
    }
    if (message !== null) {
      setError(message || 'Medida inválida');
      return null;
    }
    return params;
  };
  return { error, check, clear: () => setError(null) };
}

export function LaminatedWheelPanel({ doc, node, readouts }: PanelProps) {
  const t = useTranslate();
  const params = paramsOf(node);
  const thickness = readouts?.thickness ?? doc.material.thickness;
  const { error, check, clear } = useCheckedChange(node);
  const diameter = num(params, 'diameter', 100);
  const tread = num(params, 'tread', 2);
  const layers = num(params, 'layers', 5);
  const control = (
    param: string,
    label: string,
    value: number,
    min: number,
    max: number,
    step: number,
    store: (v: number) => number = (v) => v,
  ) => (
    <ParamControl
      key={param}
      node={node}
      param={param}
      label={label}
      value={value}
      min={min}
      max={max}
      step={step}
      unit=""
      decimals={step < 1 ? 2 : 0}
      keyPrefix={`wheel:${node.id}:${param}`}
      next={(v) => check({ ...params, [param]: store(v) })}
      onApplied={clear}
    />
  );
  return (
    <PanelSection heading="Rueda avanzada · laminada" kind="laminated-wheel">
      {control('diameter', 'Diámetro (mm)', diameter, 20, 500, 1)}
      {control('layers', 'Capas', layers, 3, 15, 1)}
      {control('lugs', 'Tacos', num(params, 'lugs', 16), 6, 48, 1)}
      {control('tread', 'Relieve (mm)', tread, 0.1, thickness, 0.1)}
      {control('bore', 'Eje (diámetro mm)', num(params, 'bore', 5), 0, 50, 0.5)}
      {control(
        'alignmentDiameter',
        'Espigas (diámetro mm; 0 sin agujeros)',
        num(params, 'alignmentDiameter', 0),
        0,
        20,
        0.5,
      )}
      {control(
        'rimDiameter',
        'Diámetro del rin (mm)',
        num(params, 'rimDiameter', 0.8 * diameter),
        10,
        diameter - 2 * tread,
        1,
      )}
      {control(
        'rimHoles',
        'Perforaciones del rin (0 o 3–16)',
        num(params, 'rimHoles', 0),
        0,
        16,
        1,
        rimHoles,
      )}
      {control(
        'rimHoleDiameter',
        'Diámetro de perforaciones (mm)',
        num(params, 'rimHoleDiameter', 0.08 * diameter),
        0.5,
        30,
        0.5,
      )}
      {control(
        'stagger',
        'Desfase de tacos (0–1; 0.5 medio paso)',
        num(params, 'stagger', 0),
        0,
        1,
        0.05,
      )}
      {error !== null && (
        <small className="note error" data-testid="generador-error">
          {t(error)}
        </small>
      )}
      <Note testid="ancho-total">
        {t('Ancho total:')} {(layers * thickness).toFixed(2)} {t('mm ·')} {layers} {t('piezas de')}{' '}
        {thickness} {t('mm.')}
      </Note>
      <Note>
        {t(
          'Banda alternada y rin perforado. Los agujeros permanecen alineados en todas las capas. Las espigas alinean; las capas requieren pegado. Probá resistencia y eje en tu material.',
        )}
      </Note>
    </PanelSection>
  );
}
