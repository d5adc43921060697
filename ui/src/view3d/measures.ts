// "Medidas": the width, depth and height of what is selected, drawn from the box corner nearest
// the camera along the three axes.
import { Box3, Vector3, type Camera } from 'three';
import type { InnerBox } from './boxInside';

const kColor = '#FBBF24';
const kOutline = '#151a17';
const kInnerColor = '#38BDF8';
const kArrowHead = 9;

/** The inner measures of a box as world segments, each with its size and where its label sits. */
export function innerArrows(
  box: Box3,
  inner: InnerBox,
): { from: Vector3; to: Vector3; size: number; label: number }[] {
  const centre = box.getCenter(new Vector3());
  const bottom = box.min.z;
  const top = bottom + inner.top;
  return [
    {
      from: new Vector3(centre.x - inner.width / 2, centre.y, top),
      to: new Vector3(centre.x + inner.width / 2, centre.y, top),
      size: inner.width,
      label: 0.28,
    },
    {
      from: new Vector3(centre.x, centre.y - inner.depth / 2, top),
      to: new Vector3(centre.x, centre.y + inner.depth / 2, top),
      size: inner.depth,
      label: 0.28,
    },
    {
      from: new Vector3(centre.x, centre.y, bottom + inner.floor),
      to: new Vector3(centre.x, centre.y, top),
      size: inner.top - inner.floor,
      label: 0.5,
    },
  ];
}

/** The box corner the three measuring lines start from: on each horizontal axis the near side. */
export function nearCorner(box: Box3, eye: Vector3): Vector3 {
  const pick = (axis: 'x' | 'y') =>
    Math.abs(eye[axis] - box.min[axis]) <= Math.abs(eye[axis] - box.max[axis])
      ? box.min[axis]
      : box.max[axis];
  return new Vector3(pick('x'), pick('y'), box.min.z);
}

const round = (mm: number) => `${Math.round(mm * 10) / 10} mm`;

/** Draws the three measures of `box` on a 2D canvas laid over the view; clears it for null. */
export function drawMeasures(
  canvas: HTMLCanvasElement,
  box: Box3 | null,
  camera: Camera,
  eye: Vector3,
  inner: InnerBox | null = null,
): void {
  const context = canvas.getContext('2d');
  if (!context) return;
  const { width, height } = canvas;
  context.clearRect(0, 0, width, height);
  if (!box || box.isEmpty()) return;
  const toScreen = (p: Vector3) => {
    const ndc = p.clone().project(camera);
    return { x: ((ndc.x + 1) / 2) * width, y: ((1 - ndc.y) / 2) * height };
  };
  const corner = nearCorner(box, eye);
  const far = new Vector3(
    corner.x === box.min.x ? box.max.x : box.min.x,
    corner.y === box.min.y ? box.max.y : box.min.y,
    box.max.z,
  );
  const ends = [
    new Vector3(far.x, corner.y, corner.z),
    new Vector3(corner.x, far.y, corner.z),
    new Vector3(corner.x, corner.y, far.z),
  ];
  const sizes = box.getSize(new Vector3());
  const labels = [round(sizes.x), round(sizes.y), round(sizes.z)];
  const a = toScreen(corner);
  context.lineWidth = 2.5;
  context.strokeStyle = kColor;
  context.fillStyle = kColor;
  context.font = 'bold 14px sans-serif';
  context.textAlign = 'center';
  ends.forEach((end, i) => {
    const b = toScreen(end);
    context.beginPath();
    context.moveTo(a.x, a.y);
    context.lineTo(b.x, b.y);
    context.stroke();
    for (const p of [a, b]) {
      context.beginPath();
      context.arc(p.x, p.y, 3.5, 0, 2 * Math.PI);
      context.fill();
    }
    const vertical = i === 2;
    const x = (a.x + b.x) / 2 + (vertical ? (a.x < width / 2 ? -10 : 10) : 0);
    const y = (a.y + b.y) / 2 + (vertical ? 0 : 20);
    context.textAlign = vertical ? (a.x < width / 2 ? 'right' : 'left') : 'center';
    context.lineWidth = 4;
    context.strokeStyle = kOutline;
    context.strokeText(labels[i]!, x, y);
    context.fillText(labels[i]!, x, y);
    context.lineWidth = 2.5;
    context.strokeStyle = kColor;
  });
  if (!inner) return;
  context.textAlign = 'center';
  for (const arrow of innerArrows(box, inner)) {
    const p = toScreen(arrow.from);
    const q = toScreen(arrow.to);
    const length = Math.hypot(q.x - p.x, q.y - p.y);
    if (length < 1) continue;
    const ux = (q.x - p.x) / length;
    const uy = (q.y - p.y) / length;
    context.strokeStyle = kInnerColor;
    context.fillStyle = kInnerColor;
    context.lineWidth = 2.5;
    context.beginPath();
    context.moveTo(p.x, p.y);
    context.lineTo(q.x, q.y);
    context.stroke();
    // A head at each end, pointing outwards.
    for (const [tip, sign] of [
      [p, -1],
      [q, 1],
    ] as const) {
      const bx = tip.x - sign * ux * kArrowHead;
      const by = tip.y - sign * uy * kArrowHead;
      context.beginPath();
      context.moveTo(tip.x, tip.y);
      context.lineTo(bx - uy * kArrowHead * 0.5, by + ux * kArrowHead * 0.5);
      context.lineTo(bx + uy * kArrowHead * 0.5, by - ux * kArrowHead * 0.5);
      context.closePath();
      context.fill();
    }
    const x = p.x + (q.x - p.x) * arrow.label;
    const y = p.y + (q.y - p.y) * arrow.label;
    context.lineWidth = 4;
    context.strokeStyle = kOutline;
    context.strokeText(round(arrow.size), x, y);
    context.fillText(round(arrow.size), x, y);
  }
}

/**
 * Draws the measures only when something they show changed: the box, the camera, the canvas size
 * or the inner sizes. The render loop calls it every frame; most frames leave the canvas alone.
 */
export class MeasureOverlay {
  private last: string | null = null;

  /** True when the canvas was drawn again. */
  update(
    canvas: HTMLCanvasElement,
    box: Box3 | null,
    camera: Camera,
    eye: Vector3,
    inner: InnerBox | null,
  ): boolean {
    const shown = box && !box.isEmpty() ? box : null;
    const key = JSON.stringify([
      canvas.width,
      canvas.height,
      shown ? [...shown.min.toArray(), ...shown.max.toArray()] : null,
      shown ? [camera.matrixWorld.elements, camera.projectionMatrix.elements, eye.toArray()] : null,
      shown ? inner : null,
    ]);
    if (key === this.last) return false;
    this.last = key;
    drawMeasures(canvas, shown, camera, eye, shown ? inner : null);
    return true;
  }
}
