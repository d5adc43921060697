// The scene graph of an assembly's parts and voids, kept in step with each new result.
import {
  Box3,
  BufferGeometry,
  DoubleSide,
  Group,
  LineBasicMaterial,
  LineSegments,
  Mesh,
  MeshStandardMaterial,
} from 'three';
import type { FlatPartJson } from '../core/types';
import {
  bodyLook,
  frameMatrix,
  isPartSelected,
  partEdgeGeometry,
  partGeometry,
  partNodeId,
  type BodyKind,
  type BodyLook,
} from './parts';

/** What a part mesh tells whoever picks it. */
export interface PartTag {
  partId: string;
  nodeId: string | undefined;
  materialId: string;
}

export type PartMesh = Mesh<BufferGeometry, MeshStandardMaterial>;
export type PartEdges = LineSegments<BufferGeometry, LineBasicMaterial>;

/** One drawn body: its solid and edge lines, both held by a group the part's frame places. */
export interface PartDisplay {
  readonly kind: BodyKind;
  /** The part as last shown. */
  part: FlatPartJson;
  selected: boolean;
  readonly holder: Group;
  readonly mesh: PartMesh;
  readonly edges: PartEdges;
}

// Anything that changes the solid or its edges needs new geometry; the rest is paint and place.
function sameShape(a: FlatPartJson, b: FlatPartJson): boolean {
  return (
    a.nominal === b.nominal &&
    a.materialId === b.materialId &&
    a.openCuts === b.openCuts &&
    a.thickness === b.thickness
  );
}

function applyLook(display: PartDisplay, look: BodyLook): void {
  const material = display.mesh.material;
  material.color.copy(look.color);
  material.roughness = look.roughness;
  material.metalness = look.metalness;
  material.opacity = look.opacity;
  material.transparent = look.transparent;
  material.depthWrite = look.depthWrite;
  display.edges.material.color.copy(look.edgeColor);
  display.holder.visible = look.visible;
}

function build(kind: BodyKind, part: FlatPartJson): PartDisplay {
  const mesh: PartMesh = new Mesh(
    partGeometry(part),
    new MeshStandardMaterial({
      side: DoubleSide,
      // Pushes faces back so the edge lines on them are never hidden by the faces.
      polygonOffset: true,
      polygonOffsetFactor: 1,
      polygonOffsetUnits: 1,
    }),
  );
  const edges: PartEdges = new LineSegments(partEdgeGeometry(part), new LineBasicMaterial());
  const holder = new Group();
  // Frames come from the core and need not be pure rotations, so they are never decomposed.
  holder.matrixAutoUpdate = false;
  holder.add(mesh, edges);
  return { kind, part, selected: false, holder, mesh, edges };
}

function disposeDisplay(display: PartDisplay): void {
  display.holder.removeFromParent();
  display.mesh.geometry.dispose();
  display.mesh.material.dispose();
  display.edges.geometry.dispose();
  display.edges.material.dispose();
}

/** Owns the parts' objects under `root`; works without a renderer. */
export class PartScene {
  readonly root = new Group();
  private readonly displays: Record<BodyKind, Map<string, PartDisplay>> = {
    part: new Map(),
    void: new Map(),
  };

  constructor() {
    this.root.name = 'parts';
  }

  /**
   * Shows these parts and voids: a part keeping its outline record, material and open cuts keeps
   * its objects and is only moved and repainted; every other one is built anew.
   */
  update(
    parts: readonly FlatPartJson[],
    voids: readonly FlatPartJson[],
    selectedIds: readonly string[],
  ): void {
    const selected = new Set(selectedIds);
    this.sync('part', parts, selected);
    this.sync('void', voids, selected);
  }

  /** The drawn part for a part or void id. */
  display(kind: BodyKind, id: string): PartDisplay | undefined {
    return this.displays[kind].get(id);
  }

  /** The number of parts drawn, voids aside. */
  get partCount(): number {
    return this.displays.part.size;
  }

  /** The meshes a click can hit: parts and the voids on show. */
  pickable(): PartMesh[] {
    const meshes: PartMesh[] = [];
    for (const map of Object.values(this.displays)) {
      for (const display of map.values()) if (display.holder.visible) meshes.push(display.mesh);
    }
    return meshes;
  }

  /** The world box of all part solids; voids do not count. */
  bounds(): Box3 {
    this.root.updateMatrixWorld(true);
    const box = new Box3();
    for (const display of this.displays.part.values()) box.expandByObject(display.mesh, true);
    return box;
  }

  dispose(): void {
    for (const map of Object.values(this.displays)) {
      for (const display of map.values()) disposeDisplay(display);
      map.clear();
    }
  }

  private sync(kind: BodyKind, parts: readonly FlatPartJson[], selected: Set<string>): void {
    const before = this.displays[kind];
    const after = new Map<string, PartDisplay>();
    for (const part of parts) {
      if (after.has(part.id)) continue;
      let display = before.get(part.id);
      if (display && !sameShape(display.part, part)) {
        disposeDisplay(display);
        display = undefined;
      }
      before.delete(part.id);
      display ??= build(kind, part);
      this.show(display, part, isPartSelected(part, selected));
      after.set(part.id, display);
    }
    for (const gone of before.values()) disposeDisplay(gone);
    this.displays[kind] = after;
  }

  private show(display: PartDisplay, part: FlatPartJson, selected: boolean): void {
    display.part = part;
    display.selected = selected;
    display.holder.matrix.copy(frameMatrix(part.frame));
    display.holder.matrixWorldNeedsUpdate = true;
    const tag: PartTag = { partId: part.id, nodeId: partNodeId(part), materialId: part.materialId };
    display.mesh.userData = tag;
    applyLook(display, bodyLook(display.kind, part.materialId, selected));
    if (!display.holder.parent) this.root.add(display.holder);
  }
}
