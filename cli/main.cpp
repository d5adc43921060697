// varkel: headless access to the core from the command line.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fabrication/cut_files.h"
#include "fabrication/review.h"
#include "fabrication/sheet_pdf.h"
#include "kernel/kernel_ops.h"
#include "model/bundle.h"
#include "model/catalogue.h"
#include "model/materials.h"
#include "model/model_file.h"
#include "model/tree_ops.h"
#include "part/assembly_check.h"
#include "session/result_json.h"
#include "session/view_evaluator.h"
#include "support/errors.h"
#include "support/js_number.h"
#include "support/json.h"
#include "write_file.h"

namespace {

// Exit codes shared by the commands: 64 for a wrong command line, 2 when an input cannot be read,
// parsed or evaluated or an output cannot be written, 3 when the model was evaluated but its
// review blocks cutting or its parts share volume. A command that finishes normally ends with 0.
constexpr int kUsageError = 64;
constexpr int kInputError = 2;
constexpr int kBlocked = 3;

// Printed by --help, by a bare call and after an unknown command. Each command parses its own
// arguments, so an option added there has to be added here by hand.
const char* kHelp =
    "Uso: varkel ORDEN [ARGUMENTOS]\n"
    "\n"
    "Órdenes:\n"
    "  --version            muestra la versión\n"
    "  --help               muestra esta ayuda\n"
    "  check ARCHIVO        lee un modelo (.varkel) o una pieza (.varkelpart) y muestra su\n"
    "                       nombre, nodos y uniones\n"
    "  eval MODELO [--manufacturing] [--hidden ID[,ID...]]\n"
    "                       evalúa el modelo y escribe el resultado en JSON\n"
    "  review MODELO        revisa si el modelo se puede cortar (sale con 3 si hay algo grave)\n"
    "  export MODELO --format svg|dxf|pdf [--sheet N] [--out CARPETA]\n"
    "                       escribe las planchas; no escribe nada si la revisión lo impide\n"
    "  collide MODELO       lista cada par de piezas que comparten volumen, con el volumen\n"
    "                       (sale con 3 si hay alguno)\n"
    "  kernel OP [JSON]     ejecuta una operación de geometría; los argumentos JSON se leen\n"
    "                       del segundo argumento o de la entrada estándar\n"
    "  new [ENTRADA] [--set CLAVE=VALOR ...] [--material MATERIAL] [--name NOMBRE] [-o ARCHIVO]\n"
    "                       escribe un modelo con una pieza de esa entrada del catálogo; sin\n"
    "                       entrada, lista el catálogo\n";

// Each command ends the process: its model is left for the system to reclaim at exit rather than
// freed node by node, which on a file of 100,000 nodes took a sixth of the run. Kept reachable, so
// the leak checker of a sanitized build does not count it.
varkel::Document keptModel(const std::string& text) {
  static auto* kept = new std::vector<varkel::Document>();
  kept->push_back(varkel::parseModel(text));
  return kept->back();
}

// The length is compared first because the subtraction is unsigned: for a text shorter than the
// suffix it would wrap around to a huge position.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads a whole file; on failure says so on stderr.
bool readFile(const std::string& path, std::string& text) {
  // A regular file is read in one piece; a pipe or a special file as a stream.
  std::error_code error;
  // The overload with an error code does not throw: a missing path gives false here and falls
  // through to the stream below, which reports the failure.
  if (std::filesystem::is_regular_file(path, error)) {
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (!error && in && size < text.max_size()) {
      text.resize(static_cast<size_t>(size));
      in.read(text.data(), static_cast<std::streamsize>(size));
      // A file that shrank after its size was taken gives fewer bytes than asked, so it is read
      // again as a stream and `text` is replaced. An empty file passes here, as 0 bytes were
      // wanted and 0 read.
      if (static_cast<std::uintmax_t>(in.gcount()) == size && !in.bad()) return true;
    }
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  // Copying from an empty stream sets the fail bit on `buffer`, not on `in`, so an empty pipe
  // still counts as read and gives an empty text.
  if (in) buffer << in.rdbuf();
  if (!in || in.bad()) {
    std::cerr << "no pude leer el archivo " << path << "\n";
    return false;
  }
  text = buffer.str();
  return true;
}

// Only exactly 1 takes the singular, so zero reads as "0 nodos".
std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The file extension alone chooses the parser: names ending in .varkelpart are read as a part
// bundle, and anything else as a model. Nothing is evaluated here.
int runCheck(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "varkel check: indicá un archivo\n";
    return kUsageError;
  }
  std::string text;
  if (!readFile(args[0], text)) return kInputError;
  try {
    if (endsWith(args[0], ".varkelpart")) {
      varkel::Json bundle = varkel::parsePartFile(text);
      varkel::BundleCounts counts = varkel::bundleCounts(bundle);
      std::cout << "pieza \u00AB" << bundle["name"].get<std::string>()
                << "\u00BB: " << counted(counts.nodes, "nodo", "nodos") << ", "
                << counted(counts.joints, "uni\u00F3n", "uniones") << "\n";
    } else {
      varkel::Document doc = keptModel(text);
      // The joints field may be absent or hold something other than a list; either way the count
      // below is 0.
      const varkel::Json* joints = doc->field("joints");
      std::cout << "modelo \u00AB" << doc->name()
                << "\u00BB: " << counted(doc->nodes().size(), "nodo", "nodos") << ", "
                << counted(joints && joints->is_array() ? joints->size() : 0, "uni\u00F3n",
                           "uniones")
                << "\n";
    }
    return 0;
  } catch (const varkel::VarkelError& e) {
    std::cerr << e.what() << "\n";
    return kInputError;
  }
}

// The operation name comes first and its JSON second. Broken JSON ends with 2, the same code as an
// operation that throws, while a missing operation is a usage error.
int runKernel(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::cerr << "varkel kernel: falta la operación\n";
    return kUsageError;
  }
  std::string text;
  if (args.size() > 1) {
    text = args[1];
  } else {
    // Standard input is read to its end, and only when no second argument was given, so a call
    // with its JSON on the command line does not wait for input.
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  auto parsed = varkel::parseJson(text);
  if (!parsed) {
    std::cerr << "varkel kernel: los argumentos no son JSON válido\n";
    return kInputError;
  }
  try {
    std::cout << varkel::jsonStringify(varkel::runKernelOp(args[0], *parsed)) << "\n";
    return 0;
  } catch (const varkel::VarkelError& e) {
    std::cerr << e.what() << "\n";
    return kInputError;
  }
}

// A model evaluated for manufacturing, with its review.
struct Reviewed {
  varkel::Document doc;
  // Owns the sheet layout that export reads through `nesting`, so it has to live as long as that
  // pointer is in use.
  varkel::ViewResultPtr result;
  // What canExport decides on, both for the exit code of review and for whether export writes.
  std::vector<varkel::Problem> problems;
};

// Review and export both come through here, so they judge a model by the same evaluation: nothing
// hidden and the manufacturing flag on.
Reviewed reviewFile(const std::string& text) {
  Reviewed r;
  r.doc = keptModel(text);
  varkel::ViewEvaluator evaluator;
  r.result = evaluator.evaluateForView(r.doc, {}, true);
  // The layout is passed as a plain pointer because the result keeps owning it; it is null when
  // the evaluation made no layout.
  r.problems =
      varkel::reviewModel(varkel::reviewInputOf(r.doc, *r.result, r.result->nesting.get()));
  return r;
}

// The caller picks the stream: review lists problems as its output on stdout, while export sends
// them to stderr.
void printProblems(const std::vector<varkel::Problem>& problems, std::ostream& out) {
  for (const varkel::Problem& p : problems) {
    out << "[" << varkel::levelName(p.level) << "] " << p.title;
    if (p.detail) out << ": " << *p.detail;
    out << "\n";
  }
}

// The problems found are printed whatever their level; only canExport decides between 0 and 3, so
// a run that lists problems can still end with 0.
int runReview(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "varkel review: indicá un modelo\n";
    return kUsageError;
  }
  std::string text;
  if (!readFile(args[0], text)) return kInputError;
  try {
    Reviewed r = reviewFile(text);
    printProblems(r.problems, std::cout);
    return varkel::canExport(r.problems) ? 0 : kBlocked;
  } catch (const varkel::VarkelError& e) {
    std::cerr << e.what() << "\n";
    return kInputError;
  }
}

