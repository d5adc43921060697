// The catalogue entries in display order, with the sources they make.
#include "model/catalogue.h"

#include <algorithm>
#include <numbers>

#include "kernel/geometry_json.h"
#include "kernel/sketch_json.h"
#include "kernel/sketch_shapes.h"
#include "model/document.h"

namespace varkel {

namespace {

// Builds the table of insertable shapes and answers lookups in it. An entry carries a maker, a
// closure that returns a fresh source record: a kind with params, a sketch with optional
// operations, or a plain polygon. Three builders decide what form values do to that record:
// withParams copies them in key by key, withForm sends them through the adapter of the kind, and
// fixed ignores them. The makers capture their defaults by value and return copies, so using an
// entry leaves the table as it was. The table is built on the first call of catalogue() and then
// stays in place, which is what lets findCatalogueEntry hand out plain pointers into it.
Json paramsSource(const char* kind, Json params) {
  return Json{{"kind", kind}, {"params", std::move(params)}};
}

// The "ops" member is written only when there is at least one operation, so a plain outline has no
// such key, not an empty list. Code that reads these records has to accept its absence. The
// operations keep the order of the vector.
Json sketchSource(const Sketch& sketch, const std::vector<SketchOp>& ops = {}) {
  Json source{{"kind", "sketch"}, {"sketch", toJson(sketch)}};
  if (!ops.empty()) {
    Json list = Json::array();
    for (const SketchOp& op : ops) list.push_back(toJson(op));
    source["ops"] = std::move(list);
  }
  return source;
}

using Maker = std::function<Json(const Json*)>;

// Form values taken one by one into the parameters.
Maker withParams(const char* kind, Json defaults) {
  // The closure outlives this call, so the defaults are captured by copy. The kind is captured as
  // a bare pointer, so it has to be a string literal or something else that lives as long as the
  // maker.
  return [kind, defaults](const Json* values) {
    // Each call starts from its own copy of the defaults, so values from one insertion cannot leak
    // into the next.
    Json source = paramsSource(kind, defaults);
    // A null pointer or a value that is not an object leaves the defaults as they are.
    if (values && values->is_object()) {
      for (auto it = values->begin(); it != values->end(); ++it) {
        // Overwrites a default of the same name or adds a new key, without checking names or
        // types. For "marco", {"width": 150} gives width 150, height 80, border 20. The merge is
        // one level deep: for "casa", {"door": {"width": 30}} replaces the whole door record, and
        // its height of 42 is gone.
        source["params"][it.key()] = it.value();
      }
    }
    return source;
  };
}

// Form values written through the kind's adapter over the defaults.
Maker withForm(const char* kind, Json defaults) {
  return [kind, defaults](const Json* values) {
    // The source is completed with its defaults first, because it serves both to pick the adapter
    // and as the base the form values are written over.
    Json source = paramsSource(kind, defaults);
    // Without form values the adapter is not involved at all, and the defaults come back exactly
    // as written in the table.
    if (!values) return source;
    // The adapter is dereferenced at once, so a kind passed to withForm must have one registered
    // with formAdapterFor. An entry of a kind without an adapter belongs with withParams.
    return formAdapterFor(source)->write(*values);
  };
}

// Returns a copy of the captured source on each call, so a caller may edit what it gets. The
// unnamed argument is there only to fit the Maker signature.
Maker fixed(Json source) {
  return [source](const Json*) { return source; };
}

// Six fins spread evenly over a full turn, with the angles in radians: k = 0 gives 0, k = 1 about
// 1.047 (60 degrees), k = 5 about 5.236 (300 degrees). The loop stops before k = 6, which would be
// a full turn and land on the first fin again.
Json ribFins() {
  Json fins = Json::array();
  for (int k = 0; k < 6; ++k) fins.push_back(Json{{"angle", k * std::numbers::pi / 3}});
  return fins;
}

// Wraps a closed shape as an operation that is taken out of the outline it accompanies. Only the
// sketch and the kind of operation are set; other fields of SketchOp keep their defaults. The
// sketch is taken by value so that a temporary can be moved in.
SketchOp cut(Sketch sketch) {
  SketchOp op;
  op.sketch = std::move(sketch);
  op.op = SketchOpKind::kCut;
  return op;
}

// Shared by "caja" and "caja-batiente", so the two start at the same size and differ only in the
// lid style. A change to a number here moves both entries.
Json boxDefaults(const char* lidStyle) {
  return Json{{"width", 180}, {"depth", 110},         {"height", 70},
              {"lid", true},  {"lidStyle", lidStyle}, {"fingerWidth", 15}};
}

// Rows are filled by position, in the member order of CatalogueEntry: id, name, group, about,
// params, make. A row with a schema pairs it with withForm, and a row with nullopt uses withParams
// or fixed; keep that pairing when adding one, or the form and the maker will disagree. The order
// of the rows is the display order, and ids have to be unique because the lookup stops at the
// first match.
std::vector<CatalogueEntry> buildCatalogue() {
  // Common centre of the round sketches. In "aro" both the disc and its cut use it, which keeps
  // the hole concentric: radius 40 outside and 15 inside leave a band of 25 all round.
  const Vec2 origin{0, 0};
  // The braces form an initializer list, whose elements are copied into the vector, not moved.
  // That cost is paid once, as catalogue() keeps the result.
  std::vector<CatalogueEntry> entries = {
      {"tubo-paneles", "Tubo de paneles", "estructura",
       "Paneles tangentes alrededor de un eje. Prueba básica sin tapas ni encastres.", std::nullopt,
       withParams(
           "faceted-tube",
           Json{{"length", 200}, {"diameter", 100}, {"count", 12}, {"angle", 360}, {"axis", "x"}})},
      {"pasador", "Pasador con traba", "estructura",
       "Palito plano que junta capas sin pegamento: cabeza de tope, y del otro lado una traba que "
       "entra de costado. Las placas que cruza reciben su agujero solas.",
       std::nullopt, withParams("pin", Json{{"length", 12}, {"lock", true}})},
      {"rueda-neumatico", "Rueda con neumático", "estructura",
       "Llanta de rayos, neumático de anillos con tacos y dos tapas que lo retienen. Se junta con "
       "pasadores con traba: sin pegamento.",
       std::nullopt,
       withParams("tire-wheel", Json{{"diameter", 70},
                                     {"band", 12},
                                     {"layers", 4},
                                     {"lugs", 24},
                                     {"tread", 1},
                                     {"staves", 4},
                                     {"spokeStyle", "deportivo"},
                                     {"spokes", 5},
                                     {"rimLayers", 2},
                                     {"lock", true}})},
      {"rueda-laminada", "Rueda avanzada", "estructura",
       "Discos laminados, banda con tacos bajos y tres orificios de alineación. Requiere pegado y "
       "prueba física.",
       std::nullopt,
       withParams("laminated-wheel", Json{{"diameter", 100},
                                          {"layers", 5},
                                          {"lugs", 16},
                                          {"tread", 2},
                                          {"bore", 5},
                                          {"alignmentDiameter", 3},
                                          {"rimHoles", 8},
                                          {"stagger", 0.5}})},
      {"caja", "Caja normal", "estructura", "Caja con selector: sin tapa, con tapa o deslizante.",
       boxSchema(), withForm("box", boxDefaults("fixed"))},
      {"caja-batiente", "Caja batiente", "estructura",
       "Caja con tapa de bisagra: se levanta sobre dos espigas y no se saca.", boxSchema(false),
       withForm("box", boxDefaults("hinged"))},
      {"caja-flexible", "Caja flexible", "estructura",
       "Pared curva con esquinas redondeadas sobre una base, con o sin tapa encastrada.",
       flexBoxSchema(),
       withForm(
           "flex-box",
           Json{{"width", 180}, {"depth", 110}, {"height", 70}, {"radius", 25}, {"lid", true}})},
      {"bandeja", "Bandeja", "estructura", "Caja abierta configurable, con fondo opcional.",
       traySchema(),
       withForm("tray", Json{{"width", 180},
                             {"depth", 110},
                             {"height", 35},
                             {"rimWidth", 18},
                             {"bottom", true},
                             {"fingerWidth", 15}})},
      {"estante", "Estante para cajas", "estructura",
       "Estructura abierta: dos laterales y una pila de estantes donde entran cajas o bandejas.",
       storageRackSchema(),
       withForm("storage-rack", Json{{"innerWidth", 160},
                                     {"depth", 120},
                                     {"levels", 3},
                                     {"levelHeight", 70},
                                     {"fingerWidth", 15}})},
      {"cajonera", "Cajonera", "estructura",
       "Carcasa abierta al frente con un cajón en cada nivel. Se pide por el cajón, no por el "
       "hueco.",
       drawerRackSchema(),
       withForm("drawer-rack", Json{{"drawerWidth", 150},
                                    {"drawerDepth", 120},
                                    {"drawers", 3},
                                    {"drawerHeight", 60},
                                    {"sideClearance", 0.5},
                                    {"fingerWidth", 15}})},
      {"tapa-t", "Tapa T", "estructura",
       "Tapa independiente que perfora los costados atravesados por su eje.", tLidSchema(),
       withForm("t-lid", Json{{"width", 180}, {"depth", 110}, {"armReach", 16}})},
      {"tapa-escalonada", "Tapa escalonada", "estructura",
       "Tapa independiente con barra trasera, entrantes y pivotes rectangulares.", std::nullopt,
       withParams("stepped-lid", Json{{"width", 180},
                                      {"depth", 110},
                                      {"armReach", 16},
                                      {"shoulderInset", 24},
                                      {"neckDepth", 14}})},
      {"tapa-deslizante", "Tapa deslizante", "estructura",
       "Tapa que corre entre dos carriles, arriba y abajo, que encastran en las paredes de "
       "cualquier modelo.",
       slidingLidSchema(),
       withForm("sliding-lid", Json{{"openingWidth", 150}, {"openingDepth", 100}, {"rail", "u"}})},
      {"casa", "Casa", "estructura",
       "Cuatro paredes y dos faldones: el techo entra a la pendiente que se le pida.", std::nullopt,
       withParams("house", Json{{"width", 140},
                                {"depth", 100},
                                {"wallHeight", 80},
                                {"roofRise", 45},
                                {"overhang", 6},
                                {"fingerWidth", 14},
                                {"door", Json{{"width", 26}, {"height", 42}}},
                                {"windowsPerSide", 2},
                                {"window", Json{{"width", 22}, {"height", 20}}}})},
      {"rueda", "Rueda", "estructura",
       "Llanta con tacos y radios: se juega con los dos radios, los tacos y los rayos.",
       std::nullopt,
       withParams("wheel", Json{{"outer", 60},
                                {"inner", 44},
                                {"lugs", 18},
                                {"tread", 6},
                                {"spokes", 6},
                                {"spokeWidth", 7},
                                {"bore", 5}})},
      {"costilla", "Costilla", "plano",
       "Placa con las ranuras ya orientadas para recibir aletas en angulo.", std::nullopt,
       withParams("rib", Json{{"radius", 45},
                              {"bore", 3},
                              {"fins", ribFins()},
                              {"slotStart", 12},
                              {"slotLength", 26}})},
      {"placa", "Placa", "plano", "Un rectangulo liso. El punto de partida de casi todo lo demas.",
       std::nullopt, fixed(Json{{"kind", "polygon"}, {"outer", toJson(rectRing(120, 80))}})},
      {"disco", "Disco", "plano",
       "Circulo de radio 40, editable punto por punto como cualquier boceto.", std::nullopt,
       fixed(sketchSource(circleSketch(origin, 40, 16)))},
      {"aro", "Aro", "plano",
       "Arandela, separador, brida: un disco con el agujero del eje ya puesto.", std::nullopt,
       fixed(sketchSource(circleSketch(origin, 40, 16), {cut(circleSketch(origin, 15, 16))}))},
      {"media-luna", "Media luna", "plano",
       "Un arco cerrado por su diametro: escuadra redondeada, tapa, apoyo.", std::nullopt,
       fixed(sketchSource(halfMoonSketch(origin, 40, 16)))},
      {"poligono", "Poligono", "plano",
       "Regular, de tres a doce lados. La cabeza de una tuerca, una tapa, una rueda dentada.",
       std::nullopt, fixed(sketchSource(regularPolygonSketch(origin, 40, 6)))},
      {"triangulo", "Triangulo", "plano",
       "Rectangulo en un vertice: la cuna que traba un rincon con dos cortes.", std::nullopt,
       fixed(sketchSource(triangleSketch(80, 80)))},
      {"trapecio", "Trapecio", "plano",
       "Isosceles: un faldon, una pared que se angosta, el costado de una tolva.", std::nullopt,
       fixed(sketchSource(trapezoidSketch(120, 60, 70)))},
      {"escuadra", "Escuadra", "plano",
       "Dos brazos en L. El grueso del brazo es lo que decide si aguanta.", std::nullopt,
       fixed(sketchSource(bracketSketch(90, 90, 25)))},
      {"cruz", "Cruz", "plano", "Separador de cajon y nudo de reticula: dos brazos cruzados.",
       std::nullopt, fixed(sketchSource(crossSketch(120, 120, 30)))},
      // The slot takes 3 mm material with 0.1 mm of play.
      {"cruz-media", "Cruz con encastre", "plano",
       "La misma cruz con la media madera puesta: dos iguales arman la reticula.", std::nullopt,
       fixed(sketchSource(crossSketch(120, 120, 30, 3 + 0.1)))},
      {"engranaje", "Engranaje", "plano",
       "Recto, de perfil de evolvente: dos del mismo modulo giran parejo.", std::nullopt,
       withParams("gear", Json{{"teeth", 16}, {"module", 4}, {"bore", 5}})},
      {"corredera", "Corredera", "plano", "Ranura de 80 por 12: la guia por la que corre un bulon.",
       std::nullopt, fixed(sketchSource(slotByLength(origin, 80, 12)))},
      {"truss", "Truss", "plano",
       "Viga reticulada en una sola placa: cordones, parantes y diagonales Pratt, Howe, Warren o "
       "en cruz.",
       trussSchema(),
       withForm("truss", Json{{"length", 300},
                              {"height", 60},
                              {"posts", 7},
                              {"pattern", "pratt"},
                              {"chord", 8},
                              {"member", 5}})},
      {"marco", "Marco", "plano",
       "Placa con una ventana al medio. La medida de afuera y el borde se ponen a mano.",
       std::nullopt, withParams("frame", Json{{"width", 120}, {"height", 80}, {"border", 20}})},
  };
  return entries;
}

}  // namespace

const std::vector<CatalogueEntry>& catalogue() {
  // A local static is built on the first call, and the language makes that safe when several
  // threads arrive together. The schema and sketch builders therefore run on first use and not
  // during program start, where the order between source files is not fixed.
  static const std::vector<CatalogueEntry> entries = buildCatalogue();
  return entries;
}

const CatalogueEntry* findCatalogueEntry(std::string_view id) {
  // This has to be a reference. With a copy, the pointer returned below would point into a vector
  // destroyed at the end of the call.
  const std::vector<CatalogueEntry>& entries = catalogue();
  // The comparison is exact, case included: "disco" is found, "Disco" is not. A linear scan is
  // enough for a table of this size.
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const CatalogueEntry& e) { return e.id == id; });
  // Turns the iterator into a plain pointer. The static vector owns the entry, so the caller must
  // not delete it and may keep it while the program runs.
  return it == entries.end() ? nullptr : &*it;
}

// The group of an entry has to repeat one of these ids letter for letter. The rows are in tab
// order, so a new group goes where its tab should appear.
const std::vector<CatalogueGroup>& catalogueGroups() {
  static const std::vector<CatalogueGroup> groups = {
      {"estructura", "Componentes"}, {"plano", "Piezas planas"}, {"curvo", "Curvas"}};
  return groups;
}

}  // namespace varkel
