// Axle, locking pin, frame, house, waffle and panel tube: hand-made panels whose figures either
// follow the thickness or come from the core.
import type { NodeJson } from '../../core/types';
import { useTranslate } from '../../i18n';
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
import { axleDiscs, frameBorderMax, num, pinLayers, tubeArc, withFrameSize } from './ranges';
import { useCheckedChange } from './WheelPanels';

/** A number written as the page writes lengths: no trailing zeros, no float noise. */
const plain = (x: number) => String(Number(x.toFixed(6)));

export function AxlePanel({ doc, node, readouts }: PanelProps) {
  const t = useTranslate();
  const { writeParams } = useParamWriter(node);
  const params = paramsOf(node);
  const thickness = readouts?.thickness ?? doc.material.thickness;
  const square = params.profile === 'square';
  const diameter = num(params, 'diameter', 3);
  const length = num(params, 'length', 40);
  const stops = params.stops !== false;
  const cut = params.cut === true;
  const profile = (value: 'round' | 'square') => (
    <button
      type="button"
      className={(value === 'square') === square ? 'active' : undefined}
      aria-pressed={(value === 'square') === square}
      onClick={() => writeParams({ ...params, profile: value }, `profile:${node.id}`)}
    >
      {t(value === 'square' ? 'Cuadrado' : 'Redondo')}
    </button>
  );
  return (
    <PanelSection heading="Eje" kind="axle">
      <div className="control-row button-row" role="group">
        {profile('round')}
        {profile('square')}
      </div>
      <Note>{t('Cuadrado: el tope lo traba. Redondo: gira en todo lo que cruza.')}</Note>
      <ParamControl
        node={node}
        param="diameter"
        label={square ? 'Lado' : 'Diámetro'}
        value={diameter}
        min={2}
        max={20}
        step={0.5}
      />
      <ParamControl node={node} param="length" label="Largo" value={length} min={5} max={400} />
      <FlagControl node={node} param="stops" label="Topes" on={stops} />
      {stops && <Note>{t('Los topes lo retienen: entran a presión.')}</Note>}
      <FlagControl node={node} param="cut" label="Cortarlo" on={cut} />
      <Note testid="eje-nota">
        {cut
          ? t(
              `${axleDiscs(length, thickness)} discos de ${plain(thickness)} mm para apilar y pegar. Un laser no corta un cilindro: esto es para cuando no conseguis varilla.`,
            )
          : t(
              `Comprado: no ocupa lugar en la plancha, pero los agujeros y los topes se hacen igual. Una varilla de ${plain(diameter)} mm sale mas redonda que discos apilados, y es lo normal.`,
            )}
      </Note>
    </PanelSection>
  );
}

export function PinPanel({ doc, node, readouts }: PanelProps) {
  const t = useTranslate();
  const params = paramsOf(node);
  const thickness = readouts?.thickness ?? doc.material.thickness;
  const length = num(params, 'length', 12);
  const lock = params.lock !== false;
  const layers = pinLayers(length, thickness);
  const capas = layers > 0 ? ` · ${layers} capas de ${plain(thickness)} mm` : '';
  const tk = plain(thickness);
  return (
    <PanelSection heading="Pasador con traba" kind="pin">
      <ParamControl
        node={node}
        param="length"
        label="Largo útil"
        value={length}
        min={thickness}
        max={120}
        step={0.5}
      />
      <Note testid="pasador-nota">
        {t(
          `Atraviesa ${plain(length)} mm${capas}. Sección ${tk} × ${tk} mm: el espesor del material.`,
        )}
      </Note>
      <ParamControl
        node={node}
        param="headWidth"
        label="Ancho de cabeza"
        value={num(params, 'headWidth', 2 * thickness)}
        min={1.5 * thickness}
        max={5 * thickness}
        step={0.5}
      />
      <FlagControl node={node} param="lock" label="Traba" on={lock} />
      <Note>
        {t(
          lock
            ? 'La traba entra de costado en el cuello y queda apoyada contra la última capa. A presión: se arma sin pegamento y se puede desarmar.'
            : 'Sin traba se sostiene solo por presión: sirve para pivotes que no reciben tirón.',
        )}
      </Note>
    </PanelSection>
  );
}

