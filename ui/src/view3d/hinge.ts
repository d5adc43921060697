// Living hinges drawn in the surface: each fragment measures how far it lies from the nearest
// slit of the flat layout; inside a slit it is dropped, beside one it is shaded. A slit narrower
// than a pixel still shows about a pixel wide.
import type { MeshStandardMaterial } from 'three';
import type { FlatPartJson } from '../core/types';

/** Where the straight slits of a hinge part lie on its flat blank. */
export interface SlitLayout {
  start: number;
  step: number;
  count: number;
  period: number;
  bridge: number;
  width: number;
  /** Cone sectors: flat points are unrolled about the apex first. */
  sector: { inner: number; mid: number } | null;
}

const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : null);

/** The slit layout a hinge part carries, when it has a drawable one. */
export function slitLayout(part: FlatPartJson): SlitLayout | null {
  const hinge = part.hinge as Record<string, unknown> | undefined;
  const slits = hinge?.slits as Record<string, unknown> | undefined;
  if (!hinge || !slits) return null;
  const start = num(slits.start);
  const step = num(slits.step);
  const count = num(slits.count);
  const period = num(slits.period);
  const bridge = num(slits.bridge);
  const width = num(hinge.width);
  if (start === null || step === null || count === null || period === null) return null;
  if (bridge === null || width === null || !(count >= 1) || !(period > 0)) return null;
  const sector = hinge.sector as Record<string, unknown> | undefined;
  const inner = num(sector?.inner);
  const mid = num(sector?.mid);
  return {
    start,
    step,
    count,
    period,
    bridge,
    width,
    sector: inner !== null && mid !== null ? { inner, mid } : null,
  };
}

export interface HingeUniforms {
  layout: { value: [number, number, number, number] };
  slit: { value: [number, number, number] };
  sector: { value: [number, number, number] };
}

const kFragmentHead = `
varying vec2 vHingeFlat;
uniform vec4 hingeLayout; // start, step, count, period
uniform vec3 hingeSlit;   // bridge, width, half kerf
uniform vec3 hingeSector; // on, inner radius, mid radius

float hingeDistance(vec2 p) {
  if (hingeSector.x > 0.5) p = vec2(atan(p.y, p.x) * hingeSector.z, length(p) - hingeSector.y);
  float start = hingeLayout.x, step = hingeLayout.y, count = hingeLayout.z, period = hingeLayout.w;
  float column = step > 0.0 ? floor((p.x - start) / step + 0.5) : 0.0;
  column = clamp(column, 0.0, count - 1.0);
  float best = 1e9;
  for (int dc = -1; dc <= 1; dc++) {
    float c = column + float(dc);
    if (c < 0.0 || c > count - 1.0) continue;
    float x = start + c * step;
    float shift = mod(c, 2.0) > 0.5 ? period * 0.5 : 0.0;
    float k0 = floor((p.y - shift) / period);
    for (int dk = -1; dk <= 1; dk++) {
      float k = k0 + float(dk);
      float a = max(0.0, k * period + shift + hingeSlit.x);
      float b = min(hingeSlit.y, (k + 1.0) * period + shift);
      if (b <= a) continue;
      best = min(best, length(vec2(p.x - x, p.y - clamp(p.y, a, b))));
    }
  }
  return best;
}
`;

const kFragmentBody = `
{
  float hingeD = hingeDistance(vHingeFlat);
  vec2 hingePixel = fwidth(vHingeFlat);
  float hingeH = max(hingeSlit.z, 0.8 * max(hingePixel.x, hingePixel.y));
  if (hingeD < hingeH) discard;
  diffuseColor.rgb *= mix(0.55, 1.0, smoothstep(hingeH, 2.6 * hingeH, hingeD));
}
`;

/** Adds the slits to a bent part's material, after whatever it already changes. */
export function attachHinge(material: MeshStandardMaterial): HingeUniforms {
  const uniforms: HingeUniforms = {
    layout: { value: [0, 0, 0, 1] },
    slit: { value: [0, 0, 0] },
    sector: { value: [0, 0, 0] },
  };
  const before = material.onBeforeCompile.bind(material);
  const key = material.customProgramCacheKey();
  material.onBeforeCompile = (shader, renderer) => {
    before(shader, renderer);
    shader.uniforms.hingeLayout = uniforms.layout;
    shader.uniforms.hingeSlit = uniforms.slit;
    shader.uniforms.hingeSector = uniforms.sector;
    shader.vertexShader = shader.vertexShader
      .replace(
        '#include <common>',
        '#include <common>\nattribute vec2 flatXY;\nvarying vec2 vHingeFlat;',
      )
      .replace('#include <begin_vertex>', '#include <begin_vertex>\nvHingeFlat = flatXY;');
    shader.fragmentShader = shader.fragmentShader
      .replace('#include <common>', `#include <common>\n${kFragmentHead}`)
      // After the colour and any finish have been chosen.
      .replace('#include <alphamap_fragment>', `${kFragmentBody}\n#include <alphamap_fragment>`);
  };
  material.customProgramCacheKey = () => `${key}-hinge`;
  return uniforms;
}

/** Points the hinge's uniforms at a layout and a kerf. */
export function setHinge(uniforms: HingeUniforms, layout: SlitLayout, kerf: number): void {
  uniforms.layout.value = [layout.start, layout.step, layout.count, layout.period];
  uniforms.slit.value = [layout.bridge, layout.width, Math.max(0, kerf) / 2];
  uniforms.sector.value = layout.sector ? [1, layout.sector.inner, layout.sector.mid] : [0, 0, 0];
}
