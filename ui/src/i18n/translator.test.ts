// The translation mechanism: exact entries, compiled patterns, fragments, names and the cache.
import { describe, expect, it } from 'vitest';
import { exactEntries, patternEntries } from './dictionary';
import { createTranslator } from './translator';

const exact = {
  'Insertado «{n}».': 'Inserted «{n}».',
  'Revisá el diente.': 'Check the tooth.',
  Caja: 'Box',
  'la hoja está en blanco': 'the sheet is blank',
};
const pattern = {
  '«{0}»: {1}. Todavía no hay contorno que cortar.': '«{0}»: {1}. There is no outline to cut yet.',
  'la pieza «{0}» tiene {1}': 'part «{0}» has {1}',
  '{0} falló: {1}': '{0} failed: {1}',
  'el alto ({0}) supera el ancho ({1})': 'the height ({0}) exceeds the width ({1})',
  // A heavier pattern that also matches must win over the lighter one above.
  'el alto ({0}) supera el ancho ({1}) de la tapa': 'the height ({0}) exceeds the lid width ({1})',
  '{0} junto a {1}': '{0} next to {1}',
  '{1} antes que {0}': '{0} after {1}',
};

describe('translate', () => {
  const { translate } = createTranslator(exact, pattern);

  it.each([
    ['Insertado «{n}».', { n: 'Placa' }],
    ['Caja', undefined],
    ['el alto ({h}) supera el ancho ({w})', { h: 0.1 + 0.2, w: 40 }],
  ])('leaves %j as it is in Spanish, values filled in', (text, values) => {
    const filled = Object.entries(values ?? {}).reduce(
      (out, [k, v]) => out.replaceAll(`{${k}}`, String(v)),
      text,
    );
    expect(translate(text, values, 'es')).toBe(filled);
  });

  it.each([
    [
      'an exact entry, values filled after the lookup',
      'Insertado «{n}».',
      { n: 'Placa' },
      'Inserted «Placa».',
    ],
    ['a text of three letters', 'Cas', undefined, 'Cas'],
    ['an unknown text', 'algo que nadie tradujo', undefined, 'algo que nadie tradujo'],
    [
      'a pattern with a name and a translated fragment',
      '«Caja»: la hoja está en blanco. Todavía no hay contorno que cortar.',
      undefined,
      '«Caja»: the sheet is blank. There is no outline to cut yet.',
    ],
    [
      'a name equal to a dictionary key',
      'la pieza «Caja» tiene Caja',
      undefined,
      'part «Caja» has Box',
    ],
    [
      'a fragment ending with a known sentence',
      'Tapa falló: algo raro. Revisá el diente.',
      undefined,
      'Tapa failed: algo raro. Check the tooth.',
    ],
    [
      'the heavier of two matching patterns',
      'el alto (30) supera el ancho (20) de la tapa',
      undefined,
      'the height (30) exceeds the lid width (20)',
    ],
    ['placeholders in another order', 'cortar antes que armar', undefined, 'armar after cortar'],
    [
      'patterns inside patterns',
      'Caja junto a la hoja está en blanco',
      undefined,
      'Box next to the sheet is blank',
    ],
  ])('translates %s', (_, text, values, english) => {
    expect(translate(text, values, 'en')).toBe(english);
  });

  it('gives up on patterns nested more than three deep', () => {
    const deep = Array(6).fill('Caja').join(' junto a ');
    // Four patterns apply; the rest is only searched for a known ending.
    expect(translate(deep, undefined, 'en')).toBe(
      'Box next to Box next to Box next to Box next to Caja junto a Box',
    );
    // A fresh translator: the cache keys on the text alone, so the run above answered this one.
    const fresh = createTranslator(exact, pattern);
    expect(fresh.translate('Caja junto a Caja junto a Caja', undefined, 'en')).toBe(
      'Box next to Box next to Box',
    );
  });

  it('remembers pattern answers until it holds more than 2000, then starts again', () => {
    const words: Record<string, string> = { ...exact };
    const t = createTranslator(words, pattern);
    // A fragment of three letters is never cached itself, so the text is the only entry.
    const text = 'Caja falló: zum';
    expect(t.translate(text, undefined, 'en')).toBe('Box failed: zum');
    // The answer stays cached even once the fragment gains an entry...
    words.zum = 'hum';
    const fill = (from: number, count: number) => {
      for (let i = from; i < from + count; i++)
        t.translate(`texto sin entrada ${i}`, undefined, 'en');
    };
    fill(0, 2000);
    expect(t.translate(text, undefined, 'en')).toBe('Box failed: zum');
    // ...until the 2001st other text finds the cache full and clears it.
    fill(2000, 1);
    expect(t.translate(text, undefined, 'en')).toBe('Box failed: hum');
  });
});

describe('the dictionaries', () => {
  const { translate } = createTranslator(exactEntries, patternEntries);

  it.each([
    ['Reintentar', 'Retry'],
    ['Cargando VoduvaRarari…', 'Loading VoduvaRarari…'],
    [
      '«Caja»: la hoja está en blanco. Todavía no hay contorno que cortar.',
      '«Caja»: the sheet is blank. There is no outline to cut yet.',
    ],
    ['el nodo «Tapa» tiene una posicion imposible', 'node «Tapa» has an impossible position'],
    [
      '«Frente»: diente de 6 mm con material de 3 mm. Por debajo de unas 2.5 veces el espesor los dientes se astillan al armar.',
      '«Frente»: 6 mm tooth with 3 mm material. Below about 2.5 times the thickness the teeth splinter when assembled.',
    ],
    // Toasts the page composes before translating them.
    ['borrada «Base»', 'deleted «Base»'],
    ['borradas 3 piezas', 'deleted 3 parts'],
    ['abierto «Caja» · 2 encastres alineados', 'opened «Caja» · 2 joints aligned'],
    [
      '«Placa»: 3 en total, cada 130 mm. Cambiá el original y cambian todas; las medidas están en el panel de la izquierda.',
      '«Placa»: 3 in all, every 130 mm. Change the original and they all change; the sizes are in the panel on the left.',
    ],
    ['SVG guardado. Revisá Descargas del navegador.', "SVG saved. Check the browser's Downloads."],
  ])('renders %j', (spanish, english) => {
    expect(translate(spanish, undefined, 'en')).toBe(english);
  });

  it('keys every numbered placeholder of an English text in its Spanish key', () => {
    for (const [key, english] of Object.entries(patternEntries)) {
      const inKey = new Set(key.match(/\{\d+\}/g) ?? []);
      for (const placeholder of english.match(/\{\d+\}/g) ?? []) {
        expect(inKey, `${key} → ${english}`).toContain(placeholder);
      }
    }
  });
});
