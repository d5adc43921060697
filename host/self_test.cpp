// The window's self-test: the stand-in page drives the bridge, one result line, then quit.
#include "self_test.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace varkel::host {
namespace {

// Runs a script inside the web view, compares the JSON it returns with a fixed report, prints the
// verdict and passes an exit status to a callback. The mode picks both the script and the expected
// report. The constructor arms a time limit and a hook that answers save dialogs; start() launches
// the script, whose result arrives later in onScriptDone. Callbacks hold a bare pointer to the
// object, so it has to stay at one address while they are pending.
constexpr guint kGiveUpSeconds = 120;
// Counted from the moment the hook is called. The answer comes from a main-loop timer, so the hook
// has returned by then.
constexpr guint kDialogCloseMs = 300;
// The value accept, in page mode, presses the save button; otherwise the dialog is cancelled. The
// page report expects export to be saved, so that mode needs this variable.
constexpr char kSaveEnv[] = "VARKEL_SELFTEST_SAVE";

// Runs in the page's own world, as the front end would: what the stand-in page managed to load
// under the policy, and how the bridge answers refusals, a cancelled save, bad calls and the two
// openers (the test points the manual and xdg-open at stand-ins of its own).
constexpr char kPageChecks[] = R"js(
const root = document.documentElement;
for (let i = 0; i < 100 && !(root.dataset.worker && root.dataset.wasm); i++) {
  await new Promise((resolve) => setTimeout(resolve, 50));
}
const call = async (cmd, args) => {
  try {
    return { value: await window.varkelHost.invoke(cmd, args) };
  } catch (error) {
    return { error: error.message };
  }
};
const report = {
  module: root.dataset.module ?? null,
  style: getComputedStyle(root).getPropertyValue('--placeholder-style').trim() || null,
  worker: root.dataset.worker ?? null,
  wasm: root.dataset.wasm ?? null,
  eval: root.dataset.eval ?? null,
  bridge: typeof window.varkelHost?.invoke,
  direct: typeof window.webkit?.messageHandlers?.varkel,
};
report.external = await call('open_external', { url: 'https://voduvararari.app.example.com/' });
report.quote = await call('open_external', { url: 'https://wa.me/"x' });
report.unknown = await call('format_disk', {});
report.empty = await call('save_file', { name: 'vacio.svg' });
report.broken = await call('save_file', { name: 'roto.bin', base64Data: 'AA$=' });
report.save = await call('save_file', { name: 'plancha.svg', text: '<svg/>' });
report.manual = await call('open_manual', {});
report.link = await call('open_external', { url: 'https://wa.me/5491100000000?text=a;$(id)' });
return JSON.stringify(report);
)js";

// Runs in the real front end: waits for the workspace, then asks a fresh evaluation worker for one
// answer, the way background evaluation does.
constexpr char kFrontEndChecks[] = R"js(
const drawn = '[data-testid=view3d] canvas, [data-testid=view3d] .view3d-message';
for (let i = 0; i < 600 && !(window.varkelDiagnostics && document.querySelector(drawn)); i++) {
  await new Promise((resolve) => setTimeout(resolve, 50));
}
const report = {
  workspace: document.querySelector('.workspace') ? 'shown' : null,
  view: document.querySelector('[data-testid=view3d] canvas')
    ? 'webgl'
    : document.querySelector('[data-testid=view3d]')?.textContent ?? null,
  bridge: typeof window.varkelHost?.invoke,
};
try {
  report.worker = await window.varkelDiagnostics.evaluateInWorker();
} catch (error) {
  report.worker = 'error: ' + (error?.message ?? String(error));
}
try {
  await window.varkelHost.invoke('open_external', { url: 'https://example.org/' });
  report.external = 'opened';
} catch (error) {
  report.external = error.message;
}
// A model opened the way the user opens one, then drawn by the 3D view.
const frame = { origin: { x: 0, y: 0, z: 0 }, u: { x: 1, y: 0, z: 0 }, v: { x: 0, y: 1, z: 0 },
  n: { x: 0, y: 0, z: 1 } };
const square = { kind: 'polygon', outer: [{ x: 0, y: 0 }, { x: 80, y: 0 }, { x: 80, y: 60 },
  { x: 0, y: 60 }], holes: [] };
const model = { format: 'devav-varkel', version: 1, savedAt: '2026-01-01T00:00:00.000Z', doc: {
  id: 'prueba', name: 'Prueba', rootId: 'r', joints: [], fit: { clearance: 0.1 },
  material: { id: 'mdf-3', name: 'MDF', thickness: 3, kerf: 0.2 },
  nodes: {
    r: { id: 'r', name: 'Modelo', kind: 'group', placement: frame, visible: true, children: ['a', 'b'] },
    a: { id: 'a', name: 'A', kind: 'shape', placement: frame, visible: true, source: square },
    b: { id: 'b', name: 'B', kind: 'shape', visible: true, source: square,
      placement: { ...frame, origin: { x: 0, y: 0, z: 40 } } },
  } } };
