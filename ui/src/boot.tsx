// Mounts the interface into the page's #root element.
import type { ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';

export function mount(doc: Document, app: ReactNode): Root {
  const element = doc.getElementById('root');
  if (!element) throw new Error('falta el nodo #root');
  const root = createRoot(element);
  root.render(app);
  return root;
}
