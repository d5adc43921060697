// Save routing: the host's dialog and its three answers, binary data as Base64, browser downloads.
import { describe, expect, it } from 'vitest';
import { saveFile, toBase64, type HostBridge } from './saveFile';

function host(answer: () => Promise<unknown>) {
  const calls: { command: string; args: Record<string, unknown> }[] = [];
  const bridge: HostBridge = {
    invoke: (command, args) => {
      calls.push({ command, args });
      return answer();
    },
  };
  return { bridge, calls };
}

const noDownload = () => {
  throw new Error('no browser download expected');
};

describe('saving a file', () => {
  it.each([
    [
      'a path',
      () => Promise.resolve('/home/ana/caja.varkel'),
      'Guardado en «/home/ana/caja.varkel»',
    ],
    ['no path', () => Promise.resolve(null), 'no se guardó: cancelaste el guardado'],
    [
      'a refusal',
      () => Promise.reject(new Error('no pude escribir el archivo: disco lleno')),
      'no pude guardar: no pude escribir el archivo: disco lleno',
    ],
  ])('through the host, toasting what %s means', async (_, answer, toast) => {
    const { bridge, calls } = host(answer);
    const text = await saveFile(
      { name: 'caja.varkel', type: 'application/json', text: '{}' },
      { host: bridge, download: noDownload },
    );
    expect(text).toBe(toast);
    expect(calls).toEqual([{ command: 'save_file', args: { name: 'caja.varkel', text: '{}' } }]);
  });

  it('sends binary data as Base64 that decodes to the same bytes, past one chunk', async () => {
    const data = new Uint8Array(70_000).map((_, i) => (i * 7) % 256);
    const { bridge, calls } = host(() => Promise.resolve('/tmp/x.pdf'));
    await saveFile(
      { name: 'x.pdf', type: 'application/pdf', data },
      { host: bridge, download: noDownload },
    );
    const sent = calls[0]!.args.base64Data as string;
    expect(Buffer.from(sent, 'base64').equals(Buffer.from(data))).toBe(true);
    expect(toBase64(new Uint8Array([0xff, 0, 0x41]))).toBe('/wBB');
  });

  it('falls back to a browser download named by kind', async () => {
    const downloads: { name: string; blob: Blob }[] = [];
    const routes = {
      host: null,
      download: (blob: Blob, name: string) => downloads.push({ blob, name }),
    };
    expect(
      await saveFile({ name: 'a-plancha-1.svg', type: 'image/svg+xml', text: '<svg/>' }, routes),
    ).toBe('SVG guardado. Revisá Descargas del navegador.');
    expect(
      await saveFile({ name: 'Caja.varkel', type: 'application/json', text: '{}' }, routes),
    ).toBe('Archivo guardado. Revisá Descargas del navegador.');
    expect(downloads.map((d) => d.name)).toEqual(['a-plancha-1.svg', 'Caja.varkel']);
    expect(await downloads[0]!.blob.text()).toBe('<svg/>');
    expect(downloads[0]!.blob.type).toBe('image/svg+xml');
  });
});
