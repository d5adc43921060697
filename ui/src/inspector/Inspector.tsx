// The inspector of the left column: its full form in the assembly and sketch views, its cut form
// (fabrication settings and sheet) in the layout view.
import { CalibrationPanel } from '../layout/CalibrationPanel';
import { useDocument, useView } from '../state/storesContext';
import { FabricationSection, SheetSection } from './FabricationSection';
import { GeneratorPanel } from './generators/GeneratorPanel';
import { CrossingsSection } from './CrossingsSection';
import { HolesSection } from './HolesSection';
import { MaterialSection } from './MaterialSection';
import { MotionSection } from './MotionSection';
import { NodeSection } from './NodeSection';
import { PatternSection } from './patterns/PatternSection';
import { PlatePanels } from './plates/PlatePanels';
import { SchemaSection } from './SchemaSection';

export function Inspector() {
  const view = useView((s) => s.view);
  const selected = useView((s) => s.selected);
  const doc = useDocument((s) => s.present);
  const node = selected ? doc.nodes[selected] : undefined;
  if (view === 'despiece') {
    return (
      <div className="inspector" data-testid="inspector" data-form="corte">
        <CalibrationPanel />
        <FabricationSection />
        <SheetSection />
      </div>
    );
  }
  return (
    <div className="inspector" data-testid="inspector" data-form="completo">
      {node && <PatternSection key={`p-${node.id}`} doc={doc} node={node} />}
      {node && <NodeSection key={node.id} doc={doc} node={node} />}
      {node?.kind === 'shape' && <MaterialSection doc={doc} node={node} />}
      {node && node.id !== doc.rootId && <MotionSection key={`m-${node.id}`} node={node} />}
      {node?.source && <SchemaSection node={node} />}
      {node && <GeneratorPanel doc={doc} node={node} />}
      {node?.source && <PlatePanels key={`g-${node.id}`} doc={doc} node={node} />}
      <FabricationSection />
      {node && <CrossingsSection doc={doc} />}
      {node && <HolesSection doc={doc} node={node} />}
      <SheetSection />
    </div>
  );
}
