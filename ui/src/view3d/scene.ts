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
import type { FlatPartJson, JsonObject, MaterialJson, Vec3 } from '../core/types';
import { bendOf, bentGeometry, type BendMapper } from './bent';
import { attachHinge, setHinge, slitLayout, type HingeUniforms } from './hinge';
import { attachFinish, faceColours, type FinishUniforms } from './materialLook';
import { explodeOffset, flatTargets, partPose, type FlatTarget, type Nesting } from './poses';
import {
  bodyLook,
  isPartSelected,
  partEdgeGeometry,
  partGeometry,
  partNodeId,
  partPath,
  type BodyKind,
  type BodyLook,
} from './parts';

// A strip laid along a sketched guide.
const spineOf = (part: FlatPartJson) =>
  (bendOf(part)?.surface as { kind?: unknown } | undefined)?.kind === 'spine';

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
  readonly finish: FinishUniforms;
  /** Drawn through its bend: it unrolls as it is laid flat. */
  readonly bent: boolean;
  /** A living hinge's slits drawn in its surface. */
  readonly hinge: HingeUniforms | null;
}

// Anything that changes the solid or its edges needs new geometry; the rest is paint and place.
function sameShape(a: FlatPartJson, b: FlatPartJson): boolean {
  return (
    a.nominal === b.nominal &&
    a.materialId === b.materialId &&
    a.openCuts === b.openCuts &&
    a.thickness === b.thickness &&
    (a.bend === b.bend || JSON.stringify(a.bend) === JSON.stringify(b.bend))
  );
}

/** What the view shows besides the parts: exploding, laying flat, see-through, looks and tints. */
export interface SceneOptions {
  explode: number;
  plancha: number;
  seeThrough: number;
  looks: Readonly<Record<string, number>>;
  tints: Readonly<Record<string, string>>;
  size?: Vec3;
  nesting?: Nesting | null;
  crossings?: readonly JsonObject[];
  /** Parts flagged by the review: grave ones, or ones to check. */
  problems?: ReadonlyMap<string, 'grave' | 'revisar'>;
  /** The model's materials by id, for their finishes. */
  materials?: Readonly<Record<string, MaterialJson>>;
  /** Nodes showing face B where face A would be. */
  swapped?: ReadonlySet<string>;
  /** A finish shown instead of a material's own, for trying one out; null shows its own. */
  finishPreview?: { materialId: string; finish: unknown } | null;
  /** The two parts of the crossing being answered in the crossing panel. */
  activeJoint?: { a: string; b: string } | null;
}

export const kProblemColors = { grave: '#E11D48', revisar: '#F59E0B' } as const;

export const kPlainOptions: SceneOptions = {
  explode: 0,
  plancha: 0,
  seeThrough: 1,
  looks: {},
  tints: {},
};

// Two selected nodes are painted by what their crossing does.
const kPairColors = {
  cuts: { color: '#22C55E', emissive: '#14532D' },
  blocks: { color: '#EF4444', emissive: '#7F1D1D' },
  none: { color: '#F59E0B', emissive: '#78350F' },
} as const;
const kUnplacedColor = { color: '#DC2626', emissive: '#450A0A' };
const kActiveCrossing = { emissive: '#075985', edges: '#0284C7' };

type PairState = keyof typeof kPairColors;

const onPath = (path: string, node: string) =>
  path
    .split(':fragment:')[0]!
    .split('/')
    .some((segment) => segment.split('#')[0] === node);

/** What the crossings between two nodes do: cut, block (declared, not free), or nothing. */
export function pairState(crossings: readonly JsonObject[], a: string, b: string): PairState {
  let blocks = false;
  for (const c of crossings) {
    const pa = String(c.a ?? '');
    const pb = String(c.b ?? '');
    if (!((onPath(pa, a) && onPath(pb, b)) || (onPath(pa, b) && onPath(pb, a)))) continue;
    if (c.cut === true) return 'cuts';
    if (c.jointId !== undefined && c.mode !== 'free') blocks = true;
  }
  return blocks ? 'blocks' : 'none';
}

