// The panels of the generators whose controls come from their schema: the thickness, a note, and
// the few controls and read-outs the schema does not carry.
import { useTranslate } from '../../i18n';
import { FitToBox } from './FitToBox';
import {
  FlagControl,
  Note,
  PanelSection,
  ParamControl,
  paramsOf,
  ThicknessNote,
  type PanelProps,
} from './common';
import { boxSlidePlay, guideRange, guideShown, num, withSlidePlay } from './ranges';

const notes: Record<string, { heading: string; note?: string }> = {
  tray: {
    heading: 'Bandeja',
    note: 'El borde va hueco: el aro apoya encima de las paredes y los laterales interiores bajan del borde de adentro.',
  },
  truss: {
    heading: 'Truss',
    note: 'Pratt baja hacia el centro, Howe sube, Warren alterna sin parantes interiores y Cruz pone las dos diagonales.',
  },
  'storage-rack': {
    heading: 'Estante',
    note: 'Los estantes son uno más que los niveles, y atraviesan los laterales.',
  },
  'drawer-rack': {
    heading: 'Cajonera',
    note: 'Las medidas son las del cajón: el hueco de la carcasa se calcula sumando espesores y holgura.',
  },
};

/** Tray, truss, storage rack and drawer unit: the schema above, the thickness and a note. */
export function SchemaNotePanel({ node, readouts }: PanelProps) {
  const t = useTranslate();
  const kind = String(node.source?.kind ?? '');
  const entry = notes[kind];
  if (!entry) return null;
  return (
    <PanelSection heading={entry.heading} kind={kind}>
      {readouts && <ThicknessNote thickness={readouts.thickness} />}
      {entry.note && <Note>{t(entry.note)}</Note>}
    </PanelSection>
  );
}

/** The box: with a sliding lid, its play and its guides. */
export function BoxPanel({ doc, node, readouts }: PanelProps) {
  const params = paramsOf(node);
  const thickness = readouts?.thickness ?? doc.material.thickness;
  const sliding = params.lid !== false && params.lidStyle === 'sliding';
  const play = boxSlidePlay(params, doc.fit);
  const width = num(params, 'width', 180);
  const depth = num(params, 'depth', 110);
  const side = guideRange(thickness, play, width);
  const back = guideRange(thickness, play, depth);
  const shown = guideShown(thickness, play);
  return (
    <PanelSection heading="Caja" kind="box">
      <ThicknessNote thickness={thickness} />
      {sliding && (
        <>
          <ParamControl
            node={node}
            param="slidePlay"
            label="Holgura de deslizamiento"
            value={play}
            min={0.2}
            max={6}
            step={0.05}
            decimals={2}
            next={(v) => withSlidePlay(params, thickness, v)}
          />
          <FlagControl
            node={node}
            param="upperGuide"
            label="Guía superior"
            on={params.upperGuide !== false}
          />
          <ParamControl
            node={node}
            param="guideWidth"
            label="Guía lateral"
            value={num(params, 'guideWidth', shown)}
            min={side.min}
            max={side.max}
            step={0.5}
            decimals={1}
          />
          <ParamControl
            node={node}
            param="guideBackWidth"
            label="Guía trasera"
            value={num(params, 'guideBackWidth', shown)}
            min={back.min}
            max={back.max}
            step={0.5}
            decimals={1}
          />
        </>
      )}
    </PanelSection>
  );
}

/** The sliding lid: its note and the fit to a box. */
export function SlidingLidPanel({ doc, node, readouts }: PanelProps) {
  const t = useTranslate();
  return (
    <PanelSection heading="Tapa deslizante" kind="sliding-lid">
      <ThicknessNote thickness={readouts?.thickness ?? doc.material.thickness} />
      <Note>
        {t(
          'Se ubica dentro de la apertura: los carriles apoyan en las caras internas de las paredes y el ranurado automático les pone pestañas. La pared del frente tiene que quedar por debajo de la tapa.',
        )}
      </Note>
      <FitToBox doc={doc} node={node} />
    </PanelSection>
  );
}

/** The flex box: its note and what the generator warns about for these sizes. */
export function FlexBoxPanel({ doc, node, readouts }: PanelProps) {
  const t = useTranslate();
  const warnings = readouts?.warnings ?? [];
  return (
    <PanelSection heading="Caja flexible" kind="flex-box">
      <ThicknessNote thickness={readouts?.thickness ?? doc.material.thickness} />
      <Note>
        {t('Medidas exteriores de la pared; el alto incluye base y tapa. Las placas asoman')}
        {' 4 '}
        {t('mm y las lengüetas van en los lados rectos.')}
      </Note>
      {warnings.length > 0 && (
        <ul className="warning-list" data-testid="avisos-generador">
          {warnings.map((w) => (
            <li key={w}>{t(w)}</li>
          ))}
        </ul>
      )}
    </PanelSection>
  );
}
