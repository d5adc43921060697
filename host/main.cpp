// voduvararari: the desktop program; opens the window, or serves the page when there is no display.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app_config.h"
#include "embedded_pages.h"
#include "main_window.h"
#include "page_files.h"
#include "page_server.h"
#include "self_test.h"

namespace {

using varkel::host::kProductName;
using varkel::host::kProductVersion;

// Chooses between printing information, serving the page over HTTP and opening the window, from
// the first argument and the presence of a display. Both page resources are registered before that
// choice, so they are in place for either mode. Help, version and serve are handled before GTK
// starts and so work without a display. Misuse prints the problem with the help text and returns
// this code.
constexpr int kUsageError = 64;

constexpr char kHelp[] =
    "Uso: voduvararari [--serve PUERTO]\n"
    "\n"
    "Sin argumentos abre la ventana del programa; sin pantalla sirve la página.\n"
    "  --serve PUERTO   sirve la página en http://127.0.0.1:PUERTO/ (0 elige uno libre)\n"
    "  --version        muestra la versión\n"
    "  --help           muestra esta ayuda\n";

// Only a cheap first test that a display is named; gtk_init_check then tries to connect to it.
bool hasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

bool parsePort(const char* text, int& port) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  // The whole text must be a number: "8080" passes, "80x" stops at the x, and an empty text is
  // caught by its own test because strtol ends on its terminator. Values too big for long are
  // clamped by strtol and fail the range test. On failure port is left untouched.
  if (*text == '\0' || *end != '\0' || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

// The self-test serves the stand-in page in both modes, so its checks know the files.
std::string_view servedPagePrefix() {
  return varkel::host::selfTestRequested() ? varkel::host::kPlaceholderPrefix
                                           : varkel::host::kPagePrefix;
}

int usage(const char* problem) {
  std::fprintf(stderr, "voduvararari: %s\n%s", problem, kHelp);
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  varkel_page_register_resource();
  varkel_placeholder_register_resource();
  g_set_prgname(std::string(varkel::host::kApplicationId).c_str());
  g_set_application_name(std::string(kProductName).c_str());

  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", std::string(kProductName).c_str(), std::string(kProductVersion).c_str());
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--serve") == 0) {
    int port = 0;
    // The count is tested first, so argv[2] is read only when it exists.
    if (argc != 3 || !parsePort(argv[2], port)) {
      return usage("--serve espera un puerto de 0 a 65535");
    }
    return varkel::host::servePage(port, servedPagePrefix());
  }

  if (!hasDisplay() || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "voduvararari: no hay pantalla; sirvo la página para el navegador\n");
    return varkel::host::servePage(0, servedPagePrefix());
  }
  // Checked after gtk_init_check, which removes the options GTK itself understands from argc and
  // argv. Without a display this point is not reached, and the page is served despite an unknown
  // argument.
  if (argc > 1) return usage("argumento desconocido");
  return varkel::host::runMainWindow();
}