// Arguments are read in full first, then the model is evaluated and reviewed, and only then are
// sheets written one at a time. A usage error or a blocking review therefore leaves the output
// folder untouched.
int runExport(const std::vector<std::string>& args) {
  std::string path, format, outDir = ".";
  std::optional<int> onlySheet;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option that comes last without its value matches none of the option branches and, as it
    // starts with two dashes, ends up reported as an unknown argument.
    bool hasValue = i + 1 < args.size();
    if (args[i] == "--format" && hasValue) {
      format = args[++i];
    } else if (args[i] == "--out" && hasValue) {
      outDir = args[++i];
    } else if (args[i] == "--sheet" && hasValue) {
      const std::string& n = args[++i];
      // Only digits, and at most six of them, reach std::stoi, so its largest input is 999999 and
      // it can neither overflow nor throw. A sign, as in "-1", is refused here.
      if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "varkel export: --sheet espera un número de plancha\n";
        return kUsageError;
      }
      onlySheet = std::stoi(n);
    } else if (path.empty() && args[i].rfind("--", 0) != 0) {
      // The first argument without leading dashes is the model; a second one finds `path` taken
      // and is refused as unknown.
      path = args[i];
    } else {
      std::cerr << "varkel export: argumento desconocido: " << args[i] << "\n";
      return kUsageError;
    }
  }
  if (path.empty() || (format != "svg" && format != "dxf" && format != "pdf")) {
    std::cerr << "varkel export: indicá un modelo y --format svg, dxf o pdf\n";
    return kUsageError;
  }
  std::string text;
  if (!readFile(path, text)) return kInputError;
  try {
    Reviewed r = reviewFile(text);
    if (!varkel::canExport(r.problems)) {
      // Goes to stderr because stdout carries only the names of written files.
      printProblems(r.problems, std::cerr);
      return kBlocked;
    }
    const varkel::SheetLayout* layout = r.result->nesting.get();
    // Without a layout there are zero sheets: a plain export then writes nothing and ends with 0,
    // while any --sheet is refused below.
    size_t sheets = layout ? layout->sheets.size() : 0;
    // Sheets are counted from zero, as the loop below compares the number with its index: a model
    // of two sheets accepts 0 and 1, and 2 is refused.
    if (onlySheet && static_cast<size_t>(*onlySheet) >= sheets) {
      std::cerr << "el modelo no tiene la plancha " << *onlySheet << "\n";
      return kUsageError;
    }
    for (size_t i = 0; i < sheets; ++i) {
      if (onlySheet && static_cast<size_t>(*onlySheet) != i) continue;
      int index = static_cast<int>(i);
      std::string name, bytes;
      // A PDF is drawn straight from the sheet, with its name made apart; the cut formats get both
      // name and text from sheetCutFile.
      if (format == "pdf") {
        name = varkel::sheetFileName(r.doc, *layout, index, "pdf");
        bytes = varkel::sheetPdf(r.doc->name(), layout->sheets[i]);
      } else {
        auto file = varkel::sheetCutFile(
            r.doc, *layout, index,
            format == "svg" ? varkel::CutFormat::kSvg : varkel::CutFormat::kDxf);
        // A sheet that gives no cut file is passed over without a message, so fewer names than
        // sheets may be printed.
        if (!file) continue;
        name = file->fileName;
        bytes = file->text;
      }
      std::string target = outDir + "/" + name;
      // The first failed write ends the command; sheets written before it stay on disk and their
      // names have already been printed.
      if (!varkel::cli::writeWhole(target, bytes)) {
        std::cerr << "no pude escribir el archivo " << target << "\n";
        return kInputError;
      }
      std::cout << target << "\n";
    }
    return 0;
  } catch (const varkel::VarkelError& e) {
    std::cerr << e.what() << "\n";
    return kInputError;
  }
}

