// The live 3D viewport: renderer, camera, lights, orbit controls, on-demand drawing and picking.
import {
  AmbientLight,
  DirectionalLight,
  HemisphereLight,
  NeutralToneMapping,
  PerspectiveCamera,
  PMREMGenerator,
  Raycaster,
  Scene,
  Vector2,
  WebGLRenderer,
  type Texture,
} from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { RoomEnvironment } from 'three/examples/jsm/environments/RoomEnvironment.js';
import type { ViewResultJson } from '../core/types';
import { frameBox } from './framing';
import { PartScene, type PartTag } from './scene';

export type PickHandler = (nodeId: string | null, additive: boolean) => void;

// A press that wanders further than this is a drag of the camera, not a click.
const kClickSlopPx = 4;
// Redraws that nobody is steering wait for the next of these slots.
const kIdleFrameMs = 1000 / 30;

/** Owns everything drawn in one container; throws when the browser gives no WebGL context. */
export class Viewport {
  readonly renderer: WebGLRenderer;
  readonly scene = new Scene();
  readonly camera = new PerspectiveCamera(38, 1, 0.5, 20000);
  readonly controls: OrbitControls;
  readonly parts = new PartScene();

  private readonly environment: Texture;
  private readonly observer: ResizeObserver;
  private readonly raycaster = new Raycaster();
  private readonly cleanups: (() => void)[] = [];
  private frameRequest = 0;
  private lastDrawn = -Infinity;
  private framed = false;
  private press: { id: number; x: number; y: number } | null = null;

  constructor(
    private readonly container: HTMLElement,
    private readonly onPick: PickHandler,
  ) {
    this.renderer = new WebGLRenderer({ antialias: true, alpha: true });
    const renderer = this.renderer;
    renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    renderer.toneMapping = NeutralToneMapping;
    renderer.toneMappingExposure = 0.95;
    const canvas = renderer.domElement;
    // The canvas follows the container instead of sizing it, so shrinking the pane always works.
    Object.assign(canvas.style, {
      position: 'absolute',
      inset: '0',
      width: '100%',
      height: '100%',
    });
    container.appendChild(canvas);

    this.camera.position.set(320, -420, 260);
    // Set before the controls exist: they take their orbit axis from it.
    this.camera.up.set(0, 0, 1);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.enableDamping = false;
    const onChange = () => this.draw();
    this.controls.addEventListener('change', onChange);
    this.cleanups.push(() => this.controls.removeEventListener('change', onChange));

    const pmrem = new PMREMGenerator(renderer);
    const room = new RoomEnvironment();
    this.environment = pmrem.fromScene(room, 0.04).texture;
    room.dispose();
    pmrem.dispose();
    this.scene.environment = this.environment;
    this.scene.environmentIntensity = 0.4;
    // The room is built Y-up; turned so its ceiling lights sit above a Z-up world.
    this.scene.environmentRotation.set(Math.PI / 2, 0, 0);
    this.addLights();
    this.scene.add(this.parts.root);

    this.observer = new ResizeObserver(() => this.resize());
    this.observer.observe(container);
    this.listenForClicks(canvas);
    this.resize();
  }

  /** Shows a result with these nodes selected; the first model with parts is framed. */
  show(result: ViewResultJson | null, selected: readonly string[]): void {
    const assembly = result?.assembly;
    this.parts.update(assembly?.parts ?? [], assembly?.voids ?? [], selected);
    if (!this.framed) this.framed = this.frame();
    this.invalidate();
  }

  /** Points the camera at the whole model from where it looks now; false with nothing to show. */
  frame(): boolean {
    const framing = frameBox(this.parts.bounds(), this.camera.position, this.controls.target);
    if (!framing) return false;
    this.controls.target.copy(framing.target);
    this.camera.position.copy(framing.position);
    this.camera.near = framing.near;
    this.camera.far = framing.far;
    this.camera.updateProjectionMatrix();
    this.controls.update();
    this.invalidate();
    return true;
  }

  /** Asks for a redraw in the next free slot. */
  invalidate(): void {
    if (this.frameRequest) return;
    this.frameRequest = requestAnimationFrame((now) => {
      this.frameRequest = 0;
      if (now - this.lastDrawn >= kIdleFrameMs - 1) this.draw(now);
      else this.invalidate();
    });
  }

  dispose(): void {
    cancelAnimationFrame(this.frameRequest);
    this.frameRequest = 0;
    this.observer.disconnect();
    for (const cleanup of this.cleanups.splice(0)) cleanup();
    this.controls.dispose();
    this.parts.dispose();
    this.environment.dispose();
    this.renderer.dispose();
    // Browsers allow few live contexts; a remounted view must not wait for garbage collection.
    this.renderer.forceContextLoss();
    this.renderer.domElement.remove();
  }

  private draw(now = performance.now()): void {
    this.lastDrawn = now;
    this.renderer.render(this.scene, this.camera);
  }

  private addLights(): void {
    const sky = new HemisphereLight(0xffffff, 0x9c8a70, 0.95);
    sky.position.set(0, 0, 1);
    const key = new DirectionalLight(0xffffff, 2.2);
    key.position.set(0.5, -1, 1.4);
    const fill = new DirectionalLight(0xffffff, 0.7);
    fill.position.set(-1, 0.6, 0.3);
    this.scene.add(sky, new AmbientLight(0xffffff, 0.35), key, fill);
  }

  private resize(): void {
    const width = this.container.clientWidth;
    const height = this.container.clientHeight;
    if (width <= 0 || height <= 0) return;
    this.renderer.setSize(width, height, false);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    // Resizing clears the canvas; drawing now avoids a blank flash.
    this.draw();
  }

  private listenForClicks(canvas: HTMLCanvasElement): void {
    this.listen(canvas, 'pointerdown', (event) => {
      this.press =
        event.button === 0 ? { id: event.pointerId, x: event.clientX, y: event.clientY } : null;
    });
    this.listen(canvas, 'pointercancel', () => {
      this.press = null;
    });
    this.listen(canvas, 'pointerup', (event) => {
      const press = this.press;
      this.press = null;
      if (!press || press.id !== event.pointerId) return;
      if (Math.hypot(event.clientX - press.x, event.clientY - press.y) > kClickSlopPx) return;
      this.pick(event);
    });
  }

  private pick(event: PointerEvent): void {
    const rect = this.renderer.domElement.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return;
    const pointer = new Vector2(
      ((event.clientX - rect.left) / rect.width) * 2 - 1,
      -((event.clientY - rect.top) / rect.height) * 2 + 1,
    );
    this.raycaster.setFromCamera(pointer, this.camera);
    const hit = this.raycaster.intersectObjects(this.parts.pickable(), false)[0];
    const nodeId = (hit?.object.userData as PartTag | undefined)?.nodeId;
    const additive = event.ctrlKey || event.metaKey || event.shiftKey;
    if (nodeId !== undefined) this.onPick(nodeId, additive);
    else if (!additive) this.onPick(null, false);
  }

  private listen<K extends keyof HTMLElementEventMap>(
    target: HTMLElement,
    type: K,
    handler: (event: HTMLElementEventMap[K]) => void,
  ): void {
    target.addEventListener(type, handler);
    this.cleanups.push(() => target.removeEventListener(type, handler));
  }
}
