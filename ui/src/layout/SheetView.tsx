// The drawing of one nested sheet: the cut outlines as they go to the files, labels, zoom and pan,
// selection of parts, and measuring of any line with its "in the wood" counterpart.
import {
  useEffect,
  useMemo,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
} from 'react';
import type { FlatPartJson, RegionJson, SheetJson, Vec2 } from '../core/types';
import { useTranslate, type TranslateFn } from '../i18n';
import {
  hover,
  inTheWood,
  rulerText,
  sheetStrokes,
  snapPoint,
  type Hovered,
  type Measure,
} from './measure';
import { cutBox, itemLabels, itemPartId, partPathOf } from './sheetModel';

export interface ViewBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const kMaxPxPerMm = 60;
const kZoomRate = 0.0015;
const kStep = 1.4;
const kClickPx = 3;
const kPickPx = 8;
const kSnapPx = 5;
const kMeasureColor = '#22C3EE';

export function initialViewBox(sheet: { width: number; height: number }): ViewBox {
  return { x: -2, y: -2, w: sheet.width + 4, h: sheet.height + 4 };
}

/** The view box zoomed by `factor` about a point (screen millimetres), within the limits. */
export function zoomAbout(
  box: ViewBox,
  factor: number,
  about: Vec2,
  limits: { minW: number; maxW: number },
): ViewBox {
  const w = Math.min(limits.maxW, Math.max(limits.minW, box.w * factor));
  const k = w / box.w;
  return {
    x: about.x - (about.x - box.x) * k,
    y: about.y - (about.y - box.y) * k,
    w,
    h: box.h * k,
  };
}

const f3 = (x: number) => x.toFixed(3);

function ringPath(points: Vec2[], height: number, close: boolean): string {
  let d = '';
  points.forEach((p, i) => {
    d += `${i === 0 ? 'M' : 'L'}${f3(p.x)},${f3(height - p.y)}`;
  });
  return close && d ? `${d}Z` : d;
}

function regionPath(region: RegionJson, height: number): string {
  return [region.outer, ...region.holes].map((ring) => ringPath(ring, height, true)).join('');
}

function measureLine(m: Measure, t: TranslateFn): string {
  const mm = (x: number) => `${x.toFixed(2)} mm`;
  switch (m.kind) {
    case 'recta':
      return `${t('Recta')} ${mm(m.length)} · ${m.angle.toFixed(1)}° · Δx ${m.dx.toFixed(2)} · Δy ${m.dy.toFixed(2)}`;
    case 'circulo':
      return `${t('Círculo')} Ø ${mm(m.diameter)}`;
    case 'curva':
      return `${t('Curva')} ${mm(m.length)} · ${t('radio')} ${Number.isFinite(m.radius) ? mm(m.radius) : '∞'}`;
  }
}

export interface SheetViewProps {
  sheet: SheetJson;
  /** The evaluated parts by id. */
  parts: ReadonlyMap<string, FlatPartJson>;
  /** The kerf of the sheet's material. */
  kerf: number;
  selected: string | null;
  onSelectNode: (nodeId: string) => void;
}

interface Press {
  x: number;
  y: number;
  button: number;
  box: ViewBox;
  moved: boolean;
  item: number | null;
}