function applyLook(display: PartDisplay, look: BodyLook): void {
  const material = display.mesh.material;
  material.color.copy(look.color);
  material.emissive.set(0x000000);
  material.emissiveIntensity = 1;
  material.roughness = look.roughness;
  material.metalness = look.metalness;
  material.opacity = look.opacity;
  material.transparent = look.transparent;
  material.depthWrite = look.depthWrite;
  display.edges.material.color.copy(look.edgeColor);
  display.edges.material.transparent = look.transparent;
  display.edges.material.opacity = look.transparent ? Math.min(1, 0.35 + 0.65 * look.opacity) : 1;
  display.holder.visible = look.visible;
}

// A bent part follows its bend when the core can carry it there; else it is drawn flat.
function solidAndEdges(
  part: FlatPartJson,
  carry: BendMapper | null,
  hinge: boolean,
): { solid: BufferGeometry; edges: BufferGeometry; bent: boolean } {
  const bend = bendOf(part);
  // A living hinge shows its slits in its surface, not as lines.
  const bent = bend && carry ? bentGeometry(part, bend, carry, !hinge) : null;
  return bent
    ? { ...bent, bent: true }
    : { solid: partGeometry(part), edges: partEdgeGeometry(part), bent: false };
}

function build(kind: BodyKind, part: FlatPartJson, carry: BendMapper | null): PartDisplay {
  const layout = kind === 'part' && carry && bendOf(part) ? slitLayout(part) : null;
  const { solid, edges: edgeLines, bent } = solidAndEdges(part, carry, layout !== null);
  const mesh: PartMesh = new Mesh(
    solid,
    new MeshStandardMaterial({
      side: DoubleSide,
      // Pushes faces back so the edge lines on them are never hidden by the faces.
      polygonOffset: true,
      polygonOffsetFactor: 1,
      polygonOffsetUnits: 1,
    }),
  );
  const finish = attachFinish(mesh.material, bent);
  const hinge = bent && layout ? attachHinge(mesh.material) : null;
  const edges: PartEdges = new LineSegments(edgeLines, new LineBasicMaterial());
  mesh.castShadow = kind === 'part';
  mesh.receiveShadow = kind === 'part';
  const holder = new Group();
  // Frames come from the core and need not be pure rotations, so they are never decomposed.
  holder.matrixAutoUpdate = false;
  holder.add(mesh, edges);
  return { kind, part, selected: false, holder, mesh, edges, finish, bent, hinge };
}

function disposeDisplay(display: PartDisplay): void {
  display.holder.removeFromParent();
  display.mesh.geometry.dispose();
  display.mesh.material.dispose();
  display.edges.geometry.dispose();
  display.edges.material.dispose();
}

interface Paint {
  options: SceneOptions;
  offset: number;
  flat: Map<string, FlatTarget> | null;
  pair: PairState | null;
}

/** Owns the parts' objects under `root`; works without a renderer. */
export class PartScene {
  readonly root = new Group();
  private readonly displays: Record<BodyKind, Map<string, PartDisplay>> = {
    part: new Map(),
    void: new Map(),
  };