int runEval(const std::vector<std::string>& args) {
  std::string path;
  bool manufacturing = false;
  varkel::HiddenSet hidden;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--manufacturing") {
      manufacturing = true;
    } else if (args[i] == "--hidden" && i + 1 < args.size()) {
      std::string list = args[++i];
      // Splits at commas and skips empty ids: "a,,b" gives "a" at 0, an empty piece at 2 that is
      // dropped, and "b" at 3, where no further comma ends the loop. Repeating --hidden adds to
      // the same set.
      for (size_t start = 0; start <= list.size();) {
        size_t comma = list.find(',', start);
        std::string id =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!id.empty()) hidden.insert(id);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (path.empty() && args[i].rfind("--", 0) != 0) {
      path = args[i];
    } else {
      std::cerr << "varkel eval: argumento desconocido: " << args[i] << "\n";
      return kUsageError;
    }
  }
  if (path.empty()) {
    std::cerr << "varkel eval: indicá un modelo\n";
    return kUsageError;
  }
  std::string text;
  if (!readFile(path, text)) return kInputError;
  try {
    varkel::Document doc = keptModel(text);
    varkel::ViewEvaluator evaluator;
    varkel::ViewResultPtr result = evaluator.evaluateForView(doc, hidden, manufacturing);
    varkel::Json out = varkel::toJson(*result, manufacturing);
    // The review depends on a manufacturing evaluation, so the key is present only with
    // --manufacturing.
    if (manufacturing) out["review"] = varkel::reviewJson(doc, *result);
    std::cout << varkel::jsonStringify(out) << "\n";
    return 0;
  } catch (const varkel::VarkelError& e) {
    std::cerr << e.what() << "\n";
    return kInputError;
  }
}

