// The panel of the selected shape's generator, chosen by its source kind.
import type { ComponentType } from 'react';
import type { DocumentJson, NodeJson } from '../../core/types';
import { useReadouts, type PanelProps } from './common';
import { TLidPanel, SteppedLidPanel } from './LidPanels';
import { BoxPanel, FlexBoxPanel, SchemaNotePanel, SlidingLidPanel } from './SchemaPanels';
import {
  AxlePanel,
  FramePanel,
  HousePanel,
  PanelTubePanel,
  PinPanel,
  WafflePanel,
} from './ShapePanels';
import { GearPanel, LaminatedWheelPanel, TireWheelPanel, WheelPanel } from './WheelPanels';

const panels: Record<string, ComponentType<PanelProps>> = {
  box: BoxPanel,
  tray: SchemaNotePanel,
  truss: SchemaNotePanel,
  'storage-rack': SchemaNotePanel,
  'drawer-rack': SchemaNotePanel,
  'sliding-lid': SlidingLidPanel,
  't-lid': TLidPanel,
  'stepped-lid': SteppedLidPanel,
  'flex-box': FlexBoxPanel,
  axle: AxlePanel,
  pin: PinPanel,
  gear: GearPanel,
  wheel: WheelPanel,
  frame: FramePanel,
  house: HousePanel,
  waffle: WafflePanel,
  'tire-wheel': TireWheelPanel,
  'laminated-wheel': LaminatedWheelPanel,
  'faceted-tube': PanelTubePanel,
};

/** The source kinds that have a panel here. */
export const panelKinds = Object.keys(panels);

function KindPanel({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  const readouts = useReadouts(doc, node);
  const Panel = panels[String(node.source?.kind)];
  return Panel ? <Panel doc={doc} node={node} readouts={readouts} /> : null;
}

export function GeneratorPanel({ doc, node }: { doc: DocumentJson; node: NodeJson }) {
  if (node.kind !== 'shape' || !node.source || !panels[String(node.source.kind)]) return null;
  // A panel's own state (a refused change, the fit note) belongs to its node.
  return <KindPanel key={node.id} doc={doc} node={node} />;
}
