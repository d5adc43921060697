// JSON shapes exchanged with the core: documents, command arguments and replies, evaluation results.

export interface Vec2 {
  x: number;
  y: number;
}
export interface Vec3 {
  x: number;
  y: number;
  z: number;
}
export interface Frame {
  origin: Vec3;
  u: Vec3;
  v: Vec3;
  n: Vec3;
}
export interface RegionJson {
  outer: Vec2[];
  holes: Vec2[][];
}

/** A JSON object the page passes through without looking inside (sources, joints, bundles). */
export type JsonObject = { [key: string]: unknown };

export interface NodeJson {
  id: string;
  name: string;
  kind: 'group' | 'shape';
  placement: Frame;
  visible?: boolean;
  children?: string[];
  source?: JsonObject;
  [field: string]: unknown;
}

export interface MaterialJson {
  id: string;
  name: string;
  thickness: number;
  kerf: number;
  sheet?: { width: number; height: number; margin: number };
  [field: string]: unknown;
}

export interface DocumentJson {
  id: string;
  name: string;
  rootId: string;
  nodes: Record<string, NodeJson>;
  joints?: JsonObject[];
  material: MaterialJson;
  fit: { clearance?: number; play?: number; [field: string]: unknown };
  autoFinger?: boolean;
  [field: string]: unknown;
}

/** The named edits of the core, with the arguments each one reads. */
export interface CommandArgs {
  rename: { name: string };
  setMaterial: { patch: JsonObject };
  setFit: { patch: JsonObject };
  setDocumentField: { key: string; value: unknown };
  addNode: {
    parentId: string;
    kind: 'group' | 'shape';
    name: string;
    source?: JsonObject;
    placement?: Frame;
  };
  updateNode: { id: string; set?: JsonObject; unset?: string[] };
  deleteNode: { id: string };
  moveNode: { id: string; parentId: string };
  setNodeMaterial: { id: string; material: JsonObject | null };
  setPartMaterial: { id: string; part: string; material: JsonObject | null };
  addJoint: { joint: JsonObject };
  removeJoint: { id: string };
  updateJoint: { id: string; fields: JsonObject };
  addHole: { hole: JsonObject };
  removeHole: { id: string };
  addLug: { lug: JsonObject };
  pasteBundle: { parentId: string; bundle: JsonObject };
  raiseCurvedWall: { sketchId: string; height?: number };
}
export type CommandName = keyof CommandArgs;

/** What a command hands back besides the new document. */
interface CommandsWithResults {
  addNode: { id: string };
  pasteBundle: { rootId: string };
  raiseCurvedWall: { wallId: string };
}
export type CommandResults = {
  [C in CommandName]: C extends keyof CommandsWithResults ? CommandsWithResults[C] : null;
};

export type ApplyOutcome<R> =
  | { changed: boolean; revision: number; result: R }
  | { changed: false; revision: number; errorClass: string; message: string };

export type RestoreOutcome = { restored: false } | { restored: true; problem: string | null };

export interface FlatPartJson {
  id: string;
  label: string;
  materialId: string;
  thickness: number;
  nominal: RegionJson;
  frame: Frame;
  openCuts?: Vec2[][];
  /** Fingerprints of the whole part and of its outline, given by the core. */
  contentHash?: string;
  nominalHash?: string;
  [field: string]: unknown;
}

/** One finding of the manufacturability review. */
export interface ReviewItem {
  level: 'ok' | 'revisar' | 'grave';
  title: string;
  detail?: string;
  partIds?: string[];
  nodeIds?: string[];
}

export interface ViewResultJson {
  assembly: {
    id: string;
    label: string;
    parts: FlatPartJson[];
    voids: FlatPartJson[];
    size: Vec3;
    crossings: JsonObject[];
  } | null;
  warnings: string[];
  jointProblems: string[];
  error: string | null;
  nesting?: unknown;
  stats?: unknown;
}
