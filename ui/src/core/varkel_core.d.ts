// Hand-written types of the core's WebAssembly module (bindings/wasm/module.cpp): JSON text in and out.

declare module '@core-build/varkel_core.mjs' {
  /** One model being edited: the document store, its history and evaluation caches. */
  export interface CoreHandle {
    apply(command: string, argsJson: string, historyKey: string, nowMs: number): string;
    beginGesture(key: string): void;
    endGesture(): void;
    undo(): boolean;
    redo(): boolean;
    canUndo(): boolean;
    canRedo(): boolean;
    revision(): number;
    takeWarnings(): string;
    snapshot(): string;
    modelText(nowMs: number, pretty: boolean): string;
    modelFileName(): string;
    open(text: string): string;
    reset(): void;
    restore(saved: string, backup: string): string;
    /** The reply's UTF-8 bytes, valid until the handle's next call. */
    evaluate(hiddenJson: string, manufacturing: boolean): Uint8Array;
    review(hiddenJson: string, manufacturing: boolean): string;
    /** A question about the present document, or any page query. */
    query(op: string, argsJson: string): string;
    /** Frees the C++ object; the handle is unusable afterwards. */
    delete(): void;
  }

  /** The background evaluator: one document copy, replaced only when another is loaded. */
  export interface EvaluatorHandle {
    load(docJson: string): string;
    /** The loaded document's parts nested under the options; `progress` answers false to stop. */
    nest(
      hiddenJson: string,
      optionsJson: string,
      progress: ((fraction: number, sheets: number, unplaced: number) => boolean) | null,
    ): string;
    /** The reply's UTF-8 bytes, valid until the handle's next call. */
    evaluate(hiddenJson: string, manufacturing: boolean): Uint8Array;
    delete(): void;
  }

  export interface VarkelCoreModule {
    version(): string;
    kernelOp(op: string, argsJson: string): string;
    /** Catalogue, forms, bundles, library text and previews; changes no model. */
    pageQuery(op: string, argsJson: string): string;
    /** The named edits with the arguments each reads, as JSON. */
    commandTable(): string;
    /** {text, mediaType} of a sheet's SVG or DXF file, as a reply. */
    sheetFile(argsJson: string): string;
    /** {base64} of a sheet's PDF, as a reply. */
    sheetPdf(argsJson: string): string;
    jsNumber(x: number): string;
    jsToFixed(x: number, digits: number): string;
    jsRound(x: number): number;
    Core: new () => CoreHandle;
    Evaluator: new () => EvaluatorHandle;
  }

  export interface VarkelCoreOptions {
    /** Where the .wasm file lives, given its bare name. */
    locateFile?: (path: string, scriptDirectory: string) => string;
    /** The .wasm bytes, when the caller already has them. */
    wasmBinary?: ArrayBuffer | Uint8Array;
  }

  const createVarkelCore: (options?: VarkelCoreOptions) => Promise<VarkelCoreModule>;
  export default createVarkelCore;
}
