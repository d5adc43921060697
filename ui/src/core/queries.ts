// The page's questions to the core that change no model, with what each one reads and answers.
import type { JsonObject, MaterialJson } from './types';

export type ParamValue = number | string | boolean;

/** One field of a generator's form. */
export interface ParamSpec {
  key: string;
  label: string;
  kind: 'number' | 'choice' | 'boolean';
  initial: ParamValue;
  min?: number;
  max?: number;
  step?: number;
  unit?: string;
  options?: { value: string; label: string }[];
  when?: { key: string; values: string[] }[];
}

export interface CatalogueEntry {
  id: string;
  name: string;
  group: string;
  about: string;
  params?: ParamSpec[];
}

export interface Catalogue {
  groups: { id: string; title: string }[];
  entries: CatalogueEntry[];
}

/** A part bundle as stored in the library and in part files. */
export interface Bundle extends JsonObject {
  version: number;
  name: string;
  metadata: {
    kind?: 'structure' | 'piece';
    author?: string;
    release?: string;
    description?: string;
    license?: string;
  };
  rootId: string;
  nodes: Record<string, JsonObject>;
  joints: JsonObject[];
}

export type FormValues = Record<string, ParamValue>;

/** A shaded picture in a 100 x 68 box, farthest face first. */
export interface Preview {
  faces: { d: string; shade: number }[];
}

/** What the pattern panels read out about a pattern node. */
export interface PatternReadout {
  guideGone: boolean;
  gap: number;
  minGap: number;
  overlaps: boolean;
  requested: number;
  placed: number;
  radius?: number;
  stepDegrees?: number;
}

export interface XYZ {
  x: number;
  y: number;
  z: number;
}

export type ModuleBounds = { min: XYZ; max: XYZ; extent?: XYZ } | { refusal: string };

export interface PathCandidate {
  id: string;
  figure: number;
  label: string;
}

/** A corner of a plate's outer ring: where it sits and the largest bevel and radius it takes. */
export interface CornerRow {
  index: number;
  at: number;
  convex: boolean;
  bevel: number;
  radius: number;
}

export interface CornerInfo {
  corners: CornerRow[];
  convex: number;
  sharp: number;
}

export type SketchFigure =
  | {
      round: false;
      kind: string;
      name: string;
      sizes: { key: 'a' | 'b' | 'c'; label: string; value: number }[];
    }
  | {
      round: true;
      kind: 'disc' | 'ring' | 'half' | 'poly';
      r: number;
      points: number;
      inner?: number;
    };

/** The surface and hinge read-outs of a living-hinge panel; what cannot be computed is left out. */
export interface FlexReadout {
  warnings: string[];
  /** The pattern as the generator reads it, presets filled in. */
  pattern?: {
    family: string;
    pitch: number;
    bridge: number;
    slits: number;
    margin: number;
    cutWidth: number;
    amplitude: number;
    wavelength: number;
  };
  developed?: number;
  width?: number;
  neutral?: number;
  outerRadius?: number;
  hinge?: {
    columns: number;
    pitch: number;
    slits: number;
    cutMetres: number;
    ligament: number;
    minRadius?: number;
    zones?: number;
  };
}

export interface QueryArgs {
  catalogue: Record<string, never>;
  materialPresets: Record<string, never>;
  screwCatalogue: Record<string, never>;
  makeSource: { entry: string; values?: FormValues };
  form: { source: JsonObject };
  writeForm: { source: JsonObject; values: FormValues };
  bundleCounts: { bundle: Bundle };
  partFile: { bundle: Bundle; nowMs: number };
  parsePartFile: { text: string };
  parseLibrary: { text: string };
  serializeLibrary: { bundles: Bundle[] };
  preview: {
    entry?: string;
    bundle?: Bundle;
    material: MaterialJson;
    fit: JsonObject;
  };
  extractBundle: { id: string; name?: string; metadata?: Bundle['metadata'] };
  generatorReadouts: { id: string };
  checkSource: { id: string; source: JsonObject };
  patternReadout: { id: string };
  moduleBounds: { id: string; axesOf?: string };
  pathCandidates: { excludeId?: string; keepId?: string };
  cornerInfo: { source: JsonObject };
  sketchFigure: { source: JsonObject };
  straightSpans: { source: JsonObject; thickness: number };
  flexReadout: { id: string };
  rebuildFigure: { source: JsonObject; sizes: Record<string, number> };
}

export interface QueryResults {
  catalogue: Catalogue;
  materialPresets: MaterialJson[];
  screwCatalogue: { id: string; name: string; d: number }[];
  makeSource: JsonObject;
  form: { specs: ParamSpec[]; values: FormValues } | null;
  writeForm: JsonObject;
  bundleCounts: { nodes: number; joints: number };
  partFile: { name: string; text: string };
  parsePartFile: Bundle;
  parseLibrary: Bundle[];
  serializeLibrary: string;
  preview: Preview | null;
  extractBundle: Bundle;
  generatorReadouts: GeneratorReadouts;
  checkSource: { message: string | null };
  patternReadout: PatternReadout | null;
  moduleBounds: ModuleBounds;
  pathCandidates: PathCandidate[];
  cornerInfo: CornerInfo | null;
  sketchFigure: SketchFigure | null;
  straightSpans: { from: number; to: number }[];
  flexReadout: FlexReadout | null;
  rebuildFigure: JsonObject;
}

/** What a generator panel shows beside its controls, as the generator computes it. */
export interface GeneratorReadouts {
  kind: string;
  thickness: number;
  /** False for a kind no generator builds yet. */
  built: boolean;
  pitchDiameter?: number;
  outerDiameter?: number;
  centreDistance?: number;
  rootRadius?: number;
  ring?: number;
  hubDiameter?: number;
  pitchDeg?: number;
  slope?: number;
  roofTabs?: number;
  ridgeHeight?: number;
  pivotHole?: number;
  warnings?: string[];
}

export type QueryName = keyof QueryArgs;
