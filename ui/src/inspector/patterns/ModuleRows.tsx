// The rows both path-module panels share: the count, then the plates' size or the module's
// reference width, each dragged as one step under its own key.
import type { DocumentJson, NodeJson } from '../../core/types';
import { useStores } from '../../state/storesContext';
import { NumberControl } from '../NumberControl';
import { applyParams, gestureOf, plateSize } from './patternEdits';
import type { PatternParams } from './patternLogic';

export function ModuleRows(props: {
  doc: DocumentJson;
  node: NodeJson;
  p: PatternParams;
  countLabel: string;
  countId?: string;
  max: number;
  widthStep: number;
}) {
  const { doc, node, p, countLabel, countId, max, widthStep } = props;
  const stores = useStores();
  const trace = p.moduleTrace;
  const set = (patch: Partial<PatternParams>, key: string) =>
    applyParams(stores, node, patch, `${key}:${node.id}`);
  const plate = trace?.plate ? plateSize(doc, p) : null;
  const resize = (width: number, height: number) =>
    stores.documentStore
      .getState()
      .apply('resizePathPlates', { id: node.id, width, height }, `trace-plate:${node.id}`);
  return (
    <>
      <NumberControl
        id={countId}
        label={countLabel}
        value={Math.floor(p.count)}
        min={1}
        max={200}
        step={1}
        unit=""
        onChange={(v) => set({ count: Math.round(v) }, 'pc')}
        onGesture={gestureOf(stores, `pc:${node.id}`)}
      />
      {plate ? (
        <>
          <NumberControl
            label="Ancho"
            value={plate.width}
            min={1}
            max={max}
            step={0.5}
            decimals={1}
            onChange={(v) => resize(v, plate.height)}
            onGesture={gestureOf(stores, `trace-plate:${node.id}`)}
          />
          <NumberControl
            label="Alto"
            value={plate.height}
            min={1}
            max={max}
            step={0.5}
            decimals={1}
            onChange={(v) => resize(plate.width, v)}
            onGesture={gestureOf(stores, `trace-plate:${node.id}`)}
          />
        </>
      ) : (
        trace && (
          <NumberControl
            label="Ancho de referencia del módulo"
            value={trace.width}
            min={1}
            max={max}
            step={widthStep}
            decimals={1}
            onChange={(v) => set({ moduleTrace: { ...trace, width: v } }, 'trace-width')}
            onGesture={gestureOf(stores, `trace-width:${node.id}`)}
          />
        )
      )}
    </>
  );
}
