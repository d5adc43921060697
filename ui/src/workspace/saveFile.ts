// Where a file the user asked for goes: the desktop program's save dialog, else a browser download.
// Every route ends in the text of the toast that tells the user what happened.

export interface FileToSave {
  name: string;
  type: string;
  /** Text content; binary content goes in `data`. */
  text?: string;
  data?: Uint8Array;
}

export interface HostBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

export interface SaveRoutes {
  host: HostBridge | null;
  /** Starts a browser download of the blob under the name. */
  download: (blob: Blob, name: string) => void;
}

const kChunk = 32768;

/** Base64 of binary data, converted in chunks so large files never overflow the call stack. */
export function toBase64(data: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < data.length; i += kChunk) {
    binary += String.fromCharCode(...data.subarray(i, i + kChunk));
  }
  return btoa(binary);
}

function kindOf(name: string): string {
  const ext = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  return ext === 'svg' || ext === 'dxf' || ext === 'pdf' ? ext.toUpperCase() : 'Archivo';
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

export async function saveFile(file: FileToSave, routes: SaveRoutes): Promise<string> {
  if (routes.host) {
    const args: Record<string, unknown> = { name: file.name };
    if (file.text !== undefined) args.text = file.text;
    else args.base64Data = toBase64(file.data ?? new Uint8Array());
    try {
      const path = await routes.host.invoke('save_file', args);
      return typeof path === 'string' && path
        ? `Guardado en «${path}»`
        : 'no se guardó: cancelaste el guardado';
    } catch (error) {
      return `no pude guardar: ${messageOf(error)}`;
    }
  }
  const part: BlobPart = file.text ?? new Uint8Array(file.data ?? new Uint8Array());
  routes.download(new Blob([part], { type: file.type }), file.name);
  return `${kindOf(file.name)} guardado. Revisá Descargas del navegador.`;
}

/** The routes of this page: the host's bridge when the desktop program runs it. */
export function pageRoutes(win: Window): SaveRoutes {
  const host = (win as unknown as { varkelHost?: HostBridge }).varkelHost;
  return {
    host: host && typeof host.invoke === 'function' ? host : null,
    download: (blob, name) => {
      const url = URL.createObjectURL(blob);
      const link = win.document.createElement('a');
      link.href = url;
      link.download = name;
      link.style.display = 'none';
      win.document.body.append(link);
      link.click();
      link.remove();
      // The download has started from the click; the address is no longer needed after it.
      setTimeout(() => URL.revokeObjectURL(url), 10_000);
    },
  };
}
