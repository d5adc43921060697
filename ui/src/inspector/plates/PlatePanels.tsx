// The panels of plates ("Placa"), sketches ("Boceto") and living hinges, shown below the
// selected node's sections for those source kinds.
import { useMemo } from 'react';
import type { SketchFigure } from '../../core/queries';
import type { DocumentJson, JsonObject, NodeJson } from '../../core/types';
import { useTranslate } from '../../i18n';
import { useStores } from '../../state/storesContext';
import { NumberControl } from '../NumberControl';
import { CornerBlock } from './CornerBlock';
import { FlexPanel } from './FlexPanel';
import { thicknessOf } from './corners';
import '../patterns/patterns.css';

export function PlatePanels({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  const kind = node.source?.kind;
  if (kind === 'polygon') return <PlatePanel key={node.id} doc={doc} node={node} />;
  if (kind === 'sketch') return <SketchPanel key={node.id} node={node} />;
  if (kind === 'flex') return <FlexPanel key={node.id} doc={doc} node={node} />;
  return null;
}

type Point = { x: number; y: number };

const pointsOf = (value: unknown): Point[] =>
  Array.isArray(value)
    ? (value as Point[]).filter((p) => p && typeof p.x === 'number' && typeof p.y === 'number')
    : [];

function extentOf(points: Point[]) {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  return {
    width: points.length ? Math.max(...xs) - Math.min(...xs) : 0,
    height: points.length ? Math.max(...ys) - Math.min(...ys) : 0,
  };
}

const rectangle = (w: number, h: number): Point[] => [
  { x: 0, y: 0 },
  { x: w, y: 0 },
  { x: w, y: h },
  { x: 0, y: h },
];

function useSourceWriter(node: NodeJson) {
  const stores = useStores();
  const write = (source: JsonObject, key?: string) =>
    stores.documentStore
      .getState()
      .apply('updateNode', { id: node.id, set: { source } }, key ? `${key}:${node.id}` : null);
  const gesture = (key: string) => (phase: 'start' | 'end') => {
    const documents = stores.documentStore.getState();
    if (phase === 'start') documents.beginGesture(`${key}:${node.id}`);
    else documents.endGesture();
  };
  return { write, gesture };
}

function PlatePanel({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  const t = useTranslate();
  const stores = useStores();
  const source = node.source!;
  const { write, gesture } = useSourceWriter(node);
  const outer = pointsOf(source.outer);
  const holes = Array.isArray(source.holes) ? source.holes.length : 0;
  const { width, height } = extentOf(outer);
  const thickness = thicknessOf(doc, node);
  const rectangular = outer.length === 4 && holes === 0;
  const active = Array.isArray(source.activeEdges) ? source.activeEdges.length : 0;
  const propose = () => {
    let spans: { from: number; to: number }[] = [];
    try {
      spans = stores.session.query('straightSpans', { source, thickness });
    } catch {
      return;
    }
    write({ ...source, activeEdges: spans });
  };
  const clear = () => {
    const next = { ...source };
    delete next.activeEdges;
    write(next);
  };
  return (
    <section className="inspector-section" data-testid="panel-placa">
      <h3>{t('Placa')}</h3>
      {rectangular ? (
        <>
          <NumberControl
            id="plW"
            label="Ancho"
            value={width}
            min={thickness}
            max={500}
            step={0.1}
            decimals={1}
            onChange={(v) => write({ ...source, outer: rectangle(v, height) }, 'plW')}
            onGesture={gesture('plW')}
          />
          <NumberControl
            id="plH"
            label="Alto"
            value={height}
            min={thickness}
            max={500}
            step={0.1}
            decimals={1}
            onChange={(v) => write({ ...source, outer: rectangle(width, v) }, 'plH')}
            onGesture={gesture('plH')}
          />
        </>
      ) : (
        <dl className="readouts">
          <dt>{t('Ancho')}</dt>
          <dd>{width.toFixed(1)} mm</dd>
          <dt>{t('Alto')}</dt>
          <dd>{height.toFixed(1)} mm</dd>
          <dt>{t('Vértices')}</dt>
          <dd>{outer.length}</dd>
          <dt>{t('Agujeros')}</dt>
          <dd>{holes}</dd>
        </dl>
      )}
      <CornerBlock node={node} source={source} />
      <div className="control-row button-row">
        <span>
          {t('Bordes activos')} {active}
        </span>
        <button type="button" onClick={propose}>
          {t('Proponer rectos')}
        </button>
        <button type="button" disabled={active === 0} onClick={clear}>
          {t('Ninguno')}
        </button>
      </div>
    </section>
  );
}

function SketchPanel({ node }: { node: NodeJson }) {
  const t = useTranslate();
  const stores = useStores();
  const source = node.source!;
  const figure = useMemo(() => {
    try {
      return stores.session.query('sketchFigure', { source });
    } catch {
      return null;
    }
  }, [source, stores]);
  const sketch = (source.sketch ?? {}) as {
    nodes?: { radius?: number }[];
    closed?: boolean;
  };
  const nodes = Array.isArray(sketch.nodes) ? sketch.nodes : [];
  const rounded = nodes.filter((n) => typeof n.radius === 'number' && n.radius > 0).length;
  const summary =
    nodes.length === 0
      ? t('Sin puntos')
      : `${nodes.length} ${t(nodes.length === 1 ? 'punto' : 'puntos')}${t(
          sketch.closed ? ' · cerrado' : ' · abierto',
        )}${rounded > 0 ? t(' · {n} redondeados', { n: rounded }) : ''}`;
  return (
    <section className="inspector-section" data-testid="panel-boceto">
      <h3>{t('Boceto')}</h3>
      {figure && <FigureBlock node={node} source={source} figure={figure} />}
      <CornerBlock node={node} source={source} />
      <button type="button" onClick={() => stores.viewStore.getState().setView('boceto')}>
        {t('Abrir el lienzo')}
      </button>
      <p className="note" data-testid="boceto-resumen">
        {summary}
      </p>
    </section>
  );
}

const kRoundNames: Record<string, string> = {
  disc: 'Disco',
  ring: 'Aro',
  half: 'Media luna',
};

function FigureBlock({
  node,
  source,
  figure,
}: {
  node: NodeJson;
  source: JsonObject;
  figure: SketchFigure;
}) {
  const t = useTranslate();
  const stores = useStores();
  const keyed = (prefix: string, size: string) => (sizes: Record<string, number>) => {
    try {
      const next = stores.session.query('rebuildFigure', { source, sizes });
      stores.documentStore
        .getState()
        .apply(
          'updateNode',
          { id: node.id, set: { source: next } },
          `${prefix}:${node.id}:${size}`,
        );
    } catch {
      // A size the figure cannot take is ignored.
    }
  };
  const sliding = (prefix: string, size: string) => (phase: 'start' | 'end') => {
    const documents = stores.documentStore.getState();
    if (phase === 'start') documents.beginGesture(`${prefix}:${node.id}:${size}`);
    else documents.endGesture();
  };
  if (!figure.round) {
    return (
      <div className="figure-block" data-testid="figura">
        <div className="control-row button-row">
          <span>{t('Figura')}</span>
          <b>{t(figure.name)}</b>
        </div>
        {figure.sizes.map((s) => (
          <NumberControl
            key={s.key}
            label={s.label}
            value={s.value}
            min={1}
            max={600}
            step={0.5}
            decimals={1}
            onChange={(v) => keyed('figura', s.key)({ [s.key]: v })}
            onGesture={sliding('figura', s.key)}
          />
        ))}
      </div>
    );
  }
  const name =
    figure.kind === 'poly'
      ? t('Polígono de {n}', { n: Math.round(figure.points) })
      : t(kRoundNames[figure.kind] ?? 'Disco');
  return (
    <div className="figure-block" data-testid="figura">
      <div className="control-row button-row">
        <span>{t('Figura')}</span>
        <b>{name}</b>
      </div>
      <NumberControl
        label={figure.kind === 'ring' ? 'Radio exterior' : 'Radio'}
        value={figure.r}
        min={2}
        max={300}
        step={0.5}
        decimals={1}
        onChange={(v) => keyed('redonda', 'r')({ r: v })}
        onGesture={sliding('redonda', 'r')}
      />
      {figure.kind === 'poly' && (
        <NumberControl
          label="Lados"
          value={Math.round(figure.points)}
          min={3}
          max={12}
          step={1}
          unit=""
          onChange={(v) => keyed('redonda', 'points')({ points: Math.round(v) })}
          onGesture={sliding('redonda', 'points')}
        />
      )}
      {figure.kind === 'ring' && figure.inner !== undefined && (
        <NumberControl
          label="Radio interior"
          value={figure.inner}
          min={1}
          max={Math.max(2, figure.r - 1)}
          step={0.5}
          decimals={1}
          onChange={(v) => keyed('redonda', 'inner')({ inner: v })}
          onGesture={sliding('redonda', 'inner')}
        />
      )}
    </div>
  );
}
