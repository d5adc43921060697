// The view cube in the corner: six labelled faces turned with the camera, each one a click away
// from looking straight at that side, and "ISO" for the starting view.
import { Matrix4, Quaternion, Vector3, type Camera } from 'three';
import { translate } from '../i18n';

interface Face {
  label: string;
  normal: Vector3;
  up: Vector3;
}

export const kCubeFaces: readonly Face[] = [
  { label: 'PLANTA', normal: new Vector3(0, 0, 1), up: new Vector3(0, 1, 0) },
  { label: 'PISO', normal: new Vector3(0, 0, -1), up: new Vector3(0, 1, 0) },
  { label: 'FRENTE', normal: new Vector3(0, -1, 0), up: new Vector3(0, 0, 1) },
  { label: 'ATRÁS', normal: new Vector3(0, 1, 0), up: new Vector3(0, 0, 1) },
  { label: 'IZQ', normal: new Vector3(-1, 0, 0), up: new Vector3(0, 0, 1) },
  { label: 'DER', normal: new Vector3(1, 0, 0), up: new Vector3(0, 0, 1) },
];

export const kIsoDirection = new Vector3(0.75, -1, 0.62).normalize();
const kSide = 96;
/** A face turned further away than this from the viewer cannot be clicked. */
const kFacing = 0.06;
const kClickSlopPx = 4;
/** Dragging on the cube turns the camera a whole turn per this many pixels. */
const kPxPerTurn = 340;
/** The camera never reaches the poles: it would lose which way is up. */
const kPoleGap = 0.001;
const kInertiaDecay = 0.9;
const kInertiaStop = 0.05;
const kInertiaMinRelease = 0.6;
/** An orbit turning the view by more than this leaves the flat face view. */
export const kLeaveFlatRad = 0.004;

/** The face's own placement: its x along right, its y (down on screen) against up, out along n. */
function faceMatrix(face: Face): Matrix4 {
  const right = new Vector3().crossVectors(face.up, face.normal);
  const down = face.up.clone().negate();
  return new Matrix4()
    .makeBasis(right, down, face.normal)
    .setPosition(face.normal.clone().multiplyScalar(kSide / 2));
}

const kFlipY = new Matrix4().makeScale(1, -1, 1);

export class ViewCube {
  readonly element: HTMLDivElement;
  private readonly faces: { face: Face; element: HTMLButtonElement; place: Matrix4 }[] = [];

  /** Pixels the pointer has moved since the press on the cube; a click needs less than 4. */
  private travelled = 0;

  constructor(
    onTurn: (direction: Vector3, up: Vector3, face: boolean) => void,
    onDrag: (dx: number, dy: number) => void = () => {},
    onRelease: (dx: number, dy: number) => void = () => {},
  ) {
    const element = document.createElement('div');
    element.className = 'view-cube';
    element.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      this.travelled = 0;
      let last = { x: event.clientX, y: event.clientY };
      let step = { dx: 0, dy: 0 };
      const move = (e: PointerEvent) => {
        if (e.pointerId !== event.pointerId) return;
        step = { dx: e.clientX - last.x, dy: e.clientY - last.y };
        last = { x: e.clientX, y: e.clientY };
        this.travelled += Math.hypot(step.dx, step.dy);
        if (this.travelled >= kClickSlopPx) onDrag(step.dx, step.dy);
      };
      const up = (e: PointerEvent) => {
        if (e.pointerId !== event.pointerId) return;
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', up);
        window.removeEventListener('pointercancel', up);
        if (this.travelled >= kClickSlopPx) onRelease(step.dx, step.dy);
      };
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', up);
      window.addEventListener('pointercancel', up);
    });
    const cube = document.createElement('div');
    cube.className = 'view-cube-faces';
    element.appendChild(cube);
    for (const face of kCubeFaces) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'view-cube-face';
      button.textContent = translate(face.label);
      button.title = translate('Vista {n}, sin perspectiva', {
        n: translate(face.label).toLowerCase(),
      });
      button.addEventListener('click', () => {
        if (this.travelled < kClickSlopPx) onTurn(face.normal.clone(), face.up.clone(), true);
      });
      cube.appendChild(button);
      this.faces.push({ face, element: button, place: faceMatrix(face) });
    }
    const iso = document.createElement('button');
    iso.type = 'button';
    iso.className = 'view-cube-iso';
    iso.textContent = 'ISO';
    iso.title = translate('Vista isométrica, con perspectiva');
    iso.addEventListener('click', () => onTurn(kIsoDirection.clone(), new Vector3(0, 0, 1), false));
    element.appendChild(iso);
    this.element = element;
  }

  /** Turns the faces as the camera sees the world; only faces toward the viewer take clicks. */
  update(camera: Camera, target: Vector3): void {
    const rotation = new Matrix4().extractRotation(camera.matrixWorldInverse);
    const towardViewer = camera.position.clone().sub(target).normalize();
    for (const { face, element, place } of this.faces) {
      const m = kFlipY.clone().multiply(rotation).multiply(place);
      element.style.transform = `translate(-50%, -50%) matrix3d(${m.elements.join(',')})`;
      const facing = face.normal.dot(towardViewer) > kFacing;
      element.style.pointerEvents = facing ? 'auto' : 'none';
      element.style.visibility = face.normal.dot(towardViewer) > 0 ? 'visible' : 'hidden';
    }
  }
}

