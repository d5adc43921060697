// The warnings chip: the evaluation's joint problems and warnings, with a list that drops down.
import { useEffect, useRef, useState } from 'react';
import { useTranslate } from '../i18n';

export interface WarningEntry {
  text: string;
  /** Joint problems are grave; warnings ask the user to check. */
  grave: boolean;
}

export function warningEntries(jointProblems: readonly string[], warnings: readonly string[]) {
  return [
    ...jointProblems.map((text) => ({ text, grave: true })),
    ...warnings.map((text) => ({ text, grave: false })),
  ];
}

export function WarningsChip({ entries }: { entries: readonly WarningEntry[] }) {
  const t = useTranslate();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('pointerdown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);
  if (entries.length === 0) return null;
  const grave = entries.some((e) => e.grave);
  return (
    <div className="chip-box" ref={box}>
      <button
        type="button"
        className={`chip ${grave ? 'alarm' : 'attention'}`}
        title={t(entries[0]!.text)}
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {entries.length} {t(entries.length === 1 ? 'Aviso' : 'Avisos')}
      </button>
      {open && (
        <ul className="dropdown warnings" role="list">
          {entries.map((entry, i) => (
            <li key={i} className={entry.grave ? 'error' : 'check'}>
              <span className="tag">{t(entry.grave ? 'unión' : 'revisá')}</span> {t(entry.text)}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
