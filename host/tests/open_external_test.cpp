// Tests of the link allow-list and of `open_external` with a recording launcher.
#include "open_external.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app_config.h"
#include "recording_launcher.h"

namespace varkel::host {
namespace {

TEST(OpenExternal, AcceptsLinksUnderTheAllowedPrefixes) {
  // The app's domain may stand alone or be followed by "/", "?" or "#", while the wa.me entries
  // all include the slash. Non-ASCII letters pass unescaped.
  const char* urls[] = {
      "https://wa.me/5491122334455",
      "https://wa.me/",
      "https://wa.me/?text=hola%20mundo",
      "https://voduvararari.app",
      "https://voduvararari.app/",
      "https://voduvararari.app/descargas",
      "https://voduvararari.app?origen=programa",
      "https://voduvararari.app#manual",
      "https://voduvararari.app/guía/ñandú",
      "https://wa.me/\xc2\xa0",  // U+00A0 is past the C1 range, though its bytes are not
  };
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    // A new launcher for each link, so its list holds only what this link caused.
    RecordingLauncher launcher;
    CommandResult result = open_external(url, kAllowedLinkPrefixes, launcher);
    EXPECT_TRUE(result.ok) << result.error;
    // The launcher must receive the link exactly as given, with nothing re-encoded or trimmed.
    EXPECT_EQ(launcher.targets, std::vector<std::string>{url});
  }
}

TEST(OpenExternal, RefusesEverythingElseWithoutStartingTheBrowser) {
  using namespace std::string_literals;
  const std::string urls[] = {
      "",
      "https://voduvararari.app.example.com/",
      "https://voduvararari.application",
      "https://voduvararari.app:8443/",
      "https://voduvararari.app@example.com/",
      "https://voduvararari.app\\@example.com/",
      "https://voduvararari.app ",
      "https://wa.me",
      "https://wa.me.example.com/",
      "http://voduvararari.app/",
      "HTTPS://WA.ME/1",
      "file:///etc/passwd",
      "javascript:alert(1)",
      " https://wa.me/1",
      "https://wa.me/1 2",
      "https://wa.me/1\n",
      "https://wa.me/1\r\nhttps://example.com",
      "https://wa.me/1\t",
      "https://wa.me/1\"",
      "https://wa.me/1\" --new-window \"https://example.com",
      "https://wa.me/1\x7f",
      "https://wa.me/1\x1b[0m",
      "https://wa.me/1"s + '\0' + "x",
      "https://wa.me/1\xc2\x80",      // U+0080
      "https://wa.me/1\xc2\x85",      // U+0085, next line
      "https://wa.me/1\xc2\x9f",      // U+009F
      "https://wa.me/1\xc2",          // cut UTF-8
      "https://wa.me/1\xc0\xaf",      // overlong "/"
      "https://wa.me/1\xed\xa0\x80",  // surrogate
      "https://wa.me/1\xff",
  };
  for (const std::string& url : urls) {
    // PrintToString escapes control bytes and the NUL, which keeps the failure message readable.
    SCOPED_TRACE(::testing::PrintToString(url));
    RecordingLauncher launcher;
    CommandResult result = open_external(url, kAllowedLinkPrefixes, launcher);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "enlace no permitido");
    // The refusal has to come before the launcher is called, not merely be reported afterwards.
    EXPECT_TRUE(launcher.targets.empty());
  }
}

TEST(OpenExternal, ReportsABrowserThatCannotStart) {
  RecordingLauncher launcher;
  // With failure set, the launcher still records the target but answers as if the program had not
  // started.
  launcher.failure = "Failed to execute child process “xdg-open” (No such file or directory)";
  CommandResult result = open_external("https://wa.me/1", kAllowedLinkPrefixes, launcher);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "no pude abrir el navegador: " + *launcher.failure);
}

}  // namespace
}  // namespace varkel::host