const input = document.querySelector('[data-testid=open-file]');
if (input) {
  const files = new DataTransfer();
  files.items.add(new File([JSON.stringify(model)], 'prueba.varkel', { type: 'application/json' }));
  input.files = files.files;
  input.dispatchEvent(new Event('change', { bubbles: true }));
}
const view = document.querySelector('[data-testid=view3d]');
for (let i = 0; i < 200 && view?.getAttribute('data-parts') !== '2'; i++) {
  await new Promise((resolve) => setTimeout(resolve, 50));
}
report.drawn = view?.getAttribute('data-parts') ?? null;
// The header's menus and view switcher, clicked the way the user clicks them.
const settle = () => new Promise((resolve) => setTimeout(resolve, 100));
const menu = [...document.querySelectorAll('.menu-button')].find((b) =>
  b.textContent.includes('Ver'));
menu?.click();
await settle();
report.menu = [...document.querySelectorAll('.menu-list [role=menuitem] .menu-label')]
  .slice(0, 2).map((e) => e.textContent);
document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
await settle();
const views = [];
for (const name of ['despiece', 'boceto', 'ensamble']) {
  document.querySelector(`[data-view=${name}]`)?.click();
  await settle();
  const shown = document.querySelector('[data-view][aria-pressed=true]')?.getAttribute('data-view');
  const pane = document.querySelector(`[data-pane=${name}]`);
  views.push(shown === name && pane && !pane.hidden ? name : `not ${name}`);
}
report.views = views;
// The layout view: the sheet drawn, its SVG handed to the native save dialog (closed as cancelled
// by the test), and a nesting search in a worker cancelled at its first report, which must answer
// well within its 10 s budget.
document.querySelector('[data-view=despiece]')?.click();
let drawing = null;
for (let i = 0; i < 300 && !(drawing = document.querySelector('[data-testid=sheet-drawing]')); i++) {
  await new Promise((resolve) => setTimeout(resolve, 50));
}
report.sheet = drawing?.getAttribute('aria-label') ?? null;
[...document.querySelectorAll('.layout-toolbar button')].find((b) => b.textContent === 'SVG')
  ?.click();
let toast = null;
for (let i = 0; i < 200 && !toast?.includes('uardad'); i++) {
  await new Promise((resolve) => setTimeout(resolve, 50));
  toast = document.querySelector('.message.toast')?.textContent ?? null;
}
report.export = /^✓ Guardado en «.*\/prueba-mdf-3-mm-plancha-1\.svg»$/.test(toast ?? '')
  ? 'saved' : toast;
const plates = {};
for (let i = 0; i < 80; i++) {
  const w = 40 + ((i * 37) % 90), h = 30 + ((i * 53) % 70);
  const outer = i % 2 ? [{ x: 0, y: 0 }, { x: w, y: 0 }, { x: w / 3, y: h }]
    : [{ x: 0, y: 0 }, { x: w, y: 0 }, { x: w, y: h / 2 }, { x: w / 2, y: h / 2 }, { x: w / 2, y: h },
      { x: 0, y: h }];
  plates['p' + i] = { id: 'p' + i, name: 'P' + i, kind: 'shape', visible: true,
    placement: { ...frame, origin: { x: i * 160, y: 0, z: 0 } },
    source: { kind: 'polygon', outer, holes: [] } };
}
const mixed = { ...model.doc, nodes: { ...plates, r: { ...model.doc.nodes.r,
  children: Object.keys(plates) } } };
