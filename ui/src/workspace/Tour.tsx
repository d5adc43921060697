// The first-run tour: a frame around each step's targets, a bubble beside it, and a test that
// moves on when the user has done what the step asks.
import { useEffect, useRef, useState } from 'react';
import { useTranslate } from '../i18n';
import type { DocumentJson } from '../core/types';
import type { ViewMode } from '../state/viewStore';
import { useShell, useStores } from '../state/storesContext';

interface Snapshot {
  doc: DocumentJson;
  view: ViewMode;
}

interface Step {
  title: string;
  text: string;
  targets: string[];
  done?: (now: Snapshot, start: Snapshot) => boolean;
  button?: 'Siguiente' | 'Terminar';
}

const boxes = (doc: DocumentJson) =>
  Object.values(doc.nodes).filter(
    (n) => (n.source as { kind?: string } | undefined)?.kind === 'box',
  );

export const kTourSteps: readonly Step[] = [
  {
    title: 'Abrí Componentes',
    text: 'Tu primer proyecto empieza en la biblioteca. Abrí el grupo Componentes.',
    targets: ['[data-tour="grupo-estructura"]'],
    done: () =>
      document.querySelector('[data-tour="grupo-estructura"][aria-expanded="true"]') !== null,
  },
  {
    title: 'Insertá una Caja normal',
    text: 'Hacé clic en la Caja normal: aparece en el visor, lista para cortar.',
    targets: ['[data-tour="entrada-caja"]'],
    done: (now, start) => boxes(now.doc).some((b) => !start.doc.nodes[b.id]),
  },
  {
    title: 'Elegí el tipo de caja',
    text: 'En el panel de la izquierda, «Tapa» cambia la caja: sin tapa, con tapa, deslizante, batiente, bandeja o pivotante. Probá una.',
    targets: ['#par-lid'],
    done: (now, start) =>
      boxes(now.doc).some((b) => {
        const before = start.doc.nodes[b.id]?.source as
          { lid?: unknown; lidStyle?: unknown } | undefined;
        const after = b.source as { lid?: unknown; lidStyle?: unknown };
        return (
          before !== undefined && (before.lid !== after.lid || before.lidStyle !== after.lidStyle)
        );
      }),
    button: 'Siguiente',
  },
  {
    title: 'Ajustá las medidas',
    text: 'Ancho, fondo y alto son medidas exteriores, en milímetros. Los dientes y las ranuras se recalculan solos.',
    targets: ['#par-width', '#par-depth', '#par-height'],
    button: 'Siguiente',
  },
  {
    title: 'Mirala en 3D',
    text: 'Arrastrá para girar y usá la rueda para acercar. Con «Medidas» ves el tamaño de lo elegido.',
    targets: ['[data-testid="view3d"]'],
    button: 'Siguiente',
  },
  {
    title: 'Pasá al Despiece',
    text: 'Ahí están las piezas acomodadas en la plancha, con el kerf ya compensado.',
    targets: ['[data-view="despiece"]'],
    done: (now) => now.view === 'despiece',
  },
  {
    title: 'Revisá, medí y exportá',
    text: '«Revisar» avisa lo que puede salir mal, «Medir» mide cualquier línea y SVG o DXF es el archivo para LightBurn.',
    targets: ['[data-tour="export"]', '[data-tour="sheet-tools"]'],
    button: 'Terminar',
  },
];

const kTickMs = 200;
const kGrow = 6;
const kBubble = 300;
const kGap = 16;
const kInside = 12;

interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The union of the targets' visible boxes, grown; a parameter is framed with its control row. */
function frameOf(targets: readonly string[]): Rect | null {
  let box: { l: number; t: number; r: number; b: number } | null = null;
  for (const selector of targets) {
    for (const found of document.querySelectorAll(selector)) {
      const element = found.id.startsWith('par-')
        ? (found.closest('.control-row') ?? found)
        : found;
      const r = element.getBoundingClientRect();
      if (r.width <= 0 || r.height <= 0) continue;
      box = box
        ? {
            l: Math.min(box.l, r.left),
            t: Math.min(box.t, r.top),
            r: Math.max(box.r, r.right),
            b: Math.max(box.b, r.bottom),
          }
        : { l: r.left, t: r.top, r: r.right, b: r.bottom };
    }
  }
  if (!box) return null;
  return {
    left: box.l - kGrow,
    top: box.t - kGrow,
    width: box.r - box.l + 2 * kGrow,
    height: box.b - box.t + 2 * kGrow,
  };
}

function bubblePlace(frame: Rect | null, height: number): { left: number; top: number } {
  const w = window.innerWidth;
  const h = window.innerHeight;
  const keep = (x: number, max: number, size: number) =>
    Math.min(Math.max(x, kInside), max - size - kInside);
  if (!frame)
    return { left: keep((w - kBubble) / 2, w, kBubble), top: keep((h - height) / 2, h, height) };
  let left: number;
  let top = frame.top;
  if (frame.left + frame.width + kGap + kBubble <= w - kInside)
    left = frame.left + frame.width + kGap;
  else if (frame.left - kGap - kBubble >= kInside) left = frame.left - kGap - kBubble;
  else {
    left = frame.left;
    top = frame.top + frame.height + kGap;
    if (top + height > h - kInside) top = frame.top - kGap - height;
  }
  return { left: keep(left, w, kBubble), top: keep(top, h, height) };
}

export function Tour() {
  const t = useTranslate();
  const stores = useStores();
  const open = useShell((s) => s.tourOpen);
  const closeTour = useShell((s) => s.closeTour);
  const [index, setIndex] = useState(0);
  const [frame, setFrame] = useState<Rect | null>(null);
  const bubble = useRef<HTMLDivElement>(null);
  const start = useRef<Snapshot | null>(null);
  const snapshot = (): Snapshot => ({
    doc: stores.documentStore.getState().present,
    view: stores.viewStore.getState().view,
  });
  const advance = () => {
    start.current = snapshot();
    setIndex((i) => {
      if (i + 1 >= kTourSteps.length) {
        closeTour();
        return 0;
      }
      return i + 1;
    });
  };
  useEffect(() => {
    if (!open) return;
    setIndex(0);
    start.current = snapshot();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeTour();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);
  useEffect(() => {
    if (!open) return;
    const step = kTourSteps[index]!;
    const tick = () => {
      setFrame(frameOf(step.targets));
      if (step.done && start.current && step.done(snapshot(), start.current)) advance();
    };
    tick();
    const timer = setInterval(tick, kTickMs);
    return () => clearInterval(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, index]);
  if (!open) return null;
  const step = kTourSteps[index]!;
  const place = bubblePlace(frame, bubble.current?.offsetHeight ?? 180);
  return (
    <div className="tour" data-testid="tour">
      {frame ? <div className="tour-frame" style={frame} /> : <div className="tour-veil" />}
      <div className="tour-bubble" ref={bubble} style={{ ...place, width: kBubble }} role="dialog">
        <small>{t('Paso {n} de {t}', { n: index + 1, t: kTourSteps.length })}</small>
        <h3>{t(step.title)}</h3>
        <p>{t(step.text)}</p>
        {!frame && (
          <p className="note">{t('Si no lo ves, abrí el panel o la vista que corresponde.')}</p>
        )}
        <footer>
          <button type="button" onClick={closeTour}>
            {t('Saltar tutorial')}
          </button>
          {step.button && (
            <button type="button" className="primary" onClick={advance}>
              {t(step.button)}
            </button>
          )}
        </footer>
      </div>
    </div>
  );
}
