// Typed wrapper over the core's module: parses its JSON replies and turns refusals into CoreError.
import type { CoreHandle, EvaluatorHandle, VarkelCoreModule } from '@core-build/varkel_core.mjs';
import type {
  ApplyOutcome,
  CommandArgs,
  CommandName,
  CommandResults,
  CommandTable,
  DocumentJson,
  RestoreOutcome,
  NestingOptionsJson,
  NestingProgress,
  ReviewItem,
  SheetJson,
  SheetLayoutJson,
  ViewResultJson,
} from './types';
import type { QueryArgs, QueryName, QueryResults } from './queries';

type Reply<T> = { ok: true; result: T } | { ok: false; errorClass: string; message: string };

/** A refusal of the core, carrying its error class and its Spanish message for the user. */
export class CoreError extends Error {
  readonly errorClass: string;
  constructor(errorClass: string, message: string) {
    super(message);
    this.name = errorClass;
    this.errorClass = errorClass;
  }
}

export function unwrap<T>(text: string): T {
  const reply = JSON.parse(text) as Reply<T>;
  if (!reply.ok) throw new CoreError(reply.errorClass, reply.message);
  return reply.result;
}

// Evaluation replies come as bytes in the core's memory: decoded at once, before any other call.
const utf8 = new TextDecoder();
function unwrapBytes<T>(bytes: Uint8Array): T {
  return unwrap<T>(utf8.decode(bytes));
}

function hiddenJson(hidden: Iterable<string>): string {
  return JSON.stringify([...hidden]);
}

/** The module's free functions, and sessions around its document store. */
export class VarkelCore {
  constructor(private readonly module: VarkelCoreModule) {}

  version(): string {
    return this.module.version();
  }
  kernelOp<T = unknown>(op: string, args: object): T {
    return unwrap<T>(this.module.kernelOp(op, JSON.stringify(args)));
  }
  /** Catalogue, forms, bundles, library text and previews: questions that change no model. */
  query<Q extends QueryName>(op: Q, args: QueryArgs[Q]): QueryResults[Q] {
    return unwrap<QueryResults[Q]>(this.module.pageQuery(op, JSON.stringify(args)));
  }
  /** The core's named edits with the arguments each one reads. */
  commandTable(): CommandTable {
    return JSON.parse(this.module.commandTable()) as CommandTable;
  }
  /** The SVG (with part labels) or DXF text of a sheet as the layout view holds it. */
  sheetFile(args: { format: 'svg' | 'dxf'; sheet: SheetJson }): {
    text: string;
    mediaType: string;
  } {
    return unwrap(this.module.sheetFile(JSON.stringify(args)));
  }
  /** The one-page PDF of a sheet. */
  sheetPdf(args: { modelName: string; sheet: SheetJson; language: string }): Uint8Array {
    const { base64 } = unwrap<{ base64: string }>(this.module.sheetPdf(JSON.stringify(args)));
    const binary = atob(base64);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  /** JavaScript's own String(x), as the core writes it into messages and files. */
  jsNumber(x: number): string {
    return this.module.jsNumber(x);
  }
  jsToFixed(x: number, digits: number): string {
    return this.module.jsToFixed(x, digits);
  }
  jsRound(x: number): number {
    return this.module.jsRound(x);
  }
  /** An evaluator of document copies with its own caches (the worker's side). */
  newEvaluator(): CoreEvaluator {
    return new CoreEvaluator(new this.module.Evaluator());
  }
  newSession(): CoreSession {
    return new CoreSession(new this.module.Core());
  }
}

/** One model being edited: every edit is a named command, the history lives in the core. */
export class CoreSession {
  constructor(private readonly handle: CoreHandle) {}

  /**
   * Applies a named edit. A refused edit is not an exception: it comes back with `changed` false
   * and its error; only arguments the core cannot read at all throw.
   */
  apply<C extends CommandName>(
    command: C,
    args: CommandArgs[C],
    historyKey: string | null,
    nowMs: number,
  ): ApplyOutcome<CommandResults[C]> {
    return unwrap(this.handle.apply(command, JSON.stringify(args), historyKey ?? '', nowMs));
  }
  beginGesture(key: string): void {
    this.handle.beginGesture(key);
  }
  endGesture(): void {
    this.handle.endGesture();
  }
  undo(): boolean {
    return this.handle.undo();
  }
  redo(): boolean {
    return this.handle.redo();
  }
  canUndo(): boolean {
    return this.handle.canUndo();
  }
  canRedo(): boolean {
    return this.handle.canRedo();
  }
  /** Moves on every change of the present document; read the snapshot only when it moved. */
  revision(): number {
    return this.handle.revision();
  }
  /** Warnings logged since the last call, such as refused edits. */
  takeWarnings(): string[] {
    return JSON.parse(this.handle.takeWarnings()) as string[];
  }
  snapshot(): DocumentJson {
    return JSON.parse(this.handle.snapshot()) as DocumentJson;
  }
  modelText(nowMs: number, pretty: boolean): string {
    return this.handle.modelText(nowMs, pretty);
  }
  modelFileName(): string {
    return this.handle.modelFileName();
  }
  /** Opens a model file; the history starts again around it. */
  open(text: string): { name: string; revision: number } {
    return unwrap(this.handle.open(text));
  }
  /** A new model with a fresh history. */
  reset(): void {
    this.handle.reset();
  }
  /** Restores the automatic save, else its backup; null stands for a missing key. */
  restore(saved: string | null, backup: string | null): RestoreOutcome {
    return unwrap(this.handle.restore(saved ?? '', backup ?? ''));
  }
  /** The present document's view result; each part carries its content hashes. */
  evaluate(hidden: Iterable<string>, manufacturing: boolean): ViewResultJson {
    return unwrapBytes(this.handle.evaluate(hiddenJson(hidden), manufacturing));
  }
  /** The review items of the present document's view result. */
  review(hidden: Iterable<string>, manufacturing: boolean): ReviewItem[] {
    return unwrap(this.handle.review(hiddenJson(hidden), manufacturing));
  }
  /** A question about the present document (a bundle of one of its nodes) or a page query. */
  query<Q extends QueryName>(op: Q, args: QueryArgs[Q]): QueryResults[Q] {
    return unwrap<QueryResults[Q]>(this.handle.query(op, JSON.stringify(args)));
  }
  dispose(): void {
    this.handle.delete();
  }
}

/** Evaluates copies of documents; keeps one copy so repeated requests hit its caches. */
export class CoreEvaluator {
  constructor(private readonly handle: EvaluatorHandle) {}

  load(doc: DocumentJson): void {
    unwrap<null>(this.handle.load(JSON.stringify(doc)));
  }
  evaluate(
    hidden: Iterable<string>,
    manufacturing: boolean,
  ): { result: ViewResultJson; review: ReviewItem[] } {
    return unwrapBytes(this.handle.evaluate(hiddenJson(hidden), manufacturing));
  }
  /**
   * The loaded document's parts nested under other options. `progress` hears a long search every
   * tenth of a second or so; answering false stops it, and the best layout so far comes back.
   */
  nest(
    hidden: Iterable<string>,
    options: NestingOptionsJson,
    progress?: (report: NestingProgress) => boolean,
  ): SheetLayoutJson {
    const hear = progress
      ? (fraction: number, sheets: number, unplaced: number) =>
          progress({ fraction, sheets, unplaced })
      : null;
    return unwrap(this.handle.nest(hiddenJson(hidden), JSON.stringify(options), hear));
  }
  dispose(): void {
    this.handle.delete();
  }
}