export function FramePanel({ node }: PanelProps) {
  const params = paramsOf(node);
  const width = num(params, 'width', 120);
  const height = num(params, 'height', 80);
  const border = num(params, 'border', 20);
  return (
    <PanelSection heading="Marco" kind="frame">
      <ParamControl
        node={node}
        param="width"
        label="Ancho"
        value={width}
        min={20}
        max={600}
        next={(v) => withFrameSize(params, 'width', v)}
      />
      <ParamControl
        node={node}
        param="height"
        label="Alto"
        value={height}
        min={20}
        max={600}
        next={(v) => withFrameSize(params, 'height', v)}
      />
      <ParamControl
        node={node}
        param="border"
        label="Borde"
        value={border}
        min={1}
        max={frameBorderMax(width, height)}
      />
      <Readout
        label="Ventana"
        value={`${plain(width - 2 * border)} × ${plain(height - 2 * border)} mm`}
        testid="marco-ventana"
      />
    </PanelSection>
  );
}

function HouseDoor({ node }: { node: NodeJson }) {
  const t = useTranslate();
  const { writeParams } = useParamWriter(node);
  const params = paramsOf(node);
  const door = params.door;
  const hasDoor = door === undefined || (typeof door === 'object' && door !== null);
  const size = (hasDoor && door && typeof door === 'object' ? door : {}) as Record<string, unknown>;
  const doorWidth = num(size, 'width', 26);
  const doorHeight = num(size, 'height', 42);
  const withDoor = (key: 'width' | 'height', v: number) => ({
    ...params,
    door: { width: doorWidth, height: doorHeight, [key]: v },
  });
  return (
    <>
      <label className="control-row check-row">
        <input
          id="par-door"
          type="checkbox"
          checked={hasDoor}
          onChange={(e) =>
            writeParams(
              { ...params, door: e.target.checked ? { width: 26, height: 42 } : null },
              `door:${node.id}`,
            )
          }
        />
        {t('Puerta al frente')}
      </label>
      {hasDoor && (
        <>
          <ParamControl
            node={node}
            param="doorWidth"
            label="Ancho de puerta"
            value={doorWidth}
            min={10}
            max={120}
            next={(v) => withDoor('width', v)}
          />
          <ParamControl
            node={node}
            param="doorHeight"
            label="Alto de puerta"
            value={doorHeight}
            min={15}
            max={200}
            next={(v) => withDoor('height', v)}
          />
        </>
      )}
    </>
  );
}

export function HousePanel({ node, readouts }: PanelProps) {
  const t = useTranslate();
  const params = paramsOf(node);
  return (
    <>
      <PanelSection heading="Casco" kind="house">
        <ParamControl
          node={node}
          param="width"
          label="Ancho"
          value={num(params, 'width', 140)}
          min={60}
          max={500}
        />
        <ParamControl
          node={node}
          param="depth"
          label="Fondo"
          value={num(params, 'depth', 100)}
          min={50}
          max={500}
        />
        <ParamControl
          node={node}
          param="wallHeight"
          label="Altura de pared"
          value={num(params, 'wallHeight', 80)}
          min={30}
          max={300}
        />
      </PanelSection>
      <section className="inspector-section generator-panel" data-testid="casa-techo">
        <h3>{t('Techo')}</h3>
        <ParamControl
          node={node}
          param="roofRise"
          label="Cumbrera"
          value={num(params, 'roofRise', 45)}
          min={8}
          max={250}
        />
        <ParamControl
          node={node}
          param="overhang"
          label="Vuelo"
          value={num(params, 'overhang', 6)}
          min={1}
          max={40}
          step={0.5}
        />
        {readouts?.pitchDeg !== undefined && (
          <>
            <Readout
              label="Pendiente"
              value={`${fixed(readouts.pitchDeg, 1)}°`}
              testid="casa-pendiente"
            />
            <Readout
              label="Faldón"
              value={`${fixed(readouts.slope ?? 0, 1)} mm`}
              testid="casa-faldon"
            />
            <Readout
              label="Lengüetas"
              value={`${readouts.roofTabs ?? 0} ${t('× faldón')}`}
              testid="casa-lenguetas"
            />
            <Readout
              label="Cumbrera"
              value={`${fixed(readouts.ridgeHeight ?? 0, 1)} mm`}
              testid="casa-cumbrera"
            />
          </>
        )}
      </section>
      <section className="inspector-section generator-panel" data-testid="casa-aberturas">
        <h3>{t('Aberturas')}</h3>
        <HouseDoor node={node} />
        <ParamControl
          node={node}
          param="windowsPerSide"
          label="Ventanas por pared"
          value={num(params, 'windowsPerSide', 2)}
          min={0}
          max={5}
          unit=""
        />
      </section>
      <section className="inspector-section generator-panel" data-testid="casa-union">
        <h3>{t('Unión')}</h3>
        <ParamControl
          node={node}
          param="fingerWidth"
          label="Diente objetivo"
          value={num(params, 'fingerWidth', 14)}
          min={5}
          max={40}
        />
      </section>
    </>
  );
}

