// Entry module of the page: the stylesheet, the language, and the interface mounted into #root.
import './styles.css';
import { languageStore } from './i18n';
import { mount } from './boot';
import { App } from './shell/App';

document.documentElement.lang = languageStore.getState().idioma;
mount(document, <App />);
