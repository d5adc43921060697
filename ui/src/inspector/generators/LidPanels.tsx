// The separate lids: the T lid (its sizes come from its schema) and the stepped lid, each with the
// pivot hole the core computes for its arms.
import { useTranslate } from '../../i18n';
import { FitToBox } from './FitToBox';
import { Note, PanelSection, ParamControl, paramsOf, type PanelProps } from './common';
import { num, pivotOffsetRange, steppedLidRanges } from './ranges';

function PivotHoleLine({ hole, ending }: { hole: number | undefined; ending: string }) {
  const t = useTranslate();
  if (hole === undefined || !Number.isFinite(hole)) return null;
  return (
    <Note testid="orificio-giro">
      {t('Orificio de giro:')} {hole.toFixed(2)} {t(ending)}
    </Note>
  );
}

export function TLidPanel({ doc, node, readouts }: PanelProps) {
  const params = paramsOf(node);
  const thickness = readouts?.thickness ?? doc.material.thickness;
  const depth = num(params, 'depth', 110);
  const armWidth = num(params, 'armDepth', thickness);
  const offset = pivotOffsetRange(thickness, depth, armWidth);
  return (
    <PanelSection heading="Tapa T" kind="t-lid">
      <PivotHoleLine
        hole={readouts?.pivotHole}
        ending="mm. Un brazo más ancho requiere mayor espacio de giro."
      />
      <ParamControl
        node={node}
        param="pivotOffset"
        label="Posición del eje"
        value={num(params, 'pivotOffset', thickness)}
        min={offset.min}
        max={offset.max}
        step={0.5}
      />
      <FitToBox doc={doc} node={node} />
    </PanelSection>
  );
}

export function SteppedLidPanel({ doc, node, readouts }: PanelProps) {
  const t = useTranslate();
  const params = paramsOf(node);
  const thickness = readouts?.thickness ?? doc.material.thickness;
  const p = {
    width: num(params, 'width', 180),
    depth: num(params, 'depth', 110),
    armReach: num(params, 'armReach', 16),
    shoulderInset: num(params, 'shoulderInset', 24),
    neckDepth: num(params, 'neckDepth', 14),
  };
  const armDepth = num(params, 'armDepth', thickness);
  const r = steppedLidRanges(thickness, p);
  return (
    <PanelSection heading="Tapa escalonada" kind="stepped-lid">
      <ParamControl node={node} param="width" label="Ancho" value={p.width} min={60} max={600} />
      <ParamControl node={node} param="depth" label="Fondo" value={p.depth} min={40} max={500} />
      <ParamControl
        node={node}
        param="armReach"
        label="Brazo"
        value={p.armReach}
        {...r.armReach}
        step={0.5}
      />
      <ParamControl
        node={node}
        param="armDepth"
        label="Ancho del brazo"
        value={armDepth}
        {...r.armDepth}
        step={0.5}
      />
      <PivotHoleLine
        hole={readouts?.pivotHole}
        ending="mm. Verificá el espacio y la resistencia con un corte de prueba."
      />
      <ParamControl
        node={node}
        param="shoulderInset"
        label="Entrante"
        value={p.shoulderInset}
        {...r.shoulderInset}
      />
      <ParamControl
        node={node}
        param="neckDepth"
        label="Profundidad"
        value={p.neckDepth}
        {...r.neckDepth}
      />
      <Note>
        {t(
          'Para una Caja de borde parejo: usá Caja → Tapa: Batiente, o la Tapa T con «Ajustar a la caja». La escalonada necesita paredes laterales más altas atrás, donde entran sus pivotes.',
        )}
      </Note>
    </PanelSection>
  );
}
