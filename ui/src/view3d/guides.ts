// Guide curves in the 3D view: open sketch figures and the paths modules follow, as dashed lines
// drawn over the parts.
import {
  Box3,
  BufferGeometry,
  Float32BufferAttribute,
  Group,
  Line,
  LineDashedMaterial,
} from 'three';
import type { Vec3 } from '../core/types';

const kGuideColor = '#0EA5E9';

const finite = (p: Vec3) => Number.isFinite(p.x) && Number.isFinite(p.y) && Number.isFinite(p.z);

export class GuideCurves {
  readonly group = new Group();
  private key = '';
  private readonly material = new LineDashedMaterial({
    color: kGuideColor,
    dashSize: 6,
    gapSize: 4,
    opacity: 0.9,
    transparent: true,
    depthTest: false,
    depthWrite: false,
  });

  /** Takes the evaluation's curves, rebuilding the lines only when they changed. */
  update(curves: readonly (readonly Vec3[])[]): void {
    const key = JSON.stringify(curves);
    if (key === this.key) return;
    this.key = key;
    this.clear();
    for (const curve of curves) {
      const points = curve.filter(finite);
      if (points.length < 2) continue;
      const geometry = new BufferGeometry();
      geometry.setAttribute(
        'position',
        new Float32BufferAttribute(
          points.flatMap((p) => [p.x, p.y, p.z]),
          3,
        ),
      );
      const line = new Line(geometry, this.material);
      line.computeLineDistances();
      // Over the parts, whatever their depth.
      line.renderOrder = 10;
      this.group.add(line);
    }
  }

  get count(): number {
    return this.group.children.length;
  }

  /** The box of every curve, shown or not; empty without curves. */
  bounds(): Box3 {
    const box = new Box3();
    for (const line of this.group.children as Line[]) {
      line.geometry.computeBoundingBox();
      if (line.geometry.boundingBox) box.union(line.geometry.boundingBox);
    }
    return box;
  }

  private clear(): void {
    for (const line of this.group.children.splice(0) as Line[]) line.geometry.dispose();
  }

  dispose(): void {
    this.clear();
    this.material.dispose();
  }
}
