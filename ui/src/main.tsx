// Entry module of the page: the stylesheet, the language, and the interface mounted into #root.
import './styles.css';
import { languageStore } from './i18n';
import { mount } from './boot';
import { App } from './shell/App';

// What the content policy refused, for the desktop program's self-test; the page needs nothing it
// forbids, so this stays empty.
const refused: string[] = [];
document.addEventListener('securitypolicyviolation', (e) => {
  refused.push(`${e.effectiveDirective} ${e.blockedURI}`);
});
Object.assign(window, { varkelPolicyViolations: refused });

document.documentElement.lang = languageStore.getState().idioma;
mount(document, <App />);