  /** Carries bent parts' points through their bends; without it they are drawn flat. */
  bendMapper: BendMapper | null = null;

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
    options: SceneOptions = kPlainOptions,
  ): void {
    const selected = new Set(selectedIds);
    const flat =
      options.plancha > 0 && options.nesting ? flatTargets(parts, options.nesting) : null;
    const pair =
      selectedIds.length === 2
        ? pairState(options.crossings ?? [], selectedIds[0]!, selectedIds[1]!)
        : null;
    const paint: Paint = {
      options,
      offset: explodeOffset(options.size, options.explode, options.plancha),
      flat,
      pair,
    };
    this.sync('part', parts, selected, paint);
    // Voids are not laid on sheets.
    this.sync('void', options.plancha > 0 ? [] : voids, selected, paint);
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

  private sync(
    kind: BodyKind,
    parts: readonly FlatPartJson[],
    selected: Set<string>,
    paint: Paint,
  ): void {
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
      display ??= build(kind, part, this.bendMapper);
      this.show(display, part, isPartSelected(part, selected), paint);
      after.set(part.id, display);
    }
    for (const gone of before.values()) disposeDisplay(gone);
    this.displays[kind] = after;
  }

  private show(display: PartDisplay, part: FlatPartJson, selected: boolean, paint: Paint): void {
    display.part = part;
    display.selected = selected;
    const { options } = paint;
    const target = paint.flat?.get(part.id);
    // A strip on a spine stays on its guide when the model is exploded.
    const offset = spineOf(part) ? 0 : paint.offset;
    display.holder.matrix.copy(partPose(part, offset, options.plancha, target));
    const layout = display.hinge ? slitLayout(part) : null;
    if (display.hinge && layout) {
      const kerf = Number(options.materials?.[part.materialId]?.kerf ?? 0);
      setHinge(display.hinge, layout, Number.isFinite(kerf) ? kerf : 0);
    }
    if (display.bent) {
      // Laid flat, a bent part unrolls; its bent edges show only while it is bent.
      display.mesh.morphTargetInfluences = [Math.min(1, Math.max(0, options.plancha))];
      display.edges.visible = options.plancha === 0;
    }
    display.holder.matrixWorldNeedsUpdate = true;
    const tag: PartTag = { partId: part.id, nodeId: partNodeId(part), materialId: part.materialId };
    display.mesh.userData = tag;
    const look = bodyLook(display.kind, part.materialId, selected);
    const path = partPath(part);
    if (display.kind === 'part') {
      const problem = options.problems?.get(part.id);
      if (!selected && problem) {
        look.color.set(kProblemColors[problem]);
      } else if (!selected) {
        const tinted = path.find((id) => options.tints[id] !== undefined);
        if (tinted) look.color.set(options.tints[tinted]!);
      } else if (paint.pair) {
        look.color.set(kPairColors[paint.pair].color);
        look.edgeColor.set(kPairColors[paint.pair].color);
      }
      const own = path.map((id) => options.looks[id]).findLast((v) => v !== undefined);
      const opacity = Math.min(1, Math.max(0.05, (own ?? look.opacity) * options.seeThrough));
      look.opacity = opacity;
      look.transparent = opacity < 1;
      look.depthWrite = opacity >= 1;
    }
    applyLook(display, look);
    display.finish.on.value = 0;
    if (display.kind === 'part' && !selected && !options.problems?.get(part.id)) {
      const preview = options.finishPreview;
      const material = options.materials?.[part.materialId];
      const swapped = path.some((id) => options.swapped?.has(id));
      const faces =
        preview && preview.materialId === part.materialId
          ? faceColours(
              material ?? ({ id: part.materialId } as MaterialJson),
              swapped,
              preview.finish ?? material?.finish,
            )
          : faceColours(material, swapped);
      if (faces) {
        display.finish.on.value = 1;
        display.finish.faceA.value.copy(faces.faceA);
        display.finish.faceB.value.copy(faces.faceB);
        display.finish.edge.value.copy(faces.edge);
      }
    }
    const material = display.mesh.material;
    if (display.kind === 'part' && selected && paint.pair) {
      material.emissive.set(kPairColors[paint.pair].emissive);
      material.emissiveIntensity = 0.8;
    } else if (target?.unplaced && options.plancha > 0) {
      material.color.set(kUnplacedColor.color);
      material.emissive.set(kUnplacedColor.emissive);
      material.emissiveIntensity = 0.6;
    } else if (
      display.kind === 'part' &&
      (part.id === options.activeJoint?.a || part.id === options.activeJoint?.b)
    ) {
      material.emissive.set(kActiveCrossing.emissive);
      material.emissiveIntensity = 0.45;
      display.edges.material.color.set(kActiveCrossing.edges);
    }
    if (!display.holder.parent) this.root.add(display.holder);
  }
}
