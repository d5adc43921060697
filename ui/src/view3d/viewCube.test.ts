// @vitest-environment happy-dom
// The view cube: faces toward the viewer take clicks, the others do not; a face turns the camera
// to look straight at that side.
import { PerspectiveCamera, Vector3 } from 'three';
import { describe, expect, it, vi } from 'vitest';
import { easeInOutCubic, lookingAlong, ViewCube } from './viewCube';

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
    expect(turns).toHaveBeenCalledWith(new Vector3(0, -1, 0), new Vector3(0, 0, 1));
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
