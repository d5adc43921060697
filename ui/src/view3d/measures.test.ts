// @vitest-environment happy-dom
import { Box3, PerspectiveCamera, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import { MeasureOverlay } from './measures';

describe('the measures overlay', () => {
  it('draws again only when the box, the camera, the canvas or the inner sizes change', () => {
    const canvas = document.createElement('canvas');
    canvas.width = 400;
    canvas.height = 300;
    const camera = new PerspectiveCamera(38, 4 / 3, 0.5, 20000);
    camera.position.set(320, -420, 260);
    camera.updateMatrixWorld();
    const box = new Box3(new Vector3(0, 0, 0), new Vector3(180, 110, 70));
    const inner = { width: 174, depth: 104, top: 67, floor: 3 };
    const overlay = new MeasureOverlay();
    const draw = () => overlay.update(canvas, box, camera, camera.position, inner);

    const steps: [string, () => void, boolean][] = [
      ['first frame', () => {}, true],
      ['nothing changed', () => {}, false],
      ['camera orbits', () => ((camera.position.x += 5), camera.updateMatrixWorld()), true],
      ['still', () => {}, false],
      ['canvas resized', () => (canvas.width = 500), true],
      ['box grows', () => box.max.setZ(90), true],
      ['inner sizes change', () => (inner.top = 87), true],
      ['still again', () => {}, false],
    ];
    for (const [name, change, drawn] of steps) {
      change();
      expect(draw(), name).toBe(drawn);
    }
    // Nothing selected: cleared once, then left alone whatever the camera does.
    expect(overlay.update(canvas, null, camera, camera.position, inner)).toBe(true);
    camera.position.x += 5;
    camera.updateMatrixWorld();
    expect(overlay.update(canvas, null, camera, camera.position, inner)).toBe(false);
  });
});
