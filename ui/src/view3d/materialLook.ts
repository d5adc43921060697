// How a sheet material looks in the 3D view: its colour, its surface, how much light it lets
// through, and the colours of its two faces and its edge when it has a finish.
import { Color, type MeshStandardMaterial } from 'three';
import type { MaterialJson } from '../core/types';

type AcrylicKind = 'transparente' | 'opal' | 'solido' | 'ahumado' | 'espejo' | 'fluor';

interface AcrylicColour {
  tipo: AcrylicKind;
  color: string;
  opacidad: number;
}

/** The acrylic colours a material id can name after its "~". */
export const kAcrylicColours: Readonly<Record<string, AcrylicColour>> = {
  incoloro: { tipo: 'transparente', color: '#cfeef6', opacidad: 0.3 },
  'rojo-t': { tipo: 'transparente', color: '#e0303a', opacidad: 0.55 },
  'azul-t': { tipo: 'transparente', color: '#2f6fe0', opacidad: 0.55 },
  'verde-t': { tipo: 'transparente', color: '#27a85a', opacidad: 0.55 },
  'amarillo-t': { tipo: 'transparente', color: '#f2c318', opacidad: 0.55 },
  'naranja-t': { tipo: 'transparente', color: '#f07a1a', opacidad: 0.55 },
  'rosa-t': { tipo: 'transparente', color: '#e85a9c', opacidad: 0.55 },
  'ambar-t': { tipo: 'transparente', color: '#d9901c', opacidad: 0.55 },
  opal: { tipo: 'opal', color: '#f4f2ec', opacidad: 0.85 },
  negro: { tipo: 'solido', color: '#1d1d1f', opacidad: 1 },
  blanco: { tipo: 'solido', color: '#f7f7f5', opacidad: 1 },
  rojo: { tipo: 'solido', color: '#c8202a', opacidad: 1 },
  azul: { tipo: 'solido', color: '#1f4fb8', opacidad: 1 },
  verde: { tipo: 'solido', color: '#1e8a47', opacidad: 1 },
  amarillo: { tipo: 'solido', color: '#f0c020', opacidad: 1 },
  humo: { tipo: 'ahumado', color: '#4a4d52', opacidad: 0.6 },
  bronce: { tipo: 'ahumado', color: '#7a5a38', opacidad: 0.6 },
  'espejo-plata': { tipo: 'espejo', color: '#d9dde2', opacidad: 1 },
  'espejo-oro': { tipo: 'espejo', color: '#d4af37', opacidad: 1 },
  'fluor-verde': { tipo: 'fluor', color: '#62f23a', opacidad: 0.7 },
  'fluor-naranja': { tipo: 'fluor', color: '#ff7a1c', opacidad: 0.7 },
  'fluor-rosa': { tipo: 'fluor', color: '#ff3d9a', opacidad: 0.7 },
};

const kPresetColours: Readonly<Record<string, string>> = {
  'acr-3': '#9FD8E8',
  'mdf-3': '#C9B79A',
  'card-2': '#D8CDB8',
};
export const kDefaultPartColor = '#C08D4E';
const kClearAcrylicOpacity = 0.42;

/** The acrylic colour a material id names after its "~", if any. */
export function colourOf(materialId: string): AcrylicColour | undefined {
  const at = materialId.indexOf('~');
  return at < 0 ? undefined : kAcrylicColours[materialId.slice(at + 1)];
}

/** A material is an acrylic when its id, before any "~", starts with "acr". */
export function isAcrylic(materialId: string): boolean {
  return materialId.split('~')[0]!.startsWith('acr');
}

/** The colour of a part left to its material: its acrylic colour, the preset's, or wood. */
export function materialColour(materialId: string): string {
  return colourOf(materialId)?.color ?? kPresetColours[materialId] ?? kDefaultPartColor;
}

/** How opaque the material is before any look or see-through. */
export function materialOpacity(materialId: string): number {
  const colour = colourOf(materialId);
  if (colour) return colour.opacidad;
  return materialId === 'acr-3' ? kClearAcrylicOpacity : 1;
}

