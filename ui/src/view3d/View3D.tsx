// The 3D view of the assembly: a React shell around the viewport that draws, frames and picks.
import { useEffect, useRef, useState } from 'react';
import type { ViewResultJson } from '../core/types';
import { useTranslate } from '../i18n';
import { Viewport, type PickHandler } from './viewport';

export interface View3DProps {
  result: ViewResultJson | null;
  /** Selected node ids. */
  selected: readonly string[];
  /** Each new value frames the whole model again. */
  frameToken: number;
  onPick: PickHandler;
}

export function View3D({ result, selected, frameToken, onPick }: View3DProps) {
  const t = useTranslate();
  const containerRef = useRef<HTMLDivElement>(null);
  const viewportRef = useRef<Viewport | null>(null);
  const onPickRef = useRef(onPick);
  const frameTokenRef = useRef(frameToken);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    onPickRef.current = onPick;
  }, [onPick]);

  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    let viewport: Viewport;
    try {
      viewport = new Viewport(container, (nodeId, additive) => onPickRef.current(nodeId, additive));
    } catch (error) {
      console.warn('[varkel] sin WebGL para la vista 3D:', error);
      setFailed(true);
      return;
    }
    viewportRef.current = viewport;
    return () => {
      viewportRef.current = null;
      viewport.dispose();
    };
  }, []);

  useEffect(() => {
    const viewport = viewportRef.current;
    if (!viewport) return;
    viewport.show(result, selected);
    containerRef.current?.setAttribute('data-parts', String(viewport.parts.partCount));
  }, [result, selected]);

  useEffect(() => {
    if (frameTokenRef.current === frameToken) return;
    frameTokenRef.current = frameToken;
    viewportRef.current?.frame();
  }, [frameToken]);

  return (
    <div ref={containerRef} className="view3d" data-testid="view3d">
      {failed && <div className="view3d-message">{t('No se pudo iniciar la vista 3D.')}</div>}
    </div>
  );
}
