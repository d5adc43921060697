// The 3D view of the assembly: a React shell around the viewport that draws, frames and picks, and
// answers the workspace's capture requests.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { DocumentJson, MaterialJson, ViewResultJson } from '../core/types';
import type { BendMapper } from './bent';
import { innerBox } from './boxInside';
import { useTranslate } from '../i18n';
import { kEventCaptura, kEventCapturaPng, kEventFinishPreview, listen } from '../workspace/events';
import { Viewport, type LightingSettings, type PickHandler } from './viewport';

export interface View3DProps {
  result: ViewResultJson | null;
  /** The model shown: its boxes' inner sizes and its materials' finishes. */
  document?: DocumentJson;
  /** Selected node ids. */
  selected: readonly string[];
  /** Each new value frames the whole model again. */
  frameToken: number;
  explode?: number;
  plancha?: number;
  seeThrough?: number;
  looks?: Readonly<Record<string, number>>;
  tints?: Readonly<Record<string, string>>;
  lighting?: LightingSettings;
  /** Parts flagged by the review, painted while "Avisos" is on. */
  problems?: ReadonlyMap<string, 'grave' | 'revisar'>;
  /** The "Encuadrar" button over the view. */
  onFrame?: () => void;
  onPick: PickHandler;
  onDoublePick?: (nodeId: string) => void;
  onLasso?: (nodeIds: string[]) => void;
  /** The crossing being answered, lit in blue. */
  activeJoint?: { a: string; b: string } | null;
  /** Carries bent parts through their bends; without it they are drawn flat. */
  bendMapper?: BendMapper | null;
}

const kThumbWidth = 320;
const kThumbQuality = 0.82;
const kPngSide = 4096;

function thumbnail(canvas: HTMLCanvasElement): string | null {
  const width = kThumbWidth;
  const height = Math.max(1, Math.round((canvas.height / Math.max(1, canvas.width)) * width));
  const out = document.createElement('canvas');
  out.width = width;
  out.height = height;
  const context = out.getContext('2d');
  if (!context) return null;
  const background =
    getComputedStyle(document.documentElement).getPropertyValue('--bg').trim() || '#e7eae6';
  context.fillStyle = background;
  context.fillRect(0, 0, width, height);
  context.drawImage(canvas, 0, 0, width, height);
  return out.toDataURL('image/jpeg', kThumbQuality);
}

const kNoLooks = {};

export function View3D({
  result,
  document,
  selected,
  frameToken,
  explode = 0,
  plancha = 0,
  seeThrough = 1,
  looks = kNoLooks,
  tints = kNoLooks,
  lighting,
  problems,
  activeJoint = null,
  bendMapper = null,
  onFrame,
  onPick,
  onDoublePick,
  onLasso,
}: View3DProps) {
  const [avisos, setAvisos] = useState(true);
  const [measuring, setMeasuring] = useState(false);
  const t = useTranslate();
  const containerRef = useRef<HTMLDivElement>(null);
  const viewportRef = useRef<Viewport | null>(null);
  const onPickRef = useRef(onPick);
  const bendMapperRef = useRef(bendMapper);
  bendMapperRef.current = bendMapper;
  if (viewportRef.current) viewportRef.current.parts.bendMapper = bendMapper;
  const frameTokenRef = useRef(frameToken);
  const [failed, setFailed] = useState(false);
  const [finishPreview, setFinishPreview] = useState<{
    materialId: string;
    finish: unknown;
  } | null>(null);
  // The model's materials by id, and the nodes that show their faces the other way round.
  const materials = useMemo(() => {
    if (!document) return undefined;
    const all: Record<string, MaterialJson> = {
      ...((document.materials ?? {}) as Record<string, MaterialJson>),
    };
    all[document.material.id] = document.material;
    return all;
  }, [document]);
  const swapped = useMemo(() => {
    const ids = new Set<string>();
    for (const node of Object.values(document?.nodes ?? {})) {
      if (node.facesSwapped === true) ids.add(node.id);
    }
    return ids;
  }, [document]);

  useEffect(
    () =>
      listen<{ materialId?: string; finish?: unknown } | null>(
        window,
        kEventFinishPreview,
        (detail) => {
          setFinishPreview(
            detail?.materialId
              ? { materialId: detail.materialId, finish: detail.finish ?? null }
              : null,
          );
        },
      ),
    [],
  );

  useEffect(() => {
    onPickRef.current = onPick;
    if (viewportRef.current) viewportRef.current.extras = { onDoublePick, onLasso };
  }, [onPick, onDoublePick, onLasso]);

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
    viewport.extras = { onDoublePick, onLasso };
    viewport.parts.bendMapper = bendMapperRef.current;
    const stopThumb = listen<(url: string | null) => void>(window, kEventCaptura, (reply) => {
      viewport.capture(1, (canvas) => reply(canvas ? thumbnail(canvas) : null));
    });
    const stopPng = listen<(blob: Blob | null) => void>(window, kEventCapturaPng, (reply) => {
      const canvas = viewport.renderer.domElement;
      const scale = Math.min(2, Math.max(1, kPngSide / Math.max(1, canvas.width)));
      viewport.capture(scale, (drawn) => {
        if (!drawn) reply(null);
        else drawn.toBlob((blob) => reply(blob), 'image/png');
      });
    });
    return () => {
      stopThumb();
      stopPng();
      viewportRef.current = null;
      viewport.dispose();
    };
  }, []);

  useEffect(() => {
    const viewport = viewportRef.current;
    if (!viewport) return;
    viewport.show(result, selected, {
      explode,
      plancha,
      seeThrough,
      looks,
      tints,
      problems: avisos ? problems : undefined,
      materials,
      swapped,
      finishPreview,
      activeJoint,
    });
    containerRef.current?.setAttribute('data-parts', String(viewport.parts.partCount));
  }, [
    result,
    selected,
    explode,
    plancha,
    seeThrough,
    looks,
    tints,
    problems,
    avisos,
    materials,
    swapped,
    finishPreview,
    activeJoint,
  ]);

  useEffect(() => {
    if (lighting) viewportRef.current?.setLighting(lighting);
  }, [lighting]);

  useEffect(() => {
    viewportRef.current?.setMeasuring(measuring, measuring ? innerBox(document, selected) : null);
  }, [measuring, document, selected]);

  useEffect(() => {
    if (frameTokenRef.current === frameToken) return;
    frameTokenRef.current = frameToken;
    viewportRef.current?.frame();
  }, [frameToken]);

  return (
    <div ref={containerRef} className="view3d" data-testid="view3d">
      {failed && <div className="view3d-message">{t('No se pudo iniciar la vista 3D.')}</div>}
      {onFrame && !failed && (
        <div className="view3d-controls">
          <button
            type="button"
            title={t('Encuadrar — acomoda la cámara para que entre todo el modelo · E')}
            onClick={onFrame}
          >
            {t('Encuadrar')}
          </button>
          <button
            type="button"
            aria-pressed={measuring}
            className={measuring ? 'active' : undefined}
            title={t('Medidas — muestra ancho, fondo y alto de lo elegido en el 3D')}
            onClick={() => setMeasuring(!measuring)}
          >
            {t('Medidas')}
          </button>
          {(!avisos || (problems?.size ?? 0) > 0) && (
            <button
              type="button"
              aria-pressed={avisos}
              className={avisos ? 'active' : undefined}
              title={t('Avisos — pinta las piezas con problemas: rojo grave, ámbar revisar')}
              onClick={() => setAvisos(!avisos)}
            >
              {t('Avisos')}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