try {
  const nest = await window.varkelDiagnostics.nestAndCancel(mixed);
  report.nest = { progressed: nest.progressed, placed: nest.placed, unplaced: nest.unplaced,
    quick: nest.answeredMs >= 0 && nest.answeredMs < 5000 };
} catch (error) {
  report.nest = 'error: ' + (error?.message ?? String(error));
}
document.querySelector('[data-view=ensamble]')?.click();
// The library and the inspector: "Caja normal" inserted from its card, its height typed in the
// inspector and taken back with the undo button.
const waitFor = async (test, tries = 300) => {
  for (let i = 0; i < tries && !test(); i++) await new Promise((r) => setTimeout(r, 50));
  return test();
};
const group = () => document.querySelector('[data-tour="grupo-estructura"]');
await waitFor(group);
if (group()?.getAttribute('aria-expanded') !== 'true') group()?.click();
const card = () => document.querySelector('[data-tour="entrada-caja"]');
await waitFor(() => card()?.querySelector('svg.preview path'));
card()?.click();
await waitFor(() => document.querySelector('.message.toast')?.textContent?.includes('Caja normal'));
report.inserted = document.querySelector('.message.toast')?.textContent ?? null;
await waitFor(() => Number(view?.getAttribute('data-parts')) > 2, 600);
report.boxParts = Number(view?.getAttribute('data-parts')) - 2;
const height = () => document.getElementById('par-height');
// The field shows its unit only once it loses focus, which a window in the background may never
// give it: the numbers are compared.
const shown = () => Number.parseFloat(height()?.value ?? 'NaN');
const typed = [];
if (await waitFor(() => height())) {
  typed.push(shown());
  const field = height();
  field.focus();
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '90');
  field.dispatchEvent(new Event('input', { bubbles: true }));
  field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  field.blur();
  await waitFor(() => shown() === 90, 100);
  typed.push(shown());
  document.querySelector('[title="Deshacer · Ctrl+Z"]')?.click();
  await waitFor(() => shown() === 70, 100);
  typed.push(shown());
}
report.height = typed;
report.refused = window.varkelPolicyViolations ?? null;
return JSON.stringify(report);
)js";

// The numbers follow from what kFrontEndChecks builds. Its model has two shapes, a and b, hence
// drawn "2" (a string, since it is read from an attribute) and a sheet with 2 pieces. The nesting
// loop makes 80 plates, hence placed 80. boxParts is the part count less the first two, so 6 means
// the view showed 8. height holds the field before the edit, after typing 90 and after undo.
const nlohmann::json& expectedFrontEndReport() {
  // In nlohmann's initializer lists, a list of pairs that each start with a string becomes an
  // object and other lists become arrays: {{"parts", 0}} is an object, {70, 90, 70} an array.
  // Empty braces would mean null, hence json::array().
  static const nlohmann::json expected = {
      {"workspace", "shown"},
      {"view", "webgl"},
      {"bridge", "function"},
      {"worker", {{"parts", 0}}},
      {"external", "enlace no permitido"},
      {"drawn", "2"},
      {"menu", {"Encuadrar", "Montaje"}},
      {"views", {"despiece", "boceto", "ensamble"}},
      {"sheet", "Plancha 1 con 2 piezas"},
      {"export", "saved"},
      {"nest", {{"progressed", true}, {"placed", 80}, {"unplaced", 0}, {"quick", true}}},
      {"inserted", "✓ Insertado «Caja normal»."},
      {"boxParts", 6},
      {"height", {70, 90, 70}},
      {"refused", nlohmann::json::array()},
  };
  return expected;
}

// Object values come from the script's call() helper, which wraps a resolved call as value and a
// rejected one as error. A cancelled save passes as value null, because save_file answers it with
// a success that carries no path. JSON.stringify drops undefined fields, so a call resolving to
// undefined would give {} and not match. In "AA$=" the bad character is the third, so the expected
// position counts from 1.
const nlohmann::json& expectedReport() {
  static const nlohmann::json expected = {
      {"module", "loaded"},
      {"style", "loaded"},
      {"worker", "pong"},
      {"wasm", "compiled"},
      {"eval", "refused"},
      {"bridge", "function"},
      {"direct", "undefined"},
      {"external", {{"error", "enlace no permitido"}}},
      {"quote", {{"error", "enlace no permitido"}}},
      {"unknown", {{"error", "orden desconocida: format_disk"}}},
      {"empty", {{"error", "no llego contenido para guardar"}}},
      {"broken", {{"error", "el contenido llego dañado: carácter no válido «$» en la posición 3"}}},
      {"save", {{"value", nullptr}}},
      {"manual", {{"value", nullptr}}},
      {"link", {{"value", nullptr}}},
  };
  return expected;
}

}  // namespace

SelfTestMode selfTestMode() {
  const char* value = std::getenv(kSelfTestEnv);
  if (value == nullptr) return SelfTestMode::kNone;
  if (std::string_view(value) == "1") return SelfTestMode::kStandIn;
  if (std::string_view(value) == "page") return SelfTestMode::kPage;
  return SelfTestMode::kNone;
}

bool selfTestRequested() { return selfTestMode() == SelfTestMode::kStandIn; }

