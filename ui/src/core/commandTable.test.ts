// The page's command types are written from the core's own command table and must match it.
// VARKEL_WRITE_COMMAND_TYPES=1 npx vitest run src/core/commandTable.test.ts writes them anew.
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import type { CommandField, CommandTable } from './types';
import { loadNodeCore, nodeCoreMissing } from './testing';

const typesFile = path.join(path.dirname(fileURLToPath(import.meta.url)), 'commandTypes.ts');

function typeOf(field: CommandField): string {
  const base: Record<string, string> = {
    string: 'string',
    number: 'number',
    boolean: 'boolean',
    object: 'JsonObject',
    frame: 'Frame',
    'string-list': 'string[]',
    any: 'unknown',
  };
  const type =
    base[field.type] ??
    field.type
      .split('|')
      .map((choice) => `'${choice}'`)
      .join(' | ');
  return field.nullable ? `${type} | null` : type;
}

// One member per command, on one line when it fits in 100 columns, as the formatter writes it.
function member(name: string, fields: CommandField[]): string[] {
  const parts = fields.map((f) => `${f.name}${f.optional ? '?' : ''}: ${typeOf(f)}`);
  const line = `  ${name}: { ${parts.join('; ')} };`;
  if (line.length <= 100) return [line];
  return [`  ${name}: {`, ...parts.map((p) => `    ${p};`), '  };'];
}

function commandTypesSource(table: CommandTable): string {
  const commands = Object.entries(table).sort(([a], [b]) => (a < b ? -1 : 1));
  const args = commands.flatMap(([name, c]) => member(name, c.args));
  const results = commands.flatMap(([name, c]) => (c.result ? member(name, c.result) : []));
  const used = ['Frame', 'JsonObject'].filter((t) => args.some((line) => line.includes(t)));
  return [
    "// The core's named edits with the arguments each one reads, written from the core's command",
    '// table by commandTable.test.ts: change the table in the core, not this file.',
    `import type { ${used.join(', ')} } from './types';`,
    '',
    'export interface CommandArgs {',
    ...args,
    '}',
    '',
    '/** What a command hands back besides the new document. */',
    'export interface CommandsWithResults {',
    ...results,
    '}',
    '',
  ].join('\n');
}

describe.skipIf(nodeCoreMissing !== null)(`command types ${nodeCoreMissing ?? ''}`, () => {
  it('match the core command table', async () => {
    const core = await loadNodeCore();
    const expected = commandTypesSource(core.commandTable());
    if (process.env.VARKEL_WRITE_COMMAND_TYPES === '1') writeFileSync(typesFile, expected);
    expect(readFileSync(typesFile, 'utf8')).toBe(expected);
  });
});
