// varkel: headless access to the core from the command line.
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/kernel_ops.h"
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
    "  kernel OP [JSON]     ejecuta una operación de geometría; los argumentos JSON se leen\n"
    "                       del segundo argumento o de la entrada estándar\n";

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
  std::cerr << "varkel: orden desconocida: " << args[0] << "\n" << kHelp;
  return kUsageError;
}