export function SheetView({ sheet, parts, kerf, selected, onSelectNode }: SheetViewProps) {
  const t = useTranslate();
  const { width, height } = sheet.sheet;
  const margin = sheet.sheet.margin ?? 0;
  const full = useMemo(() => initialViewBox({ width, height }), [width, height]);
  const [box, setBox] = useState<ViewBox>(full);
  const [measuring, setMeasuring] = useState(false);
  const [hovered, setHovered] = useState<Hovered | null>(null);
  const [snap, setSnap] = useState<Vec2 | null>(null);
  const [ruler, setRuler] = useState<{ a: Vec2; b: Vec2 } | null>(null);
  const svg = useRef<SVGSVGElement>(null);
  const press = useRef<Press | null>(null);
  const rulerDrag = useRef(false);
  // A new sheet size starts again: the whole sheet, and no measuring.
  useEffect(() => {
    setBox(full);
    setMeasuring(false);
    setHovered(null);
    setSnap(null);
    setRuler(null);
    rulerDrag.current = false;
  }, [full]);
  const strokes = useMemo(() => sheetStrokes(sheet), [sheet]);
  const labels = useMemo(() => itemLabels(sheet, parts), [sheet, parts]);
  const boxes = useMemo(() => sheet.items.map(cutBox), [sheet]);

  const pxWidth = () => svg.current?.getBoundingClientRect().width || 600;
  const limits = () => ({ minW: pxWidth() / kMaxPxPerMm, maxW: full.w });
  /** Millimetres per screen pixel, as drawn. */
  const mmPerPx = () => {
    const ctm = svg.current?.getScreenCTM();
    return ctm && ctm.a > 0 ? 1 / ctm.a : box.w / pxWidth();
  };
  /** The pointer in screen millimetres (y down) and in sheet millimetres (y up). */
  const pointer = (clientX: number, clientY: number) => {
    const element = svg.current;
    const ctm = element?.getScreenCTM();
    if (!element || !ctm) return null;
    const p = new DOMPoint(clientX, clientY).matrixTransform(ctm.inverse());
    return { screen: { x: p.x, y: p.y }, sheet: { x: p.x, y: height - p.y } };
  };

  // The wheel zooms about the pointer; the page does not scroll.
  useEffect(() => {
    const element = svg.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const at = pointer(event.clientX, event.clientY);
      if (!at) return;
      setBox((b) => zoomAbout(b, Math.exp(kZoomRate * event.deltaY), at.screen, limits()));
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  });

  const stopMeasuring = () => {
    setMeasuring(false);
    setHovered(null);
    setSnap(null);
    setRuler(null);
    rulerDrag.current = false;
  };
  useEffect(() => {
    if (!measuring) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') stopMeasuring();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [measuring]);

  const zoomCentre = (factor: number) =>
    setBox((b) => zoomAbout(b, factor, { x: b.x + b.w / 2, y: b.y + b.h / 2 }, limits()));

  const onPointerDown = (event: ReactPointerEvent<SVGSVGElement>) => {
    const target = (event.target as Element).closest('[data-item]');
    press.current = {
      x: event.clientX,
      y: event.clientY,
      button: event.button,
      box,
      moved: false,
      item: target ? Number(target.getAttribute('data-item')) : null,
    };
    event.currentTarget.setPointerCapture?.(event.pointerId);
    if (measuring && event.button === 0) {
      const at = pointer(event.clientX, event.clientY);
      if (at) {
        const start = snapPoint(strokes, at.sheet, kSnapPx * mmPerPx()) ?? at.sheet;
        setRuler({ a: start, b: start });
        rulerDrag.current = true;
      }
    }
  };

  const onPointerMove = (event: ReactPointerEvent<SVGSVGElement>) => {
    const at = pointer(event.clientX, event.clientY);
    const down = press.current;
    if (down && !down.moved) {
      down.moved = Math.hypot(event.clientX - down.x, event.clientY - down.y) > kClickPx;
    }
    if (measuring && at) {
      const snapped = snapPoint(strokes, at.sheet, kSnapPx * mmPerPx());
      setSnap(snapped);
      if (rulerDrag.current) {
        const end = snapped ?? at.sheet;
        setRuler((r) => (r ? { a: r.a, b: end } : r));
        return;
      }
      setHovered(hover(strokes, at.sheet, kPickPx * mmPerPx()));
    }
    if (down?.moved && !(measuring && down.button === 0)) {
      const scale = mmPerPx();
      setBox({
        ...down.box,
        x: down.box.x - (event.clientX - down.x) * scale,
        y: down.box.y - (event.clientY - down.y) * scale,
      });
    }
  };

  const onPointerUp = () => {
    const down = press.current;
    press.current = null;
    if (rulerDrag.current) {
      rulerDrag.current = false;
      setRuler((r) => (r && Math.hypot(r.b.x - r.a.x, r.b.y - r.a.y) < 1e-6 ? null : r));
    }
    if (!down || down.moved || measuring || down.item === null) return;
    const item = sheet.items[down.item];
    const node = item ? partPathOf(itemPartId(item)).at(-1) : undefined;
    if (node) onSelectNode(node);
  };

  const isSelected = (partId: string) => selected !== null && partPathOf(partId).includes(selected);

  const px = mmPerPx();
  const hoveredItem = hovered ? sheet.items[hovered.stroke.item] : undefined;
  const wood = hovered ? inTheWood(hovered, sheet, parts, kerf) : null;
  let readout: string[];
  if (ruler) {
    readout = rulerText(ruler.a, ruler.b).map((line, i) =>
      i === 0 ? line.replace('Distancia', t('Distancia')) : line,
    );
  } else if (hovered && hoveredItem) {
    const itemBox = boxes[hovered.stroke.item];
    const label = labels[hovered.stroke.item];
    const partLabel = parts.get(itemPartId(hoveredItem))?.label ?? itemPartId(hoveredItem);
    const size = itemBox
      ? `${(itemBox.maxX - itemBox.minX).toFixed(2)} × ${(itemBox.maxY - itemBox.minY).toFixed(2)} mm`
      : '';
    readout = [
      measureLine(hovered.measure, t),
      `${t('En la madera')}: ${wood ? measureLine(wood, t) : '—'}`,
      `${label?.number ? `${label.number} · ` : ''}${partLabel} · ${size}`,
    ];
  } else {
    readout = [t('Pasá el mouse por una línea, o arrastrá entre dos puntos.')];
  }

  return (
    <div className="sheet-view">
      <div
        className="sheet-tools"
        role="toolbar"
        aria-label={t('Vista de la plancha')}
        data-tour="sheet-tools"
      >
        <button
          type="button"
          title={t('Acercar (rueda del mouse)')}
          onClick={() => zoomCentre(1 / kStep)}
        >
          +
        </button>
        <button
          type="button"
          title={t('Alejar (rueda del mouse)')}
          onClick={() => zoomCentre(kStep)}
        >
          −
        </button>
        <button type="button" title={t('Ver la plancha entera')} onClick={() => setBox(full)}>
          {t('Ajustar')}
        </button>
        <button
          type="button"
          aria-pressed={measuring}
          className={measuring ? 'active' : undefined}
          title={t(
            'Medir: pasá el mouse por una línea, o arrastrá entre dos puntos. Esc para salir.',
          )}
          onClick={() => (measuring ? stopMeasuring() : setMeasuring(true))}
        >
          {t('Medir')}
        </button>
      </div>
      <svg
        ref={svg}
        className={measuring ? 'sheet-drawing measuring' : 'sheet-drawing'}
        role="img"
        aria-label={t('Plancha {n} con {p} piezas', { n: sheet.index + 1, p: sheet.items.length })}
        data-testid="sheet-drawing"
        data-view-width={box.w}
        viewBox={`${box.x} ${box.y} ${box.w} ${box.h}`}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerLeave={() => measuring && !rulerDrag.current && setHovered(null)}
        onDoubleClick={() => !measuring && setBox(full)}
      >
        <rect x={0} y={0} width={width} height={height} className="sheet-face" strokeWidth={0.6} />
        <rect
          x={margin}
          y={margin}
          width={Math.max(0, width - 2 * margin)}
          height={Math.max(0, height - 2 * margin)}
          className="sheet-usable"
          fill="none"
          strokeDasharray="3 3"
          strokeWidth={0.4}
        />
        {sheet.items.map((item, i) => {
          const id = itemPartId(item);
          const chosen = isSelected(id);
          return (
            <g
              key={`${id}-${i}`}
              data-item={i}
              data-part={id}
              className={chosen ? 'sheet-item selected' : 'sheet-item'}
            >
              {item.cut.map((region, k) => (
                <path
                  key={k}
                  d={regionPath(region, height)}
                  fillRule="evenodd"
                  className="cut"
                  strokeWidth={chosen ? 0.6 : 0.25}
                  vectorEffect="non-scaling-stroke"
                />
              ))}
              {(item.openCuts ?? []).map((line, k) => (
                <path
                  key={`o${k}`}
                  d={ringPath(line, height, false)}
                  fill="none"
                  className="open-cut"
                  strokeWidth={chosen ? 0.5 : 0.25}
                  vectorEffect="non-scaling-stroke"
                />
              ))}
              {(item.engrave ?? []).map((line, k) => (
                <path
                  key={`e${k}`}
                  d={ringPath(line, height, false)}
                  fill="none"
                  className="engrave"
                  strokeWidth={0.2}
                  opacity={0.7}
                  vectorEffect="non-scaling-stroke"
                />
              ))}
            </g>
          );
        })}
        <g className="sheet-labels" pointerEvents="none">
          {sheet.items.map((item, i) => {
            const b = boxes[i];
            if (!b) return null;
            const size = Math.min(7, Math.max(3.5, (b.maxX - b.minX) / 9));
            return (
              <text
                key={i}
                x={(b.minX + b.maxX) / 2}
                y={height - (b.minY + b.maxY) / 2}
                fontSize={size}
                textAnchor="middle"
                dominantBaseline="middle"
              >
                {labels[i]?.text}
              </text>
            );
          })}
        </g>
        {measuring && hovered && (
          <polyline
            points={hovered.run.map((p) => `${f3(p.x)},${f3(height - p.y)}`).join(' ')}
            fill="none"
            stroke={kMeasureColor}
            strokeWidth={3}
            vectorEffect="non-scaling-stroke"
            pointerEvents="none"
            data-testid="measure-run"
          />
        )}
        {measuring && snap && (
          <circle
            cx={snap.x}
            cy={height - snap.y}
            r={kSnapPx * px}
            fill="none"
            stroke={kMeasureColor}
            strokeWidth={1.5}
            vectorEffect="non-scaling-stroke"
            pointerEvents="none"
          />
        )}
        {measuring && ruler && (
          <g pointerEvents="none" data-testid="ruler">
            <line
              x1={ruler.a.x}
              y1={height - ruler.a.y}
              x2={ruler.b.x}
              y2={height - ruler.b.y}
              stroke={kMeasureColor}
              strokeDasharray="5 3"
              strokeWidth={1.5}
              vectorEffect="non-scaling-stroke"
            />
            {[ruler.a, ruler.b].map((p, i) => (
              <circle key={i} cx={p.x} cy={height - p.y} r={3 * px} fill={kMeasureColor} />
            ))}
          </g>
        )}
      </svg>
      {measuring && (
        <div className="sheet-readout" data-testid="readout">
          {readout.map((line, i) => (
            <div key={i} className={i === 0 ? 'readout-main' : undefined}>
              {line}
            </div>
          ))}
          <div className="readout-note">
            {t('Arriba, la línea del archivo: lo que muestra LightBurn.')}
          </div>
        </div>
      )}
    </div>
  );
}
