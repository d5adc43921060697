// Translation of Spanish interface texts into English: exact entries, then patterns whose pieces
// are translated again, so messages composed at run time still come out in English.

export type Language = 'es' | 'en';
export type Values = Readonly<Record<string, string | number>>;
export type Dictionary = Readonly<Record<string, string>>;

/** A pattern compiled from a dictionary entry with numbered placeholders. */
interface CompiledPattern {
  re: RegExp;
  /** The English text: literal pieces and capture positions, in order. */
  en: ReadonlyArray<string | number>;
  /** Capture positions standing between « and »: names, never translated. */
  nombres: ReadonlySet<number>;
  /** Length of the key without its placeholders; heavier patterns are tried first. */
  peso: number;
}

const kMaxDepth = 3;
const kMinPatternLetters = 4;
const kCacheLimit = 2000;
const kNumbered = /\{(\d+)\}/g;
// Exact entries name their placeholders ({n}); a page that composes the text first still finds them.
const kNamed = /\{(\w+)\}/g;
const kNoTranslation = Symbol('no translation');

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

function letterCount(text: string): number {
  return text.match(/\p{L}/gu)?.length ?? 0;
}

function compile(key: string, english: string, placeholder = kNumbered): CompiledPattern | null {
  const literal = key.replace(placeholder, '');
  if (letterCount(literal) < kMinPatternLetters) return null;
  const pieces = key.split(placeholder); // literal, name, literal, name, ..., literal
  let source = '^';
  const firstCapture = new Map<string, number>();
  const nombres = new Set<number>();
  for (let i = 0; i < pieces.length; i++) {
    const piece = pieces[i] ?? '';
    if (i % 2 === 0) {
      source += escapeRegExp(piece);
      continue;
    }
    const capture = (i - 1) / 2;
    if (!firstCapture.has(piece)) firstCapture.set(piece, capture);
    source += '([\\s\\S]*?)';
    if ((pieces[i - 1] ?? '').endsWith('«') && (pieces[i + 1] ?? '').startsWith('»')) {
      nombres.add(capture);
    }
  }
  const en: Array<string | number> = [];
  const englishPieces = english.split(placeholder);
  for (let i = 0; i < englishPieces.length; i++) {
    const piece = englishPieces[i] ?? '';
    const capture = i % 2 === 1 ? firstCapture.get(piece) : undefined;
    if (capture !== undefined) en.push(capture);
    else if (i % 2 === 1) en.push(`{${piece}}`);
    else if (piece) en.push(piece);
  }
  return { re: new RegExp(`${source}$`), en, nombres, peso: literal.length };
}

function fillValues(text: string, values: Values | undefined): string {
  if (!values) return text;
  let out = text;
  for (const [name, value] of Object.entries(values)) {
    out = out.replaceAll(`{${name}}`, String(value));
  }
  return out;
}

export interface Translator {
  translate(text: string, values: Values | undefined, language: Language): string;
}

export function createTranslator(exact: Dictionary, pattern: Dictionary): Translator {
  const lookup = (text: string): string | undefined =>
    Object.hasOwn(exact, text)
      ? exact[text]
      : Object.hasOwn(pattern, text)
        ? pattern[text]
        : undefined;

  let compiled: CompiledPattern[] | null = null;
  const patterns = (): CompiledPattern[] => {
    if (compiled) return compiled;
    const list: CompiledPattern[] = [];
    for (const dictionary of [pattern, exact]) {
      for (const [key, english] of Object.entries(dictionary)) {
        const one = /\{\d+\}/.test(key)
          ? compile(key, english)
          : dictionary === exact && /\{\w+\}/.test(key)
            ? compile(key, english, kNamed)
            : null;
        if (one) list.push(one);
      }
    }
    // Array sort is stable: equal weights keep the dictionaries' order.
    compiled = list.sort((a, b) => b.peso - a.peso);
    return compiled;
  };

  const cache = new Map<string, string | typeof kNoTranslation>();

  const translatePattern = (text: string, depth: number): string | null => {
    if (depth > kMaxDepth || text.length < kMinPatternLetters) return null;
    const cached = cache.get(text);
    if (cached !== undefined) return cached === kNoTranslation ? null : cached;
    let answer: string | null = null;
    for (const p of patterns()) {
      const match = p.re.exec(text);
      if (!match) continue;
      answer = p.en
        .map((piece) => {
          if (typeof piece === 'string') return piece;
          const capture = match[piece + 1] ?? '';
          return p.nombres.has(piece) ? capture : translateFragment(capture, depth);
        })
        .join('');
      break;
    }
    if (cache.size > kCacheLimit) cache.clear();
    cache.set(text, answer ?? kNoTranslation);
    return answer;
  };

  const translateFragment = (fragment: string, depth: number): string => {
    const direct = lookup(fragment) ?? translatePattern(fragment, depth + 1);
    if (direct !== undefined && direct !== null) return direct;
    // A known sentence ending a composed text is still translated; the longest such ending wins.
    for (let cut = 1; cut <= fragment.length - 2; cut++) {
      const ending = lookup(fragment.slice(cut));
      if (ending !== undefined) return translateFragment(fragment.slice(0, cut), depth) + ending;
    }
    return fragment;
  };

  return {
    translate(text, values, language) {
      if (language !== 'en') return fillValues(text, values);
      const english = lookup(text) ?? translatePattern(text, 0) ?? text;
      return fillValues(english, values);
    },
  };
}
