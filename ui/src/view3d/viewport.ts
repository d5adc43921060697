// The live 3D viewport: renderer, camera, lights, orbit controls, on-demand drawing and picking.
import {
  AmbientLight,
  Box3,
  DirectionalLight,
  Mesh,
  PCFShadowMap,
  PlaneGeometry,
  ShadowMaterial,
  Vector3,
  HemisphereLight,
  NeutralToneMapping,
  OrthographicCamera,
  PerspectiveCamera,
  type Camera,
  PMREMGenerator,
  Raycaster,
  Scene,
  Vector2,
  WebGLRenderer,
  type Texture,
} from 'three';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { RoomEnvironment } from 'three/examples/jsm/environments/RoomEnvironment.js';
import { EffectComposer } from 'three/examples/jsm/postprocessing/EffectComposer.js';
import { GTAOPass } from 'three/examples/jsm/postprocessing/GTAOPass.js';
import { OutputPass } from 'three/examples/jsm/postprocessing/OutputPass.js';
import { RenderPass } from 'three/examples/jsm/postprocessing/RenderPass.js';
import type { ViewResultJson } from '../core/types';
import { frameBox } from './framing';
import { GuideCurves } from './guides';
import type { Nesting } from './poses';
import { kPlainOptions, PartScene, type PartTag, type SceneOptions } from './scene';
import {
  decayInertia,
  easeInOutCubic,
  faceViewDirection,
  kLeaveFlatRad,
  lookingAlong,
  orbitOffset,
  releaseInertia,
  turnAngle,
  ViewCube,
  type CameraTurn,
  type DragStep,
} from './viewCube';
import { MeasureOverlay } from './measures';
import type { InnerBox } from './boxInside';

const kTurnMs = 520;

export interface LightingSettings {
  shadows: boolean;
  ao: boolean;
  /** Degrees. */
  direction: number;
  elevation: number;
  intensity: number;
  softness: number;
}

/** The unit vector a light direction and elevation (degrees) point along. */
export function lightVector(direction: number, elevation: number): Vector3 {
  const d = (direction * Math.PI) / 180;
  const e = (elevation * Math.PI) / 180;
  return new Vector3(Math.cos(d) * Math.cos(e), Math.sin(d) * Math.cos(e), Math.sin(e));
}

/** The ambient-occlusion radius for a model box diagonal. */
export function aoRadius(diagonal: number): number {
  return Math.min(80, Math.max(6, diagonal * 0.1));
}

const kShadowMap = 2048;
const kLightingRefreshMs = 250;

export type PickHandler = (nodeId: string | null, additive: boolean) => void;

/** What the viewport reports besides single clicks. */
export interface PickExtras {
  onDoublePick?: (nodeId: string) => void;
  onLasso?: (nodeIds: string[]) => void;
}

/** Fewer pixels for big models: the budget drops above 80 and above 200 parts. */
export function pixelRatioFor(device: number, parts: number): number {
  return Math.min(device || 1, parts > 200 ? 1 : parts > 80 ? 1.5 : 2);
}

// A press that wanders further than this is a drag of the camera, not a click.
const kClickSlopPx = 4;
// Redraws that nobody is steering wait for the next of these slots.
const kIdleFrameMs = 1000 / 30;

/** Owns everything drawn in one container; throws when the browser gives no WebGL context. */
export class Viewport {
  readonly renderer: WebGLRenderer;
  readonly scene = new Scene();
  readonly camera = new PerspectiveCamera(38, 1, 0.5, 20000);
  /** Draws the straight face views; it stands where the perspective camera stands. */
  readonly ortho = new OrthographicCamera(-1, 1, 1, -1, 0.5, 20000);
  readonly controls: OrbitControls;
  readonly parts = new PartScene();
  private readonly guides = new GuideCurves();

