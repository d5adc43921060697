// @vitest-environment happy-dom
// The view cube: faces toward the viewer take clicks, the others do not; a face turns the camera
// to look straight at that side.
import { PerspectiveCamera, Vector3 } from 'three';
import { describe, expect, it, vi } from 'vitest';
import {
  decayInertia,
  easeInOutCubic,
  faceViewDirection,
  kCubeFaces,
  lookingAlong,
  orbitOffset,
  releaseInertia,
  ViewCube,
} from './viewCube';

function cameraAt(x: number, y: number, z: number) {
  const camera = new PerspectiveCamera();
  camera.up.set(0, 0, 1);
  camera.position.set(x, y, z);
  camera.lookAt(0, 0, 0);
  camera.updateMatrixWorld();
  return camera;
}

describe('view cube', () => {
  it('lets only the faces toward the viewer be clicked', () => {
    const turns = vi.fn();
    const cube = new ViewCube(turns);
    cube.update(cameraAt(0, -100, 0.01), new Vector3());
    const face = (label: string) =>
      [...cube.element.querySelectorAll<HTMLButtonElement>('.view-cube-face')].find(
        (b) => b.textContent === label,
      )!;
    expect(face('FRENTE').style.pointerEvents).toBe('auto');
    expect(face('DER').style.pointerEvents).toBe('none');
    expect(face('ATRÁS').style.visibility).toBe('hidden');
    expect(face('DER').title).toBe('Vista der, sin perspectiva');
    face('FRENTE').click();
    expect(turns).toHaveBeenCalledWith(new Vector3(0, -1, 0), new Vector3(0, 0, 1), true);
  });

  it('takes a press that wanders 4 px or more as a drag, not a face click', () => {
    const turns = vi.fn();
    const drags = vi.fn();
    const releases = vi.fn();
    const cube = new ViewCube(turns, drags, releases);
    cube.update(cameraAt(0, -100, 0.01), new Vector3());
    const front = [...cube.element.querySelectorAll<HTMLButtonElement>('.view-cube-face')].find(
      (b) => b.textContent === 'FRENTE',
    )!;
    const pointer = (type: string, x: number) =>
      new PointerEvent(type, { pointerId: 1, button: 0, clientX: x, clientY: 0, bubbles: true });
    front.dispatchEvent(pointer('pointerdown', 0));
    window.dispatchEvent(pointer('pointermove', 2));
    window.dispatchEvent(pointer('pointermove', 7));
    window.dispatchEvent(pointer('pointerup', 7));
    front.click();
    expect(drags).toHaveBeenCalledWith(5, 0);
    expect(drags).toHaveBeenCalledTimes(1);
    expect(releases).toHaveBeenCalledWith(5, 0);
    expect(turns).not.toHaveBeenCalled();
  });

  it('turns the camera to look along a face normal with its up on screen', () => {
    const q = lookingAlong(new Vector3(1, 0, 0), new Vector3(0, 0, 1));
    const forward = new Vector3(0, 0, -1).applyQuaternion(q);
    const up = new Vector3(0, 1, 0).applyQuaternion(q);
    expect(forward.toArray().map((v) => Math.round(v))).toEqual([-1, 0, 0]);
    expect(up.toArray().map((v) => Math.round(v))).toEqual([0, 0, 1]);
    expect([0, 0.5, 1].map(easeInOutCubic)).toEqual([0, 0.5, 1]);
  });
});

describe('orbiting from the cube', () => {
  const close = (v: Vector3) => v.toArray().map((x) => Math.round(x * 1e6) / 1e6 + 0);

  it('turns a whole turn per 340 px about Z and keeps the distance', () => {
    const start = new Vector3(100, -50, 30);
    expect(close(orbitOffset(start, 340, 0))).toEqual(close(start));
    const quarter = orbitOffset(new Vector3(100, 0, 0), 85, 0);
    // Dragging right brings the camera round clockwise seen from above.
    expect(close(quarter)).toEqual([0, -100, 0]);
    expect(orbitOffset(start, 37, -12).length()).toBeCloseTo(start.length(), 9);
    // Dragging down raises the camera: 45° for 42.5 px.
    const raised = orbitOffset(new Vector3(100, 0, 0), 0, 42.5);
    expect([raised.x, raised.z].map((v) => v.toFixed(3))).toEqual(['70.711', '70.711']);
  });

  it('never reaches the poles', () => {
    for (const dy of [5000, -5000]) {
      const offset = orbitOffset(new Vector3(0, -100, 10), 0, dy);
      const polar = Math.acos(offset.z / offset.length());
      expect(Math.min(polar, Math.PI - polar)).toBeCloseTo(0.001, 9);
    }
  });

  it('lets a release glide, decaying by 0.9 a frame, unless the last step was a near stop', () => {
    expect(releaseInertia(0.4, 0.4)).toBeNull();
    expect(releaseInertia(0.5, 0)).toBeNull();
    let step = releaseInertia(10, 0);
    expect(step).toEqual({ dx: 10, dy: 0 });
    step = decayInertia(step!);
    expect(step!.dx).toBeCloseTo(9, 12);
    let frames = 1;
    while (step) {
      step = decayInertia(step);
      frames++;
    }
    // 10·0.9^n falls below 0.05 after n = 51 frames.
    expect(frames).toBe(51);
  });

  it('looks straight at every face with its up on screen, the world staying Z-up', () => {
    for (const face of kCubeFaces) {
      const direction = faceViewDirection(face.normal, face.up);
      expect(direction.angleTo(face.normal)).toBeLessThan(0.0011);
      const q = lookingAlong(direction, new Vector3(0, 0, 1));
      const screenUp = new Vector3(0, 1, 0).applyQuaternion(q);
      expect(screenUp.angleTo(face.up)).toBeLessThan(0.0011);
    }
  });
});
