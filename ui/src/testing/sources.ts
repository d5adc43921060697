// Shape sources the tests add to models.

/** A polygon source: a square of the given side with its corner at the origin. */
export function squareSource(side: number) {
  return {
    kind: 'polygon',
    outer: [
      { x: 0, y: 0 },
      { x: side, y: 0 },
      { x: side, y: side },
      { x: 0, y: side },
    ],
    holes: [],
  };
}