  private readonly environment: Texture;
  private readonly observer: ResizeObserver;
  private readonly raycaster = new Raycaster();
  private readonly cleanups: (() => void)[] = [];
  private frameRequest = 0;
  private lastDrawn = -Infinity;
  private framed = false;
  private press: { id: number; x: number; y: number } | null = null;
  private readonly key = new DirectionalLight(0xffffff, 2.2);
  private readonly floor = new Mesh(new PlaneGeometry(1, 1), new ShadowMaterial({ opacity: 0.28 }));
  private lighting: LightingSettings | null = null;
  private lastLighting = -Infinity;
  private composer: EffectComposer | null = null;
  private aoPass: GTAOPass | null = null;
  private aoRadiusSet = 0;
  private captures: ((canvas: HTMLCanvasElement | null) => void)[] = [];
  private drawnCount = -1;
  private lasso: { id: number; x: number; y: number; box: HTMLDivElement } | null = null;
  extras: PickExtras = {};
  private readonly cube: ViewCube;
  private readonly measureCanvas = document.createElement('canvas');
  private readonly measures = new MeasureOverlay();
  private measuring = false;
  private inner: InnerBox | null = null;
  private flatOrExploded = false;
  private selectedIds: readonly string[] = [];
  private turn: (CameraTurn & { face: Vector3 | null }) | null = null;
  /** While a face view is shown: the direction it looks from. */
  private flatFrom: Vector3 | null = null;
  private inertia: DragStep | null = null;
  private composerCamera: Camera | null = null;
  private drawing = false;

  constructor(
    private readonly container: HTMLElement,
    private readonly onPick: PickHandler,
  ) {
    this.renderer = new WebGLRenderer({ antialias: true, alpha: true });
    const renderer = this.renderer;
    renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
    renderer.toneMapping = NeutralToneMapping;
    renderer.toneMappingExposure = 0.95;
    renderer.shadowMap.type = PCFShadowMap;
    const canvas = renderer.domElement;
    // The canvas follows the container instead of sizing it, so shrinking the pane always works.
    Object.assign(canvas.style, {
      position: 'absolute',
      inset: '0',
      width: '100%',
      height: '100%',
    });
    container.appendChild(canvas);
    container.dataset.projection = 'perspectiva';

    this.camera.position.set(320, -420, 260);
    // Set before the controls exist: they take their orbit axis from it.
    this.camera.up.set(0, 0, 1);
    this.ortho.up.set(0, 0, 1);
    this.controls = new OrbitControls(this.camera, canvas);
    this.controls.enableDamping = false;
    const onChange = () => {
      this.leaveFlatIfTurned();
      // A turn made while drawing (inertia) is already being drawn.
      if (!this.drawing) this.draw();
    };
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
    this.scene.add(this.parts.root, this.guides.group);

    this.cube = new ViewCube(
      (direction, up, face) => this.turnTo(direction, up, face),
      (dx, dy) => {
        this.inertia = null;
        this.orbitBy(dx, dy);
      },
      (dx, dy) => {
        this.inertia = releaseInertia(dx, dy);
        this.invalidate();
      },
    );
    container.appendChild(this.cube.element);
    this.measureCanvas.className = 'measures';
    container.appendChild(this.measureCanvas);

    this.observer = new ResizeObserver(() => this.resize());
    this.observer.observe(container);
    this.listenForClicks(canvas);
    this.resize();
  }

  /** Shows a result with these nodes selected; the first model with parts is framed. */
  show(
    result: ViewResultJson | null,
    selected: readonly string[],
    options: Omit<SceneOptions, 'size' | 'nesting' | 'crossings'> = kPlainOptions,
  ): void {
    const assembly = result?.assembly;
    this.selectedIds = selected;
    this.flatOrExploded = options.explode > 0 || options.plancha > 0;
    this.parts.update(assembly?.parts ?? [], assembly?.voids ?? [], selected, {
      ...options,
      size: assembly?.size,
      nesting: (result?.nesting as Nesting | null | undefined) ?? null,
      crossings: assembly?.crossings ?? [],
    });
    const hadGuides = this.guides.count > 0;
    this.guides.update(assembly?.guides ?? []);
    this.guides.group.visible = !this.flatOrExploded;
    // The first parts are framed; before any, the first guide curves.
    if (!this.framed && this.parts.partCount > 0) this.framed = this.frame();
    else if (!this.framed && !hadGuides && this.guides.count > 0) this.frame();
    if (this.parts.partCount !== this.drawnCount) {
      this.drawnCount = this.parts.partCount;
      const ratio = pixelRatioFor(window.devicePixelRatio, this.drawnCount);
      if (ratio !== this.renderer.getPixelRatio()) {
        this.renderer.setPixelRatio(ratio);
        this.resize();
      }
    }
    this.refreshLighting();
    this.invalidate();
  }

