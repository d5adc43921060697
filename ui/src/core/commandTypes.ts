// The core's named edits with the arguments each one reads, written from the core's command
// table by commandTable.test.ts: change the table in the core, not this file.
import type { Frame, JsonObject } from './types';

export interface CommandArgs {
  addHole: { hole: JsonObject };
  addJoint: { joint: JsonObject };
  addLug: { lug: JsonObject };
  addNode: {
    parentId: string;
    kind: 'group' | 'shape';
    name: string;
    source?: JsonObject;
    placement?: Frame;
  };
  alignOldJoints: { radius?: number };
  createArcModule: { id: string };
  createPathModule: { moduleId: string; guideId: string; count?: number; figure?: number };
  createPlatesOnPath: {
    guideId: string;
    ancho?: number;
    alto?: number;
    total?: number;
    figure?: number;
  };
  declareCross: { a: string; b: string; now?: number };
  deleteNode: { id: string };
  fitLid: { lidId: string; boxId: string };
  fuseParts: { a: string; b: string };
  moveNode: { id: string; parentId: string };
  pasteBundle: { parentId: string; bundle: JsonObject };
  raiseCurvedWall: { sketchId: string; height?: number };
  removeHole: { id: string };
  removeJoint: { id: string };
  rename: { name: string };
  resetCrossingFingers: { crossing: JsonObject };
  resizePathPlates: { id: string; width: number; height: number };
  restOn: { id: string; against: string; hidden?: string[] };
  setCrossingFingers: { crossing: JsonObject; n: number };
  setCrossingMode: {
    crossing: JsonObject;
    mode: 'joint' | 'carve' | 'free';
    selected?: string;
    now?: number;
  };
  setDocumentField: { key: string; value?: unknown };
  setFit: { patch: JsonObject };
  setMaterial: { patch: JsonObject };
  setNodeMaterial: { id: string; material?: JsonObject | null };
  setPartMaterial: { id: string; part: string; material?: JsonObject | null };
  snapToEdge: {
    id: string;
    against?: string | null;
    radius?: number;
    dihedral?: number;
    strictTie?: boolean;
    fromAnywhere?: boolean;
    makeJoint?: boolean;
    hidden?: string[];
  };
  updateHole: { id: string; fields: JsonObject };
  updateJoint: { id: string; fields: JsonObject };
  updateNode: { id: string; set?: JsonObject; unset?: string[] };
}

/** What a command hands back besides the new document. */
export interface CommandsWithResults {
  addNode: { id: string };
  alignOldJoints: { count: number };
  createArcModule: { id: string };
  createPathModule: { id: string };
  createPlatesOnPath: { id: string; plateId: string };
  declareCross: { message: string };
  fitLid: { message: string };
  fuseParts: { keptId: string };
  pasteBundle: { rootId: string };
  raiseCurvedWall: { wallId: string };
  resetCrossingFingers: { message: string };
  restOn: { ok: boolean; message: string };
  setCrossingFingers: { message: string };
  setCrossingMode: { message: string };
  snapToEdge: { ok: boolean; message: string };
}
