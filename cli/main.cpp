// varkel: headless access to the core from the command line.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "evaluate/evaluation.h"
#include "evaluate/result_json.h"
#include "kernel/kernel_ops.h"
#include "model/bundle.h"
#include "model/model_file.h"
#include "support/errors.h"
#include "support/json.h"

namespace {

constexpr int kUsageError = 64;
constexpr int kInputError = 2;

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
    "  kernel OP [JSON]     ejecuta una operación de geometría; los argumentos JSON se leen\n"
    "                       del segundo argumento o de la entrada estándar\n";

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int runCheck(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "varkel check: indicá un archivo\n";
    return kUsageError;
  }
  std::string text;
  if (!readFile(args[0], text)) {
    std::cerr << "no pude leer el archivo " << args[0] << "\n";
    return kInputError;
  }
  try {
    if (endsWith(args[0], ".varkelpart")) {
      varkel::Json bundle = varkel::parsePartFile(text);
      varkel::BundleCounts counts = varkel::bundleCounts(bundle);
      std::cout << "pieza \u00AB" << bundle["name"].get<std::string>()
                << "\u00BB: " << counted(counts.nodes, "nodo", "nodos") << ", "
                << counted(counts.joints, "uni\u00F3n", "uniones") << "\n";
    } else {
      varkel::Document doc = varkel::parseModel(text);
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

int runKernel(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::cerr << "varkel kernel: falta la operación\n";
    return kUsageError;
  }
  std::string text;
  if (args.size() > 1) {
    text = args[1];
  } else {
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
    std::cerr << e.errorClass() << ": " << e.what() << "\n";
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
  if (!readFile(path, text)) {
    std::cerr << "no pude leer el archivo " << path << "\n";
    return kInputError;
  }
  try {
    varkel::Document doc = varkel::parseModel(text);
    varkel::ViewEvaluator evaluator;
    varkel::ViewResultPtr result = evaluator.evaluateForView(doc, hidden, manufacturing);
    std::cout << varkel::jsonStringify(varkel::toJson(*result, manufacturing)) << "\n";
    return 0;
  } catch (const varkel::VarkelError& e) {
    std::cerr << e.what() << "\n";
    return kInputError;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kHelp;
    return args.empty() ? kUsageError : 0;
  }
  if (args[0] == "--version") {
    std::cout << "VoduvaRarari " << VARKEL_VERSION << "\n";
    return 0;
  }
  if (args[0] == "kernel") return runKernel({args.begin() + 1, args.end()});
  if (args[0] == "check") return runCheck({args.begin() + 1, args.end()});
  if (args[0] == "eval") return runEval({args.begin() + 1, args.end()});
  std::cerr << "varkel: orden desconocida: " << args[0] << "\n" << kHelp;
  return kUsageError;
}