/** Cubic ease-in-out over 0..1. */
export function easeInOutCubic(t: number): number {
  return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) ** 3 / 2;
}

export interface CameraTurn {
  start: number;
  from: Quaternion;
  to: Quaternion;
  distance: number;
}

/** The orientation of a camera standing along `direction` from its target, `up` on screen up. */
export function lookingAlong(direction: Vector3, up: Vector3): Quaternion {
  const m = new Matrix4().lookAt(direction, new Vector3(), up);
  return new Quaternion().setFromRotationMatrix(m);
}

/**
 * The camera's offset from its target after a drag step on the cube: right turns the camera about
 * Z, down raises it toward the top, 360° per 340 px, the polar angle kept off the poles.
 */
export function orbitOffset(offset: Vector3, dx: number, dy: number): Vector3 {
  const r = offset.length();
  if (r === 0) return offset.clone();
  const k = (2 * Math.PI) / kPxPerTurn;
  const theta = Math.atan2(offset.y, offset.x) - dx * k;
  const phi = Math.min(
    Math.PI - kPoleGap,
    Math.max(kPoleGap, Math.acos(Math.max(-1, Math.min(1, offset.z / r))) - dy * k),
  );
  return new Vector3(
    r * Math.sin(phi) * Math.cos(theta),
    r * Math.sin(phi) * Math.sin(theta),
    r * Math.cos(phi),
  );
}

export interface DragStep {
  dx: number;
  dy: number;
}

/** What keeps turning after a release: nothing when the last step was a near stop. */
export function releaseInertia(dx: number, dy: number): DragStep | null {
  return Math.hypot(dx, dy) < kInertiaMinRelease ? null : { dx, dy };
}

/** The inertia of the next frame, or null once it has died down. */
export function decayInertia(step: DragStep): DragStep | null {
  const next = { dx: step.dx * kInertiaDecay, dy: step.dy * kInertiaDecay };
  return Math.hypot(next.dx, next.dy) < kInertiaStop ? null : next;
}

/**
 * Where the camera stands, seen from the target, to look straight at a face with `up` on screen
 * while the world stays Z-up: the top and bottom views lean a hair toward the face's up side.
 */
export function faceViewDirection(normal: Vector3, up: Vector3): Vector3 {
  const direction = normal.clone();
  if (Math.abs(normal.z) > 0.5) direction.addScaledVector(up, -Math.sign(normal.z) * kPoleGap);
  return direction.normalize();
}

/** The angle between two viewing directions, in radians. */
export function turnAngle(a: Vector3, b: Vector3): number {
  return a.angleTo(b);
}