// Every pair of evaluated parts whose extruded outlines share volume.
int runCollide(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "varkel collide: indicá un modelo\n";
    return kUsageError;
  }
  std::string text;
  if (!readFile(args[0], text)) return kInputError;
  try {
    varkel::Document doc = keptModel(text);
    varkel::ViewEvaluator evaluator;
    varkel::ViewResultPtr result = evaluator.evaluateForView(doc, {}, false);
    // Joint problems are only told, on stderr; the check goes on with the parts as evaluated.
    for (const varkel::ProblemReport& p : result->jointProblems) std::cerr << p.text << "\n";
    // With no assembly there are no parts to compare. That is an input error, kept apart from the
    // 3 that means parts do share volume.
    if (!result->assembly) {
      std::cerr << result->error.value_or("no pude evaluar el modelo") << "\n";
      return kInputError;
    }
    const std::vector<varkel::FlatPartPtr>& parts = result->assembly->parts;
    varkel::AssemblyCheck check = varkel::checkAssembly(parts);
    // The indices in a shared pair point into `parts`, the same list handed to checkAssembly, so
    // that list must not be reordered between the check and the printing.
    auto name = [&](size_t i) {
      return "\u00AB" + parts[i]->label + "\u00BB (" + parts[i]->id + ")";
    };
    for (const varkel::SharedPair& pair : check.shared) {
      std::cout << name(pair.a) << " y " << name(pair.b) << " comparten "
                << varkel::jsToFixed(pair.volume, 3) << " mm\u00B3\n";
    }
    if (check.shared.empty()) std::cout << "ninguna pieza comparte volumen\n";
    // Printed whether or not parts overlap, so the count and the volume of material close the
    // output either way.
    std::cout << counted(parts.size(), "pieza", "piezas") << ", "
              << varkel::jsToFixed(check.totalVolume, 1) << " mm\u00B3 de material\n";
    return check.shared.empty() ? 0 : kBlocked;
  } catch (const varkel::VarkelError& e) {
    std::cerr << e.what() << "\n";
    return kInputError;
  }
}

// A form value typed on the command line, read as its field asks; throws the reason otherwise.
varkel::Json formValue(const varkel::ParamSpec& spec, const std::string& text) {
  // A number goes through the JSON parser, so trailing text such as "3mm" is refused instead of
  // read as 3.
  if (spec.kind == "number") {
    std::string number = text;
    for (char& c : number) {
      // With every comma turned into a point, "2,5" reads as 2.5 and "1,000" as 1, not as a
      // thousand; "1.000,5" becomes "1.000.5", which does not parse and is refused.
      if (c == ',') c = '.';  // a decimal comma reads as a point
    }
    auto parsed = varkel::parseJson(number);
    if (!parsed || !parsed->is_number() || !std::isfinite(parsed->get<double>())) {
      throw std::invalid_argument(spec.key + " espera un número, y llegó " + text);
    }
    return *parsed;
  }
  if (spec.kind == "boolean") {
    if (text == "true" || text == "si" || text == "s\u00ED") return true;
    if (text == "false" || text == "no") return false;
    throw std::invalid_argument(spec.key + " espera true o false, y llegó " + text);
  }
  // Every other kind is treated as a choice. The options passed over are gathered during the
  // search, so when none matches the message can name them all; a field without options refuses
  // any text.
  std::string choices;
  for (const varkel::ParamOption& option : spec.options) {
    if (option.value == text) return text;
    choices += (choices.empty() ? "" : ", ") + option.value;
  }
  throw std::invalid_argument(spec.key + " va con uno de estos valores: " + choices + "; llegó " +
                              text);
}