/** Surface of the material: mirror and fluorescent acrylics, other acrylics, everything else. */
export function materialSurface(materialId: string): { roughness: number; metalness: number } {
  const kind = colourOf(materialId)?.tipo;
  if (kind === 'espejo') return { roughness: 0.12, metalness: 0.95 };
  if (kind === 'fluor') return { roughness: 0.25, metalness: 0 };
  if (kind !== undefined || isAcrylic(materialId)) return { roughness: 0.18, metalness: 0 };
  return { roughness: 0.72, metalness: 0.02 };
}

/** The three colours a finished part is painted with. */
export interface FaceColours {
  faceA: Color;
  faceB: Color;
  edge: Color;
}

type Finish = {
  faceA?: { kind?: string; color?: string };
  faceB?: { kind?: string; color?: string };
  edgeColor?: string;
};

/**
 * The face colours of a material with a finish, faces A and B traded when the part is shown
 * swapped; a raw face shows the material's own colour. Null without a finish.
 */
export function faceColours(
  material: MaterialJson | undefined,
  swapped: boolean,
  finish: unknown = material?.finish,
): FaceColours | null {
  if (!material || !finish || typeof finish !== 'object') return null;
  const f = finish as Finish;
  const own = materialColour(material.id);
  const face = (side: Finish['faceA']) =>
    new Color(!side || side.kind === 'raw' || !side.color ? own : side.color);
  const a = face(f.faceA);
  const b = face(f.faceB);
  return {
    faceA: swapped ? b : a,
    faceB: swapped ? a : b,
    edge: new Color(f.edgeColor ?? '#c9b79a'),
  };
}

/** The values a finished material's shader reads; `on` is 0 for the plain resolved colour. */
export interface FinishUniforms {
  on: { value: number };
  faceA: { value: Color };
  faceB: { value: Color };
  edge: { value: Color };
}

/**
 * Lets a part material paint by its faces: the faces whose normal in the part's own frame points
 * along +z take face A, along −z face B, and every other face the edge colour.
 */
export function attachFinish(material: MeshStandardMaterial, bent = false): FinishUniforms {
  const uniforms: FinishUniforms = {
    on: { value: 0 },
    faceA: { value: new Color() },
    faceB: { value: new Color() },
    edge: { value: new Color() },
  };
  material.onBeforeCompile = (shader) => {
    shader.uniforms.finishOn = uniforms.on;
    shader.uniforms.finishA = uniforms.faceA;
    shader.uniforms.finishB = uniforms.faceB;
    shader.uniforms.finishEdge = uniforms.edge;
    shader.vertexShader = shader.vertexShader
      .replace(
        '#include <common>',
        // A bent part's faces are told apart by their normal before the bend.
        bent
          ? '#include <common>\nvarying vec3 vFinishNormal;\nattribute vec3 flatNormal;'
          : '#include <common>\nvarying vec3 vFinishNormal;',
      )
      .replace(
        '#include <beginnormal_vertex>',
        `#include <beginnormal_vertex>\nvFinishNormal = ${bent ? 'flatNormal' : 'objectNormal'};`,
      );
    shader.fragmentShader = shader.fragmentShader
      .replace(
        '#include <common>',
        [
          '#include <common>',
          'varying vec3 vFinishNormal;',
          'uniform float finishOn;',
          'uniform vec3 finishA;',
          'uniform vec3 finishB;',
          'uniform vec3 finishEdge;',
        ].join('\n'),
      )
      .replace(
        '#include <color_fragment>',
        [
          '#include <color_fragment>',
          'if (finishOn > 0.5) {',
          '  float z = normalize(vFinishNormal).z;',
          '  diffuseColor.rgb = z > 0.9 ? finishA : (z < -0.9 ? finishB : finishEdge);',
          '}',
        ].join('\n'),
      );
  };
  material.customProgramCacheKey = () => (bent ? 'part-finish-bent' : 'part-finish');
  return uniforms;
}
