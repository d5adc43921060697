// The living-hinge panel: the surface the strip bends onto and its hinge pattern, with the
// core's read-outs of the unrolled blank and of the slits.
import { useMemo } from 'react';
import type { DocumentJson, JsonObject, NodeJson } from '../../core/types';
import { useTranslate } from '../../i18n';
import { useStores } from '../../state/storesContext';
import { NumberControl } from '../NumberControl';

const kFamilies = [
  ['recta', 'Línea recta'],
  ['rombo', 'Rombo'],
  ['elipse', 'Elipse apuntada'],
  ['onda', 'Onda'],
  ['serpentina', 'Serpentina'],
] as const;

const kSides = [
  ['outer', 'Cara externa · crece hacia adentro'],
  ['center', 'Centro del espesor'],
  ['inner', 'Cara interna · crece hacia afuera'],
] as const;

const num = (v: unknown): number | undefined =>
  typeof v === 'number' && Number.isFinite(v) ? v : undefined;

export function FlexPanel({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  const t = useTranslate();
  const stores = useStores();
  const source = node.source!;
  const params = (source.params ?? {}) as JsonObject;
  const surface = (params.surface ?? {}) as JsonObject;
  const pattern = (params.pattern ?? {}) as JsonObject;
  const readout = useMemo(() => {
    try {
      return stores.session.query('flexReadout', { id: node.id });
    } catch {
      return null;
    }
  }, [doc, node.id, stores]);
  const read = readout?.pattern;
  const drawn = surface.kind === 'sketch';
  const side = typeof surface.face === 'string' ? surface.face : '';
  const solid = params.solid === true;
  const family = typeof pattern.family === 'string' ? pattern.family : 'recta';
  const curvesOnly = drawn && side !== '' && params.slitZones === 'curves';

  const set = (next: JsonObject, key?: string) =>
    stores.documentStore
      .getState()
      .apply(
        'updateNode',
        { id: node.id, set: { source: { ...source, params: { ...params, ...next } } } },
        key ? `${key}:${node.id}` : null,
      );
  const setSurface = (patch: JsonObject, key?: string) =>
    set({ surface: { ...surface, ...patch } }, key);
  const setPattern = (patch: JsonObject, key?: string) =>
    set({ pattern: { ...pattern, ...patch } }, key);
  const gesture = (key: string) => (phase: 'start' | 'end') => {
    const documents = stores.documentStore.getState();
    if (phase === 'start') documents.beginGesture(`${key}:${node.id}`);
    else documents.endGesture();
  };
  const number = (
    id: string,
    label: string,
    value: number,
    min: number,
    max: number,
    step: number,
    onChange: (v: number) => void,
    unit = 'mm',
  ) => (
    <NumberControl
      key={id}
      id={id}
      label={label}
      value={value}
      min={min}
      max={max}
      step={step}
      unit={unit}
      decimals={step < 1 ? 1 : 0}
      onChange={onChange}
      onGesture={gesture(id)}
    />
  );
  const angle = num(surface.angle) ?? Math.PI;
  const width = num(params.width) ?? 0;
  const hinge = readout?.hinge;
  return (
    <>
      <section className="inspector-section" data-testid="panel-superficie">
        <h3>{t('Superficie')}</h3>
        {drawn ? (
          <>
            <div className="control-row">
              <span>{t('Forma')}</span>
              <b>{t('Curva dibujada')}</b>
            </div>
            <label className="control-row">
              {t('Lado')}
              <select
                value={side}
                onChange={(e) => {
                  const next = { ...surface };
                  if (e.target.value) next.face = e.target.value;
                  else delete next.face;
                  set({ surface: next });
                }}
              >
                {side === '' && <option value="">{t('Como se trazó')}</option>}
                {kSides.map(([value, label]) => (
                  <option key={value} value={value}>
                    {t(label)}
                  </option>
                ))}
              </select>
            </label>
          </>
        ) : (
          <>
            <label className="control-row">
              {t('Forma')}
              <select
                value={surface.kind === 'cone' ? 'cone' : 'cylinder'}
                onChange={(e) =>
                  set({
                    surface:
                      e.target.value === 'cone'
                        ? { kind: 'cone', radius0: 25, radius1: 45, angle: Math.PI }
                        : { kind: 'cylinder', radius: 30, angle: Math.PI },
                  })
                }
              >
                <option value="cylinder">{t('Cilindro')}</option>
                <option value="cone">{t('Cono')}</option>
              </select>
            </label>
            {surface.kind === 'cone' ? (
              <>
                {number('radius0', 'Radio abajo', num(surface.radius0) ?? 25, 2, 300, 1, (v) =>
                  setSurface({ radius0: v }, 'radius0'),
                )}
                {number('radius1', 'Radio arriba', num(surface.radius1) ?? 45, 2, 300, 1, (v) =>
                  setSurface({ radius1: v }, 'radius1'),
                )}
              </>
            ) : (
              number('radius', 'Radio', num(surface.radius) ?? 30, 5, 300, 1, (v) =>
                setSurface({ radius: v }, 'radius'),
              )
            )}
            {number(
              'sweep',
              'Barrido',
              Math.round((angle * 180) / Math.PI),
              15,
              360,
              5,
              (v) => setSurface({ angle: (v * Math.PI) / 180 }, 'sweep'),
              '°',
            )}
          </>
        )}
        {number('width', drawn ? 'Altura' : 'Ancho', width, 10, 400, 1, (v) =>
          set({ width: v }, 'width'),
        )}
        {readout?.developed !== undefined && (
          <dl className="readouts" data-testid="superficie-lecturas">
            <dt>{t('Desplegado')}</dt>
            <dd>{readout.developed.toFixed(1)} mm</dd>
            <dt>{t('Plancha')}</dt>
            <dd>
              {readout.developed.toFixed(0)} × {(readout.width ?? width).toFixed(0)}
            </dd>
            <dt>{t('Fibra neutra')}</dt>
            <dd>+{(readout.neutral ?? 0).toFixed(2)} mm</dd>
            {readout.outerRadius !== undefined && (
              <>
                <dt>{t('Radio externo')}</dt>
                <dd>{readout.outerRadius.toFixed(0)} mm</dd>
              </>
            )}
          </dl>
        )}
      </section>
      <section className="inspector-section" data-testid="panel-bisagra">
        <h3>{t('Bisagra')}</h3>
        <label className="control-row check-row">
          <input
            id="solid"
            type="checkbox"
            checked={solid}
            onChange={(e) => set({ solid: e.target.checked })}
          />
          {t('Sin hendiduras')}
        </label>
        {drawn && side !== '' && (
          <label className="control-row">
            {t('Hendiduras')}
            <select
              id="slitZones"
              value={params.slitZones === 'curves' ? 'curves' : 'all'}
              onChange={(e) => set({ slitZones: e.target.value })}
            >
              <option value="curves">{t('Sólo en curvas')}</option>
              <option value="all">{t('Toda la tira')}</option>
            </select>
          </label>
        )}
        <label className="control-row">
          {t('Patrón')}
          <select
            id="family"
            value={family}
            onChange={(e) => set({ pattern: { family: e.target.value } })}
          >
            {kFamilies.map(([value, label]) => (
              <option key={value} value={value}>
                {t(label)}
              </option>
            ))}
          </select>
        </label>
        {(family === 'rombo' || family === 'elipse') &&
          number(
            'cutWidth',
            'Ancho del corte',
            num(pattern.cutWidth) ?? read?.cutWidth ?? 1.5,
            0.5,
            6,
            0.1,
            (v) => setPattern({ cutWidth: v }, 'cutWidth'),
          )}
        {number(
          'pitch',
          'Paso entre columnas',
          num(pattern.pitch) ?? read?.pitch ?? 4,
          1.5,
          15,
          0.1,
          (v) => setPattern({ pitch: v }, 'pitch'),
        )}
        {family === 'onda' && (
          <>
            {number(
              'amplitude',
              'Amplitud de la onda',
              num(pattern.amplitude) ?? read?.amplitude ?? 0.8,
              0.2,
              3,
              0.1,
              (v) => setPattern({ amplitude: v }, 'amplitude'),
            )}
            {number(
              'wavelength',
              'Largo de onda',
              num(pattern.wavelength) ?? read?.wavelength ?? 5,
              2,
              20,
              0.5,
              (v) => setPattern({ wavelength: v }, 'wavelength'),
            )}
          </>
        )}
        {number(
          'bridge',
          family === 'serpentina' ? 'Vuelta' : 'Ligamento',
          num(pattern.bridge) ?? read?.bridge ?? 3,
          0.5,
          12,
          0.5,
          (v) => setPattern({ bridge: v }, 'bridge'),
        )}
        {curvesOnly && (
          <label
            className="control-row check-row"
            title={t('Cada curva junta sus columnas lo que su radio pide; el paso es el máximo')}
          >
            <input
              id="graded"
              type="checkbox"
              checked={pattern.graded === true}
              onChange={(e) => setPattern({ graded: e.target.checked })}
            />
            {t('Densidad graduada')}
          </label>
        )}
        {family !== 'serpentina' &&
          number(
            'slits',
            'Hendiduras por columna',
            num(pattern.slits) ?? read?.slits ?? 3,
            1,
            8,
            1,
            (v) => setPattern({ slits: Math.round(v) }, 'slits'),
            '',
          )}
        {number(
          'margin',
          'Margen sólido',
          num(pattern.margin) ?? read?.margin ?? 4,
          0,
          40,
          1,
          (v) => setPattern({ margin: v }, 'margin'),
        )}
        {!solid && hinge && (
          <dl className="readouts" data-testid="bisagra-lecturas">
            <dt>{t('Columnas')}</dt>
            <dd>{hinge.columns}</dd>
            {hinge.zones !== undefined ? (
              <>
                <dt>{t('Zonas flexibles')}</dt>
                <dd>{hinge.zones}</dd>
              </>
            ) : (
              <>
                <dt>{t('Paso real')}</dt>
                <dd>{hinge.pitch.toFixed(2)} mm</dd>
              </>
            )}
            <dt>{t('Hendiduras')}</dt>
            <dd>{hinge.slits}</dd>
            <dt>{t('Corte extra')}</dt>
            <dd>{hinge.cutMetres.toFixed(2)} m</dd>
            {hinge.minRadius !== undefined && (
              <>
                <dt
                  title={t(
                    'Estimado por la torsión de los ligamentos; se ajusta con cortes reales',
                  )}
                >
                  {t('Radio mínimo ≈')}
                </dt>
                <dd>{hinge.minRadius.toFixed(1)} mm</dd>
              </>
            )}
            <dt>{t('Ligamento real')}</dt>
            <dd>{hinge.ligament.toFixed(2)} mm</dd>
          </dl>
        )}
        {(readout?.warnings.length ?? 0) > 0 && (
          <ul className="warnings" data-testid="bisagra-avisos">
            {readout!.warnings.map((w) => (
              <li key={w}>{t(w)}</li>
            ))}
          </ul>
        )}
      </section>
    </>
  );
}
