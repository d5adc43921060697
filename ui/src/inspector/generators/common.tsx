// What every generator panel is built from: its heading, the thickness note, the core's read-outs
// for the node, and the numeric control bound to one parameter under the key of that control.
import { useMemo, type ReactNode } from 'react';
import type { GeneratorReadouts } from '../../core/queries';
import type { DocumentJson, JsonObject, NodeJson } from '../../core/types';
import { useTranslate } from '../../i18n';
import { useStores } from '../../state/storesContext';
import { NumberControl } from '../NumberControl';
import { decimalsOfStep } from '../numbers';
import { rangeIncluding } from './ranges';

export interface PanelProps {
  doc: DocumentJson;
  node: NodeJson;
  readouts: GeneratorReadouts | null;
}

/** The node's parameters, or an empty record. */
export function paramsOf(node: NodeJson): Record<string, unknown> {
  const params = node.source?.params;
  return params && typeof params === 'object' && !Array.isArray(params)
    ? (params as Record<string, unknown>)
    : {};
}

/** The core's read-outs of the node, asked again whenever the document changes. */
export function useReadouts(doc: DocumentJson, node: NodeJson): GeneratorReadouts | null {
  const stores = useStores();
  return useMemo(() => {
    void doc;
    try {
      return stores.session.query('generatorReadouts', { id: node.id });
    } catch {
      return null;
    }
  }, [doc, node.id, stores]);
}

/** The writers of a node's parameters: one apply each, with the key of the control. */
export function useParamWriter(node: NodeJson) {
  const stores = useStores();
  const documents = () => stores.documentStore.getState();
  const writeParams = (params: Record<string, unknown>, key: string) => {
    const source = { ...(node.source ?? {}), params } as JsonObject;
    return documents().apply('updateNode', { id: node.id, set: { source } }, key);
  };
  const gesture = (key: string) => (phase: 'start' | 'end') => {
    if (phase === 'start') documents().beginGesture(key);
    else documents().endGesture();
  };
  return { writeParams, gesture, stores };
}

export function PanelSection(props: { heading: string; kind: string; children: ReactNode }) {
  const t = useTranslate();
  return (
    <section
      className="inspector-section generator-panel"
      data-testid="generador"
      data-kind={props.kind}
    >
      <h3>{t(props.heading)}</h3>
      {props.children}
    </section>
  );
}

export function Note({ children, testid }: { children: ReactNode; testid?: string }) {
  return (
    <small className="note" data-testid={testid}>
      {children}
    </small>
  );
}

/** "Espesor: {t} mm · del material". */
export function ThicknessNote({ thickness }: { thickness: number }) {
  const t = useTranslate();
  return (
    <Note testid="espesor">
      {t('Espesor:')} {`${thickness} mm`} {t('· del material')}
    </Note>
  );
}

/** A read-out row: a label and its value. */
export function Readout({
  label,
  value,
  testid,
}: {
  label: string;
  value: string;
  testid?: string;
}) {
  const t = useTranslate();
  return (
    <div className="control-row readout-row" data-testid={testid}>
      <span>{t(label)}</span>
      <b>{value}</b>
    </div>
  );
}

export interface ParamControlProps {
  node: NodeJson;
  /** The parameter written, and the control's id "par-{param}". */
  param: string;
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  unit?: string;
  decimals?: number;
  /** The history key's prefix; the parameter when not given. */
  keyPrefix?: string;
  /** The parameters to store for a new value; the value under the parameter when not given. */
  next?: (value: number) => Record<string, unknown> | null;
  onApplied?: () => void;
  tip?: string;
}

/** The numeric control of one parameter; its range always holds the stored value. */
export function ParamControl(props: ParamControlProps) {
  const { node, param, step = 1 } = props;
  const { writeParams, gesture } = useParamWriter(node);
  const key = props.keyPrefix ?? `${param}:${node.id}`;
  const range = rangeIncluding(props.min, props.max, props.value);
  const integer = step >= 1;
  return (
    <NumberControl
      id={`par-${param}`}
      label={props.label}
      value={props.value}
      min={range.min}
      max={range.max}
      step={step}
      unit={props.unit ?? 'mm'}
      decimals={props.decimals ?? decimalsOfStep(step)}
      tip={props.tip}
      onChange={(raw) => {
        const value = integer ? Math.round(raw) : raw;
        const params = props.next ? props.next(value) : { ...paramsOf(node), [param]: value };
        if (!params) return;
        writeParams(params, key);
        props.onApplied?.();
      }}
      onGesture={gesture(key)}
    />
  );
}

/** A checkbox row for a flag that is on unless stored false. */
export function FlagControl(props: {
  node: NodeJson;
  param: string;
  label: string;
  on: boolean;
  tip?: string;
}) {
  const t = useTranslate();
  const { writeParams } = useParamWriter(props.node);
  return (
    <label className="control-row check-row" title={props.tip ? t(props.tip) : undefined}>
      <input
        id={`par-${props.param}`}
        type="checkbox"
        checked={props.on}
        onChange={(e) =>
          writeParams(
            { ...paramsOf(props.node), [props.param]: e.target.checked },
            `${props.param}:${props.node.id}`,
          )
        }
      />
      {t(props.label)}
    </label>
  );
}

/** Fixed decimals, as the read-outs show them. */
export const fixed = (x: number, decimals: number) => x.toFixed(decimals);
