// JSON shapes exchanged with the core: documents, command arguments and replies, evaluation results.
import type { CommandArgs, CommandsWithResults } from './commandTypes';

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

export type { CommandArgs } from './commandTypes';
export type CommandName = keyof CommandArgs;

/** One argument or result field in the core's command table. */
export interface CommandField {
  name: string;
  /** "string", "number", "object", "frame", "string-list", "any", or texts separated by "|". */
  type: string;
  optional?: boolean;
  nullable?: boolean;
}
/** The core's named edits: what each reads and the fields of what it hands back. */
export type CommandTable = Record<string, { args: CommandField[]; result: CommandField[] | null }>;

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

/** A contact or joint between two evaluated parts. */
export interface CrossingJson extends JsonObject {
  a: string;
  b: string;
  jointId?: string;
  /** "finger", "cross", "tab", or none for a plain contact. */
  kind?: string;
  /** "lap", "carve", "slot", "tenon" or "free". */
  mode?: string;
  cut: boolean;
  fingers?: number;
  manualFingers?: boolean;
  at?: JsonObject;
}

/** A void and a part it reaches: the void's node, the part, the part's node. */
export interface VoidPairJson {
  void: string;
  part: string;
  node: string | null;
  active: boolean;
}

export interface ViewResultJson {
  assembly: {
    id: string;
    label: string;
    parts: FlatPartJson[];
    voids: FlatPartJson[];
    size: Vec3;
    crossings: JsonObject[];
    /** Each void node with each part it reaches, and whether it cuts that part. */
    voidPairs?: VoidPairJson[];
    /** Open sketch figures and path-module guides, in world space; absent when there are none. */
    guides?: Vec3[][];
  } | null;
  warnings: string[];
  jointProblems: string[];
  error: string | null;
  nesting?: SheetLayoutJson | null;
  stats?: unknown;
}

/** One part placed on a sheet: its compensated geometry in sheet millimetres, y up. */
export interface SheetItemJson {
  /** The part's id in the layout the evaluation gives; {id, label} when sent back to the core. */
  part: string | { id: string; label: string };
  cut: RegionJson[];
  openCuts: Vec2[][];
  engrave: Vec2[][];
  x: number;
  y: number;
  /** Counter-clockwise about the part's flat origin, before the shift: 0, 90, 180 or 270. */
  rotation: number;
  shift: Vec2;
}

export interface SheetJson {
  index: number;
  sheet: { width: number; height: number; margin: number };
  materialId: string;
  items: SheetItemJson[];
}

export interface SheetLayoutJson {
  sheets: SheetJson[];
  /** Ids of the parts left off every sheet. */
  unplaced: string[];
  usage: number;
}

export interface NestingOptionsJson {
  mode?: 'quick' | 'maximum' | 'remnant';
  allowRotate?: boolean;
  gap?: number;
}

/** What a long nesting search reports while it runs. */
export interface NestingProgress {
  /** Of the time budget spent, 0..1. */
  fraction: number;
  sheets: number;
  unplaced: number;
}