// Sets a value inside the parameters; a dotted key reaches into a record ("door.width").
void setParam(varkel::Json& params, const std::string& key, const std::string& text) {
  // Text that is valid JSON keeps its type and the rest becomes a string: 12 is stored as a
  // number, true as a boolean and oak as the string "oak".
  auto parsed = varkel::parseJson(text);
  varkel::Json value = parsed ? *parsed : varkel::Json(text);
  varkel::Json* target = &params;
  size_t start = 0;
  // Each turn steps into one record. For "door.width" the dot at 4 selects "door" and moves
  // `start` to 5; no dot is left, so "width" is the key written after the loop.
  for (size_t dot = key.find('.'); dot != std::string::npos; dot = key.find('.', start)) {
    varkel::Json& inner = (*target)[key.substr(start, dot - start)];
    // A missing or non-record value on the way is replaced by an empty record, so whatever stood
    // there is lost.
    if (!inner.is_object()) inner = varkel::Json::object();
    target = &inner;
    start = dot + 1;
  }
  (*target)[key.substr(start)] = std::move(value);
}

void listCatalogue() {
  for (const varkel::CatalogueEntry& entry : varkel::catalogue()) {
    std::string id = entry.id;
    // Pads the id to 17 characters so the names line up, with at least one space left after it: an
    // id of 5 is padded to 17, one of 20 to 21.
    id.resize(std::max<size_t>(id.size() + 1, 17), ' ');
    std::cout << id << entry.name << " (" << entry.group << ")\n";
  }
}

// Builds the source from the catalogue entry, checks the material, and only then makes and writes
// the document, so a rejected value leaves no file behind.
int runNew(const std::vector<std::string>& args) {
  std::string entryId, material = "ply-3", name, outPath;
  std::vector<std::pair<std::string, std::string>> sets;
  for (size_t i = 0; i < args.size(); ++i) {
    bool hasValue = i + 1 < args.size();
    if (args[i] == "--set" && hasValue) {
      const std::string& pair = args[++i];
      size_t eq = pair.find('=');
      // A value may be empty but a key may not: "a=" is accepted and "=3" is refused. Only the
      // first equals sign splits, so "a=b=c" sets a to "b=c".
      if (eq == std::string::npos || eq == 0) {
        std::cerr << "varkel new: --set espera CLAVE=VALOR, y llegó " << pair << "\n";
        return kUsageError;
      }
      sets.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    } else if (args[i] == "--material" && hasValue) {
      material = args[++i];
    } else if (args[i] == "--name" && hasValue) {
      name = args[++i];
    } else if (args[i] == "-o" && hasValue) {
      outPath = args[++i];
    } else if (entryId.empty() && args[i].rfind("-", 0) != 0) {
      entryId = args[i];
    } else {
      std::cerr << "varkel new: argumento desconocido: " << args[i] << "\n";
      return kUsageError;
    }
  }
  if (entryId.empty()) {
    // These options make sense only with an entry. The material is not looked at here because it
    // has a default and cannot tell whether it was typed.
    if (!sets.empty() || !name.empty() || !outPath.empty()) {
      std::cerr << "varkel new: indicá una entrada del catálogo\n";
      return kUsageError;
    }
    listCatalogue();
    return 0;
  }
  const varkel::CatalogueEntry* entry = varkel::findCatalogueEntry(entryId);
  if (!entry) {
    std::cerr << "varkel new: el catálogo no tiene la entrada «" << entryId
              << "»; `varkel new` las lista\n";
    return kUsageError;
  }
  varkel::Json source;
  try {
    // An entry that declares its form fields has each --set checked against them and converted by
    // kind; one without a form is built first and then patched through setParam, which checks
    // neither names nor types.
    if (entry->params) {
      varkel::Json values = varkel::Json::object();
      for (const auto& set : sets) {
        const std::string& key = set.first;
        const std::string& text = set.second;
        auto spec = std::find_if(entry->params->begin(), entry->params->end(),
                                 [&](const varkel::ParamSpec& s) { return s.key == key; });
        if (spec == entry->params->end()) {
          std::string keys;
          for (const varkel::ParamSpec& s : *entry->params)
            keys += (keys.empty() ? "" : ", ") + s.key;
          throw std::invalid_argument("«" + entry->name + "» no tiene el campo " + key +
                                      "; sus campos son: " + keys);
        }
        // A key given twice keeps its last value.
        values[key] = formValue(*spec, text);
      }
      // Without any --set the entry gets a null pointer rather than an empty record, and makes its
      // source without values from here.
      source = entry->make(sets.empty() ? nullptr : &values);
    } else {
      source = entry->make(nullptr);
      // Asked before source["params"] is used below, since indexing a missing key would create it
      // and hide that this source has none.
      if (!sets.empty() && !source.contains("params")) {
        throw std::invalid_argument("«" + entry->name + "» no tiene parámetros que cambiar");
      }
      for (const auto& [key, text] : sets) setParam(source["params"], key, text);
    }
  } catch (const std::invalid_argument& e) {
    std::cerr << "varkel new: " << e.what() << "\n";
    return kUsageError;
  }
  // The material is looked up by id before materialPreset is called with it, so an unknown one is
  // answered with the list of valid ids.
  if (std::none_of(varkel::materialPresets().begin(), varkel::materialPresets().end(),
                   [&](const varkel::Json& m) { return m["id"] == material; })) {
    std::string ids;
    for (const varkel::Json& m : varkel::materialPresets()) {
      ids += (ids.empty() ? "" : ", ") + m["id"].get<std::string>();
    }
    std::cerr << "varkel new: no existe el material " << material << "; los materiales son: " << ids
              << "\n";
    return kUsageError;
  }
  try {
    varkel::Document doc = varkel::newDocument(
        varkel::materialPreset(material), varkel::defaultFit(), name.empty() ? entry->name : name);
    // addChild gives back a changed document rather than altering the one passed in, so its result
    // has to be kept.
    doc = varkel::addChild(doc, doc->rootId(), varkel::makeShapeNode(entry->name, source));
    const double nowMs =
        static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count());
    const std::string target = outPath.empty() ? varkel::modelFileName(doc) : outPath;
    if (!varkel::cli::writeWhole(target, varkel::serializeModel(doc, nowMs))) {
      std::cerr << "no pude escribir el archivo " << target << "\n";
      return kInputError;
    }
    std::cout << target << "\n";
    return 0;
  } catch (const varkel::VarkelError& e) {
    std::cerr << e.what() << "\n";
    return kInputError;
  }
}

}  // namespace