export function WafflePanel({ doc, node, readouts }: PanelProps) {
  const t = useTranslate();
  const params = paramsOf(node);
  const thickness = readouts?.thickness ?? doc.material.thickness;
  const along = num(params, 'along', 1);
  const across = num(params, 'across', 1);
  return (
    <PanelSection heading="Waffle" kind="waffle">
      <ParamControl
        node={node}
        param="width"
        label="Ancho"
        value={num(params, 'width', Math.ceil(3 * thickness))}
        min={Math.ceil(3 * thickness)}
        max={400}
      />
      <ParamControl
        node={node}
        param="along"
        label="Costillas"
        value={along}
        min={1}
        max={20}
        unit=""
      />
      <ParamControl
        node={node}
        param="across"
        label="Secciones"
        value={across}
        min={1}
        max={30}
        unit=""
      />
      <Note testid="waffle-nota">
        {along + across} {t('piezas de')} {plain(thickness)}{' '}
        {t(
          'mm. Las costillas llevan la silueta entera y las secciones la cruzan; las ranuras salen solas, con el juego del documento y sin tocar el kerf. El dibujo sigue siendo el dueño: cambialo y las piezas se rehacen.',
        )}
      </Note>
    </PanelSection>
  );
}

export function PanelTubePanel({ doc, node, readouts }: PanelProps) {
  const t = useTranslate();
  const { writeParams } = useParamWriter(node);
  const params = paramsOf(node);
  const thickness = readouts?.thickness ?? doc.material.thickness;
  const { error, check, clear } = useCheckedChange(node);
  const count = num(params, 'count', 12);
  const angle = num(params, 'angle', 360);
  const axis = typeof params.axis === 'string' ? params.axis : 'x';
  const arc = tubeArc(count, angle);
  const control = (
    param: string,
    label: string,
    fallback: number,
    min: number,
    max: number,
    unit = 'mm',
  ) => (
    <ParamControl
      key={param}
      node={node}
      param={param}
      label={label}
      value={num(params, param, fallback)}
      min={min}
      max={max}
      unit={unit}
      keyPrefix={`tube:${node.id}:${param}`}
      next={(v) => check({ ...params, [param]: v })}
      onApplied={clear}
    />
  );
  const set = (param: string, value: string | number) => {
    const next = check({ ...params, [param]: value });
    if (next) {
      writeParams(next, `tube:${node.id}:${param}`);
      clear();
    }
  };
  return (
    <PanelSection heading="Tubo de paneles" kind="faceted-tube">
      {control('length', 'Largo', 200, 10, 2000)}
      {control(
        'diameter',
        'Diámetro entre caras exteriores',
        100,
        Math.ceil(2 * thickness + 1),
        2000,
      )}
      {control('count', 'Paneles por vuelta', 12, 3, 60, '')}
      {control('angle', 'Recorrido', 360, 30, 360, '°')}
      <div className="control-row button-row" role="group">
        <span>{t('Eje')}</span>
        {(['x', 'y', 'z'] as const).map((a) => (
          <button
            key={a}
            type="button"
            className={axis === a ? 'active' : undefined}
            aria-pressed={axis === a}
            onClick={() => set('axis', a)}
          >
            {a.toUpperCase()}
          </button>
        ))}
        <button type="button" onClick={() => set('angle', 360)}>
          360°
        </button>
        <button type="button" onClick={() => set('angle', 180)}>
          180°
        </button>
      </div>
      {error !== null && (
        <small className="note error" data-testid="generador-error">
          {t(error)}
        </small>
      )}
      <Note>
        {t(
          'Placas tangentes, ancho calculado al espesor real. Con cantos rectos quedan pequeñas juntas exteriores: no son biseles ni encastres. Sin tapas.',
        )}
      </Note>
      <Note testid="tubo-recorrido">
        {arc.panels} {t('paneles · recorrido efectivo')} {fixed(arc.degrees, 1)}
        {t('°. Los arcos se ajustan a paneles completos.')}
      </Note>
    </PanelSection>
  );
}
