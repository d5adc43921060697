// The header's six menus. Labels, tooltips and key hints come from the command catalogue; entries
// whose tools are not in this build yet are shown disabled with a note saying so.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useStore } from 'zustand';
import { command } from '../commands/catalogue';
import { keyText } from '../commands/keys';
import { languageStore, setLanguage, useTranslate } from '../i18n';
import { useDocument, useEvaluation, useShell, useStores, useView } from '../state/storesContext';
import { isolate } from './editCommands';
import type { WorkspaceCommands } from './useWorkspaceCommands';

export const kNotYet = 'Todavía no está disponible.';

export interface MenuEntry {
  id: string;
  label?: string;
  tip?: string;
  hint?: string;
  icon?: string;
  disabled?: boolean;
  /** Shown disabled with the note that the tool is not there yet. */
  notYet?: boolean;
  run?: () => void;
}

interface MenuProps {
  id: string;
  label: string;
  icon: string;
  entries: MenuEntry[];
}

function Menu({ id, label, icon, entries }: MenuProps) {
  const t = useTranslate();
  const bindings = useShell((s) => s.bindings);
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    window.addEventListener('pointerdown', onPress);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('pointerdown', onPress);
      window.removeEventListener('keydown', onKey);
    };
  }, [open]);
  return (
    <div className="menu" ref={ref} data-menu={id}>
      <button
        type="button"
        className="menu-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <span aria-hidden="true">{icon}</span> {t(label)} ▾
      </button>
      {open && (
        <div className="menu-list" role="menu">
          {entries.map((entry) => {
            const catalogued = command(entry.id);
            const name = entry.label ?? catalogued?.nombre ?? entry.id;
            const hint = entry.hint ?? (catalogued?.teclas ? keyText(entry.id, bindings) : '');
            const tip = entry.notYet ? t(kNotYet) : t(entry.tip ?? catalogued?.hace ?? '');
            return (
              <button
                key={entry.id + name}
                type="button"
                role="menuitem"
                data-command={entry.id}
                title={tip}
                disabled={entry.disabled || entry.notYet}
                onClick={() => {
                  setOpen(false);
                  entry.run?.();
                }}
              >
                <span className="menu-icon" aria-hidden="true">
                  {entry.icon ?? '·'}
                </span>
                <span className="menu-label">{t(name)}</span>
                {hint && <kbd>{hint}</kbd>}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}

// The addresses of the maker's site and support chat.
export const kSite = 'https://voduvararari.app/';
export const kManualPage = 'https://voduvararari.app/manual';
export const kDownloadsPage = 'https://voduvararari.app/descargas';
export const kContacts: readonly { name: string; chat: string }[] = [
  { name: 'Soporte VoduvaRarari', chat: 'https://wa.me/5491100000000' },
];

export function Menus({ commands }: { commands: WorkspaceCommands }): ReactNode {
  const stores = useStores();
  const canUndo = useDocument((s) => s.canUndo);
  const canRedo = useDocument((s) => s.canRedo);
  const rootId = useDocument((s) => s.present.rootId);
  const view = useView((s) => s.view);
  const selection = useView((s) => s.selection);
  const selected = useView((s) => s.selected);
  const hiddenCount = useView((s) => s.hidden.size);
  const seeThrough = useView((s) => s.seeThrough);
  const explode = useView((s) => s.explode);
  const plancha = useView((s) => s.plancha);
  const theme = useView((s) => s.theme);
  const anchors = useView((s) => s.anchors.length);
  const partCount = useEvaluation((s) => s.result?.assembly?.parts.length ?? 0);
  const leftOpen = useShell((s) => s.leftOpen);
  const rightOpen = useShell((s) => s.rightOpen);
  const basic = useShell((s) => s.basic);
  const language = useStore(languageStore, (s) => s.idioma);
  const v = stores.viewStore.getState();
  const shell = stores.shellStore.getState();
  const inAssembly = view === 'ensamble' && partCount > 0;
  const nodeSelected = selected !== null && selected !== rootId;
  const dark =
    theme === 'dark' ||
    (theme === 'auto' && window.matchMedia?.('(prefers-color-scheme: dark)').matches);

  const archivo: MenuEntry[] = [
    { id: 'nuevo', icon: '＋', run: commands.nuevo },
    { id: 'abrir', icon: '📂', run: commands.abrir },
    { id: 'guardar', icon: '💾', notYet: true },
    { id: 'guardar-como', icon: '💾', notYet: true },
    { id: 'descargar', icon: '⇩', run: commands.descargar },
    { id: 'importar', icon: '⇪', notYet: true },
  ];
  const editar: MenuEntry[] = [
    { id: 'deshacer', icon: '↶', disabled: !canUndo, run: commands.undo },
    { id: 'rehacer', icon: '↷', disabled: !canRedo, run: commands.redo },
    { id: 'apoyar', icon: '⊥', disabled: selection.length !== 2, run: commands.apoyar },
    { id: 'cruzar', icon: '✕', disabled: selection.length !== 2, run: commands.cruzar },
    { id: 'emparejar', icon: '⋯', notYet: true, disabled: anchors !== 2 },
    { id: 'comandos', icon: '⌘', run: () => shell.setDialog('commandsOpen', true) },
  ];
  const ver: MenuEntry[] = [
    { id: 'encuadrar', icon: '⛶', disabled: !inAssembly, run: v.requestFrame },
    { id: 'montaje', icon: '▶', disabled: !inAssembly, notYet: true },
    { id: 'aislar', icon: '◎', disabled: !nodeSelected, run: () => isolate(stores) },
    {
      id: 'ocultar',
      icon: '◌',
      disabled: !nodeSelected,
      run: () => selected && v.toggleHidden(selected),
    },
    {
      id: 'mostrar-todo',
      icon: '◉',
      disabled: hiddenCount === 0,
      run: () => v.setHidden([]),
    },
    {
      id: 'ver-a-traves',
      icon: '◐',
      label: seeThrough < 1 ? 'Quitar ver a través' : undefined,
      disabled: !inAssembly,
      run: () => v.setSeeThrough(seeThrough < 1 ? 1 : 0.5),
    },
    {
      id: 'despliegue',
      icon: '⇔',
      label: explode > 0 ? 'Juntar el despliegue' : undefined,
      disabled: !inAssembly,
      run: () => v.setExplode(explode > 0 ? 0 : 0.5),
    },
    {
      id: 'plancha',
      icon: '▭',
      label: plancha > 0 ? 'Levantar de la plancha' : undefined,
      disabled: !inAssembly,
      run: () => v.setPlancha(plancha > 0 ? 0 : 1),
    },
    {
      id: 'propiedades',
      icon: '⎸',
      label: leftOpen ? 'Ocultar propiedades' : 'Mostrar propiedades',
      run: () => shell.setColumn('left', !leftOpen),
    },
    {
      id: 'biblioteca',
      icon: '⎹',
      label: rightOpen ? 'Ocultar biblioteca' : 'Mostrar biblioteca',
      run: () => shell.setColumn('right', !rightOpen),
    },
  ];
  const preferencias: MenuEntry[] = [
    {
      id: 'tema',
      icon: dark ? '☀' : '☾',
      label: dark ? 'Tema claro' : 'Tema oscuro',
      run: () => v.setTheme(dark ? 'light' : 'dark'),
    },
    {
      id: 'modo',
      icon: '⚙',
      label: basic ? 'Modo avanzado' : 'Modo básico',
      run: () => shell.setBasic(!basic),
    },
    {
      id: 'idioma',
      icon: '🌐',
      label: language === 'es' ? 'English' : 'Español',
      run: () => setLanguage(language === 'es' ? 'en' : 'es'),
    },
  ];
  const exportar: MenuEntry[] = commands.exportEntries();
  const soporte: MenuEntry[] = [
    {
      id: 'manual',
      icon: '📖',
      label: 'Manual de usuario',
      tip: 'Qué hace cada herramienta y cada parámetro, con ejemplos',
      run: commands.openManual,
    },
    {
      id: 'acerca',
      icon: 'ⓘ',
      label: 'Acerca de VoduvaRarari',
      tip: 'Versión, qué hace el programa y quiénes lo hicieron',
      run: () => shell.setDialog('aboutOpen', true),
    },
    ...kContacts.map((c) => ({
      id: `chat:${c.name}`,
      icon: '💬',
      label: c.name,
      tip: c.chat,
      run: () => commands.openLink(c.chat),
    })),
    {
      id: 'actualizaciones',
      icon: '⟳',
      label: 'Buscar actualizaciones',
      tip: 'Página de descargas (sitio provisional)',
      run: () => commands.openLink(kDownloadsPage),
    },
    {
      id: 'sitio',
      icon: '🌍',
      label: 'Sitio web',
      hint: 'provisional',
      tip: kSite,
      run: () => commands.openLink(kSite),
    },
  ];
  return (
    <>
      <Menu id="archivo" label="Archivo" icon="🗎" entries={archivo} />
      <Menu id="editar" label="Editar" icon="✎" entries={editar} />
      <Menu id="ver" label="Ver" icon="👁" entries={ver} />
      <Menu id="preferencias" label="Preferencias" icon="⚙" entries={preferencias} />
      <Menu id="exportar" label="Exportar" icon="⇩" entries={exportar} />
      <Menu id="soporte" label="Soporte" icon="?" entries={soporte} />
    </>
  );
}
