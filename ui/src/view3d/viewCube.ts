// The view cube in the corner: six labelled faces turned with the camera, each one a click away
// from looking straight at that side, and "ISO" for the starting view.
import { Matrix4, Quaternion, Vector3, type PerspectiveCamera } from 'three';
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

  constructor(onTurn: (direction: Vector3, up: Vector3) => void) {
    const element = document.createElement('div');
    element.className = 'view-cube';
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
      button.addEventListener('click', () => onTurn(face.normal.clone(), face.up.clone()));
      cube.appendChild(button);
      this.faces.push({ face, element: button, place: faceMatrix(face) });
    }
    const iso = document.createElement('button');
    iso.type = 'button';
    iso.className = 'view-cube-iso';
    iso.textContent = 'ISO';
    iso.title = translate('Vista isométrica, con perspectiva');
    iso.addEventListener('click', () => onTurn(kIsoDirection.clone(), new Vector3(0, 0, 1)));
    element.appendChild(iso);
    this.element = element;
  }

  /** Turns the faces as the camera sees the world; only faces toward the viewer take clicks. */
  update(camera: PerspectiveCamera, target: Vector3): void {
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
