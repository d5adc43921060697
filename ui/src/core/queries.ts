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