  /** Shows or hides the measures of what is selected. */
  setMeasuring(on: boolean, inner: InnerBox | null = null): void {
    this.measuring = on;
    this.inner = inner;
    this.invalidate();
  }

  /** Takes new lighting settings and redraws. */
  setLighting(lighting: LightingSettings): void {
    this.lighting = lighting;
    this.refreshLighting();
    this.invalidate();
  }

  /** The next drawn frame is handed to `take`, re-rendered `scale` times larger. */
  capture(scale: number, take: (canvas: HTMLCanvasElement | null) => void): void {
    this.captures.push((canvas) => {
      if (!canvas || scale === 1) return take(canvas);
      const ratio = this.renderer.getPixelRatio();
      try {
        this.renderer.setPixelRatio(ratio * scale);
        this.composer?.setPixelRatio(ratio * scale);
        this.renderFrame();
        take(canvas);
      } finally {
        this.renderer.setPixelRatio(ratio);
        this.resize();
      }
    });
    this.invalidate();
  }

  /** Points the camera at the whole model from where it looks now; false with nothing to show. */
  frame(): boolean {
    const box = this.parts.bounds().union(this.guides.bounds());
    const framing = frameBox(box, this.camera.position, this.controls.target);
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
      // A turning camera is drawn every display frame; anything else waits for the next slot.
      const moving = this.turn !== null || this.inertia !== null;
      if (moving || now - this.lastDrawn >= kIdleFrameMs - 1) this.draw(now);
      else this.invalidate();
    });
  }

  dispose(): void {
    cancelAnimationFrame(this.frameRequest);
    this.frameRequest = 0;
    for (const take of this.captures.splice(0)) take(null);
    this.composer?.dispose();
    this.aoPass?.dispose();
    this.floor.geometry.dispose();
    this.floor.material.dispose();
    this.observer.disconnect();
    for (const cleanup of this.cleanups.splice(0)) cleanup();
    this.controls.dispose();
    this.parts.dispose();
    this.guides.dispose();
    this.environment.dispose();
    this.renderer.dispose();
    // Browsers allow few live contexts; a remounted view must not wait for garbage collection.
    this.renderer.forceContextLoss();
    this.renderer.domElement.remove();
    this.cube.element.remove();
    this.measureCanvas.remove();
  }

  /**
   * Turns the camera over 520 ms to look at the target from `direction`, `up` on screen up; a face
   * view ends on the orthographic camera, any other on the perspective one.
   */
  turnTo(direction: Vector3, up: Vector3, face = false): void {
    const from = face ? faceViewDirection(direction, up) : direction.clone().normalize();
    if (!face) this.setFlat(null);
    this.inertia = null;
    this.turn = {
      start: performance.now(),
      from: this.camera.quaternion.clone(),
      to: lookingAlong(from, new Vector3(0, 0, 1)),
      distance: this.camera.position.distanceTo(this.controls.target),
      face: face ? from : null,
    };
    this.invalidate();
  }

  /** Whether the straight face view with the orthographic camera is on. */
  get flat(): boolean {
    return this.flatFrom !== null;
  }

  /** The camera the frame is drawn with. */
  private view(): Camera {
    return this.flatFrom ? this.ortho : this.camera;
  }

  private setFlat(from: Vector3 | null): void {
    const was = this.flatFrom !== null;
    this.flatFrom = from;
    if (was !== (from !== null)) {
      this.container.dataset.projection = from ? 'ortografica' : 'perspectiva';
      this.invalidate();
    }
  }

  private viewDirection(): Vector3 {
    return this.camera.position.clone().sub(this.controls.target).normalize();
  }

  private leaveFlatIfTurned(): void {
    if (!this.flatFrom || this.turn) return;
    if (turnAngle(this.viewDirection(), this.flatFrom) > kLeaveFlatRad) this.setFlat(null);
  }

  /** One drag step on the cube: the camera turns about the target. */
  private orbitBy(dx: number, dy: number): void {
    const target = this.controls.target;
    const offset = orbitOffset(this.camera.position.clone().sub(target), dx, dy);
    this.camera.position.copy(target).add(offset);
    this.camera.lookAt(target);
    this.controls.update();
    this.leaveFlatIfTurned();
    this.invalidate();
  }

  /** The orthographic camera takes the perspective one's pose and the height it sees there. */
  private syncOrtho(): void {
    const camera = this.camera;
    const ortho = this.ortho;
    const distance = camera.position.distanceTo(this.controls.target);
    const half = distance * Math.tan(((camera.fov / 2) * Math.PI) / 180);
    ortho.position.copy(camera.position);
    ortho.quaternion.copy(camera.quaternion);
    ortho.top = half;
    ortho.bottom = -half;
    ortho.left = -half * camera.aspect;
    ortho.right = half * camera.aspect;
    ortho.near = camera.near;
    ortho.far = camera.far;
    ortho.updateProjectionMatrix();
    ortho.updateMatrixWorld();
  }

  private drawMeasureOverlay(): void {
    const canvas = this.measureCanvas;
    const { clientWidth, clientHeight } = this.container;
    if (canvas.width !== clientWidth || canvas.height !== clientHeight) {
      canvas.width = clientWidth;
      canvas.height = clientHeight;
    }
    let box: Box3 | null = null;
    if (this.measuring && !this.flatOrExploded && this.selectedIds.length > 0) {
      box = new Box3();
      for (const mesh of this.parts.pickable()) {
        const display = this.parts.display('part', (mesh.userData as PartTag).partId);
        if (display?.mesh === mesh && display.selected) box.expandByObject(mesh);
      }
    }
    this.measures.update(canvas, box, this.view(), this.camera.position, this.inner);
  }

  private stepTurn(now: number): void {
    const turn = this.turn;
    if (!turn) return;
    const t = Math.min(1, (now - turn.start) / kTurnMs);
    const q = turn.from.clone().slerp(turn.to, easeInOutCubic(t));
    const back = new Vector3(0, 0, 1).applyQuaternion(q);
    this.camera.quaternion.copy(q);
    this.camera.position.copy(this.controls.target).addScaledVector(back, turn.distance);
    this.camera.updateMatrixWorld();
    if (t >= 1) {
      this.turn = null;
      this.controls.update();
      if (turn.face) this.setFlat(this.viewDirection());
    } else {
      this.invalidate();
    }
  }

  private draw(now = performance.now()): void {
    this.drawing = true;
    try {
      this.drawFrame(now);
    } finally {
      this.drawing = false;
    }
  }

  private drawFrame(now: number): void {
    this.lastDrawn = now;
    this.stepTurn(now);
    if (this.inertia) {
      const step = this.inertia;
      this.inertia = decayInertia(step);
      this.orbitBy(step.dx, step.dy);
    }
    if (this.flatFrom) this.syncOrtho();
    if (now - this.lastLighting >= kLightingRefreshMs) this.refreshLighting();
    this.renderFrame();
    this.camera.updateMatrixWorld();
    this.cube.update(this.view(), this.controls.target);
    this.drawMeasureOverlay();
    const pending = this.captures.splice(0);
    for (const take of pending) {
      try {
        take(this.renderer.domElement);
      } catch {
        take(null);
      }
    }
  }

  private renderFrame(): void {
    const ao = (this.lighting?.ao ?? true) && this.parts.partCount > 0;
    if (!ao) {
      this.renderer.render(this.scene, this.view());
      return;
    }
    const composer = this.ensureComposer();
    const diagonal = this.parts.bounds().getSize(new Vector3()).length();
    const radius = aoRadius(diagonal);
    if (Math.abs(radius - this.aoRadiusSet) > 0.5) {
      this.aoRadiusSet = radius;
      this.aoPass!.updateGtaoMaterial({
        radius,
        thickness: radius,
        distanceExponent: 1,
        scale: 1.4,
      });
    }
    composer.render();
  }

  private ensureComposer(): EffectComposer {
    const camera = this.view();
    if (this.composer && this.composerCamera === camera) return this.composer;
    // The occlusion pass is compiled for one kind of projection: a camera switch builds it anew.
    this.composer?.dispose();
    this.aoPass?.dispose();
    this.aoRadiusSet = 0;
    this.composerCamera = camera;
    const size = this.renderer.getSize(new Vector2());
    const composer = new EffectComposer(this.renderer);
    composer.addPass(new RenderPass(this.scene, camera));
    this.aoPass = new GTAOPass(this.scene, camera, size.x, size.y);
    composer.addPass(this.aoPass);
    composer.addPass(new OutputPass());
    composer.setPixelRatio(this.renderer.getPixelRatio());
    composer.setSize(size.x, size.y);
    this.composer = composer;
    return composer;
  }

  /** Places the key light and its shadow around the model, and shows the floor under it. */
  private refreshLighting(): void {
    this.lastLighting = performance.now();
    const settings = this.lighting;
    if (!settings) return;
    const key = this.key;
    const direction = lightVector(settings.direction, settings.elevation);
    key.intensity = settings.intensity;
    key.shadow.radius = settings.softness;
    const shadows = settings.shadows;
    this.renderer.shadowMap.enabled = shadows;
    key.castShadow = shadows;
    const box: Box3 = this.parts.bounds();
    this.floor.visible = shadows && this.parts.partCount > 0;
    if (!shadows || box.isEmpty()) {
      key.position.copy(direction);
      key.target.position.set(0, 0, 0);
      key.target.updateMatrixWorld();
      return;
    }
    const t = Math.max(box.getSize(new Vector3()).length(), 50);
    const centre = box.getCenter(new Vector3());
    key.target.position.copy(centre);
    key.target.updateMatrixWorld();
    key.position.copy(centre).addScaledVector(direction, 2 * t);
    const camera = key.shadow.camera;
    camera.left = -t;
    camera.right = t;
    camera.top = t;
    camera.bottom = -t;
    camera.near = 0.1;
    camera.far = 5 * t;
    camera.updateProjectionMatrix();
    key.shadow.normalBias = 1.5 * ((2 * t) / kShadowMap);
    key.shadow.bias = -0.0002;
    this.floor.position.set(centre.x, centre.y, box.min.z - 0.1);
    this.floor.scale.set(6 * t, 6 * t, 1);
    this.floor.updateMatrixWorld();
  }

  private addLights(): void {
    const sky = new HemisphereLight(0xffffff, 0x9c8a70, 0.95);
    sky.position.set(0, 0, 1);
    const key = this.key;
    key.position.set(0.5, -1, 1.4);
    key.shadow.mapSize.set(kShadowMap, kShadowMap);
    this.floor.receiveShadow = true;
    this.floor.visible = false;
    this.floor.material.depthWrite = false;
    this.floor.name = 'floor';
    const fill = new DirectionalLight(0xffffff, 0.7);
    fill.position.set(-1, 0.6, 0.3);
    this.scene.add(sky, new AmbientLight(0xffffff, 0.35), key, key.target, fill, this.floor);
  }

  private resize(): void {
    const width = this.container.clientWidth;
    const height = this.container.clientHeight;
    if (width <= 0 || height <= 0) return;
    this.renderer.setSize(width, height, false);
    this.composer?.setPixelRatio(this.renderer.getPixelRatio());
    this.composer?.setSize(width, height);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    // Resizing clears the canvas; drawing now avoids a blank flash.
    this.draw();
  }

  private listenForClicks(canvas: HTMLCanvasElement): void {
    this.listen(canvas, 'pointerdown', (event) => {
      this.press =
        event.button === 0 ? { id: event.pointerId, x: event.clientX, y: event.clientY } : null;
      if (event.button === 0 && event.shiftKey) this.startLasso(event);
    });
    this.listen(canvas, 'pointermove', (event) => {
      const lasso = this.lasso;
      if (!lasso || lasso.id !== event.pointerId) return;
      const rect = this.container.getBoundingClientRect();
      const [x0, x1] = [lasso.x, event.clientX].sort((a, b) => a - b);
      const [y0, y1] = [lasso.y, event.clientY].sort((a, b) => a - b);
      Object.assign(lasso.box.style, {
        left: `${x0! - rect.left}px`,
        top: `${y0! - rect.top}px`,
        width: `${x1! - x0!}px`,
        height: `${y1! - y0!}px`,
        display: 'block',
      });
    });
    this.listen(canvas, 'pointercancel', () => {
      this.press = null;
      this.endLasso();
    });
    this.listen(canvas, 'pointerup', (event) => {
      const press = this.press;
      this.press = null;
      const lasso = this.lasso;
      if (lasso && lasso.id === event.pointerId) {
        this.endLasso();
        if (Math.hypot(event.clientX - lasso.x, event.clientY - lasso.y) > kClickSlopPx) {
          // The click that ends a lasso is not a click.
          this.extras.onLasso?.(this.partsInside(lasso.x, lasso.y, event.clientX, event.clientY));
          return;
        }
      }
      if (!press || press.id !== event.pointerId) return;
      if (Math.hypot(event.clientX - press.x, event.clientY - press.y) > kClickSlopPx) return;
      this.pick(event);
    });
    this.listen(canvas, 'dblclick', (event) => {
      const nodeId = this.hitNode(event);
      if (nodeId !== undefined) this.extras.onDoublePick?.(nodeId);
    });
  }

  private startLasso(event: PointerEvent): void {
    const box = document.createElement('div');
    box.className = 'lasso';
    box.style.display = 'none';
    this.container.appendChild(box);
    this.lasso = { id: event.pointerId, x: event.clientX, y: event.clientY, box };
    this.controls.enabled = false;
  }

  private endLasso(): void {
    this.lasso?.box.remove();
    this.lasso = null;
    this.controls.enabled = true;
  }

  /** Nodes of the parts whose box centre projects inside the rectangle, in front of the camera. */
  private partsInside(ax: number, ay: number, bx: number, by: number): string[] {
    const rect = this.renderer.domElement.getBoundingClientRect();
    const [x0, x1] = [ax, bx].sort((a, b) => a - b);
    const [y0, y1] = [ay, by].sort((a, b) => a - b);
    const found: string[] = [];
    const centre = new Vector3();
    for (const mesh of this.parts.pickable()) {
      const tag = mesh.userData as PartTag;
      if (!tag.nodeId || found.includes(tag.nodeId)) continue;
      new Box3().setFromObject(mesh).getCenter(centre);
      const ndc = centre.clone().project(this.view());
      if (ndc.z > 1 || ndc.z < -1) continue;
      const x = rect.left + ((ndc.x + 1) / 2) * rect.width;
      const y = rect.top + ((1 - ndc.y) / 2) * rect.height;
      if (x >= x0! && x <= x1! && y >= y0! && y <= y1!) found.push(tag.nodeId);
    }
    return found;
  }

  private hitNode(event: MouseEvent): string | undefined {
    const rect = this.renderer.domElement.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return undefined;
    const pointer = new Vector2(
      ((event.clientX - rect.left) / rect.width) * 2 - 1,
      -((event.clientY - rect.top) / rect.height) * 2 + 1,
    );
    this.raycaster.setFromCamera(pointer, this.view());
    const hit = this.raycaster.intersectObjects(this.parts.pickable(), false)[0];
    return (hit?.object.userData as PartTag | undefined)?.nodeId;
  }

  private pick(event: PointerEvent): void {
    const nodeId = this.hitNode(event);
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