// A large model is hundreds of thousands of small records; with the heap in huge pages it reads in
// about half the time (fewer page faults and address misses). The C library reads that setting
// only when a program starts, so the command starts itself once more with it; where it cannot,
// it simply runs as it is. The setting given in the environment (0 or 1) keeps it from restarting,
// which a profiler that follows one process needs.
static void restartWithHugePages(char** argv) {
  constexpr const char* kSetting = "glibc.malloc.hugetlb";
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  std::string given = tunables ? tunables : "";
  // Also what stops the restart from repeating: the restarted program finds the setting in its
  // environment and returns here.
  if (given.find(kSetting) != std::string::npos) return;
  // Settings already present are kept and joined by a colon: "a=1" becomes
  // "a=1:glibc.malloc.hugetlb=1".
  std::string wanted = (given.empty() ? "" : given + ":") + kSetting + "=1";
  if (setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) return;
  // Replaces this process with the same program and arguments, and returns only when that failed.
  // It has to happen before any output or reading of standard input, as the new start does
  // everything again.
  execv("/proc/self/exe", argv);
  if (tunables) {
    setenv("GLIBC_TUNABLES", tunables, 1);
  } else {
    unsetenv("GLIBC_TUNABLES");
  }
}

int main(int argc, char** argv) {
  restartWithHugePages(argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kHelp;
    // A bare call prints the same help but ends with 64, so a script that forgot the command
    // notices.
    return args.empty() ? kUsageError : 0;
  }
  if (args[0] == "--version") {
    std::cout << "VoduvaRarari " << VARKEL_VERSION << "\n";
    return 0;
  }
  // Each command gets only the arguments after its own name, so their indices start at 0 there.
  if (args[0] == "kernel") return runKernel({args.begin() + 1, args.end()});
  if (args[0] == "check") return runCheck({args.begin() + 1, args.end()});
  if (args[0] == "eval") return runEval({args.begin() + 1, args.end()});
  if (args[0] == "review") return runReview({args.begin() + 1, args.end()});
  if (args[0] == "export") return runExport({args.begin() + 1, args.end()});
  if (args[0] == "collide") return runCollide({args.begin() + 1, args.end()});
  if (args[0] == "new") return runNew({args.begin() + 1, args.end()});
  std::cerr << "varkel: orden desconocida: " << args[0] << "\n" << kHelp;
  return kUsageError;
}