// Takes no reference to the view. The dialog must outlive this object, because the destructor
// still calls it.
SelfTest::SelfTest(WebKitWebView* view, GtkSaveDialog& dialog, SelfTestMode mode,
                   std::function<void(int)> finish)
    : view_(view), dialog_(dialog), mode_(mode), finish_(std::move(finish)) {
  // Armed here and not in start(), so a window that never gets as far as start() still ends with a
  // verdict. If all the waits in kFrontEndChecks ran out they would exceed this limit (the first
  // alone is 600 × 50 ms = 30 s), and the run would end as timed out without naming keys.
  timeout_ = g_timeout_add_seconds(kGiveUpSeconds, onTimeout, this);
  const char* save = std::getenv(kSaveEnv);
  acceptSave_ =
      mode_ == SelfTestMode::kPage && save != nullptr && std::string_view(save) == "accept";
  // The save call must reach a real dialog; the test answers it as the user would: cancelling, or
  // pressing "Guardar" on the name and folder it offers.
  dialog_.setShownHook([this](const SaveRequest& request) {
    // Kept for the comparison in onScriptDone: "plancha.svg" makes saveRequestFor build a filter
    // named svg. A later dialog overwrites the value.
    dialogFilter_ = request.filter ? request.filter->name : "(sin filtro)";
    g_timeout_add(
        kDialogCloseMs,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<SelfTest*>(data);
          if (self->acceptSave_) {
            self->dialog_.acceptAll();
          } else {
            self->dialog_.cancelAll();
          }
          return G_SOURCE_REMOVE;
        },
        this);
  });
}

SelfTest::~SelfTest() {
  // onTimeout zeroes the id because GLib drops that source itself; removing an id that is already
  // gone would log a critical warning.
  if (timeout_ != 0) g_source_remove(timeout_);
  // The hook captured this, so it must not stay behind in the dialog.
  dialog_.setShownHook(nullptr);
}

void SelfTest::start() {
  // A second call would run the script again on a page it has already changed.
  if (started_) return;
  started_ = true;
  const char* checks = mode_ == SelfTestMode::kPage ? kFrontEndChecks : kPageChecks;
  // The text is the body of an async function, which is why it can await and return. Length -1
  // means NUL-terminated, and the null world name selects the page's own world, where the script
  // looks for window.varkelHost.
  webkit_web_view_call_async_javascript_function(
      view_, checks, -1, nullptr, nullptr, "app://main/self-test.js", nullptr, onScriptDone, this);
}

void SelfTest::onScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<SelfTest*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  // Null means the script threw or could not run; error is then set and owned here. Calls the
  // script expects to be refused do not lead here, since it catches their errors itself.
  if (value == nullptr) {
    self->conclude(std::string("el guion de prueba falló: ") + error->message);
    g_error_free(error);
    return;
  }
  char* text = jsc_value_to_string(value);
  // The last argument turns exceptions off: bad text yields a discarded value, is_object() is then
  // false and each expected key is listed as a mismatch.
  nlohmann::json report = nlohmann::json::parse(text, nullptr, false);
  std::printf("selftest: informe %s\n", text);
  g_free(text);
  g_object_unref(value);

  std::string failure;
  const bool page = self->mode_ == SelfTestMode::kPage;
  // items() refers to the object it is called on, which works because both functions return
  // references to statics; a report returned by value could be gone before the loop's first turn.
  for (const auto& [key, expected] : (page ? expectedFrontEndReport() : expectedReport()).items()) {
    // contains() comes before the subscript because operator[] on a non-const object would insert
    // a missing key as null. Keys the table does not name are ignored.
    if (!report.is_object() || !report.contains(key) || report[key] != expected) {
      failure += " " + key;
    }
  }
  // The hook sees the filter and the script does not, so it is checked apart from the report. A
  // request without one reads filtro((sin filtro)).
  if (!page && self->dialogFilter_ != "svg") failure += " filtro(" + self->dialogFilter_ + ")";
  self->conclude(failure.empty() ? "" : "no coincide:" + failure);
}

gboolean SelfTest::onTimeout(gpointer data) {
  auto* self = static_cast<SelfTest*>(data);
  self->timeout_ = 0;
  self->conclude("tiempo agotado");
  return G_SOURCE_REMOVE;
}

void SelfTest::conclude(const std::string& failure) {
  // The time limit does not stop the script, and a finished script does not cancel the timer, so
  // either may arrive after the verdict. The first one counts, and finish_ runs at most once.
  if (done_) return;
  done_ = true;
  if (failure.empty()) {
    std::printf("selftest: ok\n");
  } else {
    std::printf("selftest: fallo: %s\n", failure.c_str());
  }
  // Pushes the verdict out before finish_ runs, so a reader on a pipe has it whatever the callback
  // does.
  std::fflush(stdout);
  finish_(failure.empty() ? 0 : 1);
}

}  // namespace varkel::host
