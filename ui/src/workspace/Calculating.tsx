// "Calculando…": shown only once a background evaluation has run for 150 ms without a break.
import { useEffect, useState } from 'react';
import { useTranslate } from '../i18n';

export const kCalculatingDelayMs = 150;

export function Calculating({ running }: { running: boolean }) {
  const t = useTranslate();
  const [shown, setShown] = useState(false);
  useEffect(() => {
    if (!running) {
      setShown(false);
      return;
    }
    const timer = setTimeout(() => setShown(true), kCalculatingDelayMs);
    return () => clearTimeout(timer);
  }, [running]);
  if (!shown) return null;
  return (
    <span
      className="chip calculating"
      title={t('El visor muestra el resultado anterior hasta que termine el cálculo.')}
    >
      {t('Calculando…')}
    </span>
  );
}
