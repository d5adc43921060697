// The window events through which the shell, the 3D view and the panels talk.
export const kEventMontaje = 'varkel:montaje';
export const kEventCaptura = 'varkel:captura';
export const kEventCapturaPng = 'varkel:captura-png';
export const kEventFinishPreview = 'varkel:finish-preview';
export const kEventPreviewTLid = 'varkel:preview-t-lid';
export const kEventPreviewSlideLid = 'varkel:preview-slide-lid';
export const kEventMotion = 'varkel:motion';
export const kEventMotionProgress = 'varkel:motion-progress';

export function send<T>(win: Window, name: string, detail?: T): void {
  win.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Listens to one named event's detail; returns the function that stops listening. */
export function listen<T>(win: Window, name: string, handler: (detail: T) => void): () => void {
  const onEvent = (event: Event) => handler((event as CustomEvent<T>).detail);
  win.addEventListener(name, onEvent);
  return () => win.removeEventListener(name, onEvent);
}
