// The selected node: its name and role, and its position and rotation in the parent's frame.
import { useMemo, useState } from 'react';
import type { DocumentJson, NodeJson, Vec3 } from '../core/types';
import { useTranslate } from '../i18n';
import { useEvaluation, useStores } from '../state/storesContext';
import { NumberControl } from './NumberControl';
import { positionLimit } from './numbers';
import { VoidList } from './VoidList';
import {
  boxCentre,
  eulerXYZ,
  modelExtent,
  parentOf,
  partsOfNode,
  rotatePlacement,
  toLocal,
  worldFrame,
  type Axis,
} from './placement';

/** One decimal, never "-0.0". */
function degrees(x: number): string {
  const text = x.toFixed(1);
  return text === '-0.0' ? '0.0' : text;
}

const kAxes: readonly Axis[] = ['x', 'y', 'z'];
const kSteps = [15, 30, 45, 90] as const;

function angleOf(text: string): number | null {
  const value = Number(text.trim().replace(',', '.'));
  return text.trim() !== '' && Number.isFinite(value) && value !== 0 ? value : null;
}

export function NodeSection({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  const t = useTranslate();
  const stores = useStores();
  const result = useEvaluation((s) => s.result);
  const [axis, setAxis] = useState<Axis>('z');
  const [free, setFree] = useState('35');
  const parts = result?.assembly?.parts;
  const extent = useMemo(() => (parts ? modelExtent(parts) : 0), [parts]);
  const apply = (set: Partial<NodeJson>, unset: string[] = [], key: string | null = null) =>
    stores.documentStore.getState().apply('updateNode', { id: node.id, set, unset }, key);
  const gesture = (key: string) => (phase: 'start' | 'end') => {
    const documents = stores.documentStore.getState();
    if (phase === 'start') documents.beginGesture(key);
    else documents.endGesture();
  };

  // About the centre of what the node evaluates to, in its parent's frame; else its origin.
  const rotateAbout = (about: Axis, degrees: number) => {
    const placement = node.placement;
    let centre: Vec3 = placement.origin;
    const world = parts ? boxCentre(partsOfNode(parts, node.id)) : null;
    if (world) centre = toLocal(worldFrame(doc, parentOf(doc, node.id)), world);
    apply({ placement: rotatePlacement(placement, about, degrees, centre) });
  };
  const rotate = (degrees: number) => rotateAbout(axis, degrees);

  const isShape = node.kind === 'shape';
  const isVoid = node.role === 'void';
  const euler = eulerXYZ(node.placement);
  const freeAngle = angleOf(free);
  return (
    <section className="inspector-section" data-testid="seleccion">
      <h3>
        {t(isShape ? 'Pieza' : 'Sub-ensamblaje')} {t('seleccionada')}
      </h3>
      <label className="control-row">
        {t('Nombre')}
        <input
          type="text"
          aria-label={t('Nombre')}
          value={node.name}
          onChange={(e) => apply({ name: e.target.value }, [], `nombre:${node.id}`)}
        />
      </label>
      {isShape && (
        <label className="control-row">
          {t('Función de pieza')}
          <select
            value={isVoid ? 'void' : 'solid'}
            onChange={(e) =>
              e.target.value === 'void' ? apply({ role: 'void' }) : apply({}, ['role', 'voidMode'])
            }
          >
            <option value="solid">{t('Sólido')}</option>
            <option value="void">{t('Vacío')}</option>
          </select>
        </label>
      )}
      {isShape && isVoid && (
        <label className="control-row">
          {t('Modo de sustracción')}
          <select
            value={node.voidMode === 'silhouette' ? 'silhouette' : 'holes'}
            onChange={(e) =>
              e.target.value === 'silhouette'
                ? apply({ voidMode: 'silhouette' })
                : apply({}, ['voidMode'])
            }
          >
            <option value="holes">{t('Respetar huecos')}</option>
            <option value="silhouette">{t('Sustraer figura completa')}</option>
          </select>
        </label>
      )}
      <VoidList doc={doc} node={node} />
      {kAxes.map((a) => {
        const value = node.placement.origin[a];
        const limit = positionLimit(value, extent);
        const key = `mover:${node.id}:${a}`;
        return (
          <NumberControl
            key={a}
            id={`pos-${a}`}
            label={`Posición ${a.toUpperCase()}`}
            value={value}
            min={-limit}
            max={limit}
            step={1}
            onChange={(v) =>
              apply(
                { placement: { ...node.placement, origin: { ...node.placement.origin, [a]: v } } },
                [],
                key,
              )
            }
            onGesture={gesture(key)}
          />
        );
      })}
      <div className="control-row rotation">
        <span>{t('Eje de giro')}</span>
        <span className="tabs" role="tablist">
          {kAxes.map((a) => (
            <button
              key={a}
              type="button"
              role="tab"
              aria-selected={axis === a}
              className={axis === a ? 'active' : undefined}
              onClick={() => setAxis(a)}
            >
              {a.toUpperCase()}
            </button>
          ))}
        </span>
      </div>
      <div className="control-row rotation">
        <span>{t('Girar')}</span>
        {kSteps.map((d) => (
          <button
            key={d}
            type="button"
            title={t('Gira ya sobre el eje elegido')}
            onClick={() => rotate(d)}
          >
            {d}°
          </button>
        ))}
      </div>
      <div className="control-row rotation">
        <span>{t('Ángulo libre')}</span>
        <input
          type="text"
          aria-label={t('Ángulo libre')}
          value={free}
          size={5}
          onChange={(e) => setFree(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && freeAngle !== null) rotate(freeAngle);
          }}
        />
        <button
          type="button"
          title={t('Girar a la izquierda')}
          disabled={freeAngle === null}
          onClick={() => freeAngle !== null && rotate(freeAngle)}
        >
          ↺
        </button>
        <button
          type="button"
          title={t('Girar a la derecha')}
          disabled={freeAngle === null}
          onClick={() => freeAngle !== null && rotate(-freeAngle)}
        >
          ↻
        </button>
      </div>
      <div className="control-row rotation">
        <span>{t('Reflejo')}</span>
        <button
          type="button"
          title={t('Voltear de izquierda a derecha (media vuelta sobre Y)')}
          onClick={() => rotateAbout('y', 180)}
        >
          ↔
        </button>
        <button
          type="button"
          title={t('Voltear de arriba abajo (media vuelta sobre X)')}
          onClick={() => rotateAbout('x', 180)}
        >
          ↕
        </button>
      </div>
      <small className="note" data-testid="euler">
        {t('Rotación respecto al grupo · X:')} {degrees(euler.x)}° · Y: {degrees(euler.y)}° · Z:{' '}
        {degrees(euler.z)}°
      </small>
    </section>
  );
}
