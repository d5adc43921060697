// Where the camera goes to show a whole box from the side it is already looking at.
import { Box3, Vector3 } from 'three';

/** How far the camera stands back, in radii of the box's bounding sphere. */
export const kFrameDistance = 2.6;

// The side the view starts from: in front, to the right and above.
const kDefaultOffset = new Vector3(0.75, -1, 0.62).normalize();

export interface Framing {
  target: Vector3;
  position: Vector3;
  near: number;
  far: number;
}

/** The camera's new target, position and clip planes; null for an empty box. */
export function frameBox(box: Box3, position: Vector3, target: Vector3): Framing | null {
  if (box.isEmpty()) return null;
  const center = box.getCenter(new Vector3());
  // A point or a hairline still gets a view a millimetre wide.
  const radius = Math.max(box.getSize(new Vector3()).length() / 2, 1);
  const offset = position.clone().sub(target);
  const length = offset.length();
  if (Number.isFinite(length) && length > 1e-9) offset.divideScalar(length);
  else offset.copy(kDefaultOffset);
  return {
    target: center,
    position: offset.multiplyScalar(kFrameDistance * radius).add(center),
    near: radius / 100,
    far: radius * 100,
  };
}
