// Tests of the response headers: file types and the content security policy's guarantees.
#include "content_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace varkel::host {
namespace {

TEST(ContentPolicy, TypesFollowTheExtension) {
  struct Case {
    const char* file;
    const char* contentType;
  };
  // The extension is matched in any case (".CSS") and only within the last path component, so the
  // dot in "dir.js/archivo" does not count. Unknown or missing extensions fall back to
  // application/octet-stream. Text types, JSON and SVG carry a charset; images, fonts and wasm do
  // not.
  const Case cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/index-4f2a.js", "text/javascript; charset=utf-8"},
      {"solver.worker.mjs", "text/javascript; charset=utf-8"},
      {"assets/core.wasm", "application/wasm"},
      {"assets/index.CSS", "text/css; charset=utf-8"},
      {"fonts/helvetiker_regular.typeface.json", "application/json; charset=utf-8"},
      {"logo.svg", "image/svg+xml; charset=utf-8"},
      {"icono.png", "image/png"},
      {"fonts/inter.woff2", "font/woff2"},
      {"fonts/x.ttf", "font/ttf"},
      {"LICENSE", "application/octet-stream"},
      {"dir.js/archivo", "application/octet-stream"},
      {"x.exe", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(contentTypeFor(mimeTypeFor(c.file)), c.contentType);
  }
}

// Splits the policy at ";" and then at whitespace, taking the first word as the directive's name.
// Using sets makes the comparison independent of the order of the sources. A directive without
// sources, or the blank piece after a final ";", adds no entry.
std::map<std::string, std::set<std::string>> directives(const std::string& policy) {
  std::map<std::string, std::set<std::string>> result;
  std::stringstream parts(policy);
  std::string part;
  while (std::getline(parts, part, ';')) {
    std::stringstream words(part);
    std::string name, source;
    words >> name;
    while (words >> source) result[name].insert(source);
  }
  return result;
}

TEST(ContentPolicy, PolicyKeepsScriptsFramesAndConnectionsToTheApp) {
  // The map is not const because operator[] is used below: a directive missing from the policy
  // reads as an empty set and fails its check. Since whole sets are compared, an extra source
  // fails just as a missing one does.
  auto policy = directives(std::string(kContentSecurityPolicy));
  using Sources = std::set<std::string>;
  EXPECT_EQ(policy["default-src"], Sources{"'self'"});
  // 'wasm-unsafe-eval' lets WebAssembly compile without allowing JavaScript's eval, and the
  // absence of 'unsafe-inline' keeps inline scripts blocked.
  EXPECT_EQ(policy["script-src"], (Sources{"'self'", "'wasm-unsafe-eval'"}));
  EXPECT_EQ(policy["worker-src"], Sources{"'self'"});
  EXPECT_EQ(policy["connect-src"], (Sources{"'self'", "blob:"}));
  EXPECT_EQ(policy["object-src"], Sources{"'none'"});
  EXPECT_EQ(policy["base-uri"], Sources{"'none'"});
  EXPECT_EQ(policy["frame-src"], Sources{"'none'"});
  EXPECT_EQ(policy["style-src"], (Sources{"'self'", "'unsafe-inline'"}));
  EXPECT_EQ(policy["img-src"], (Sources{"'self'", "data:", "blob:"}));
  EXPECT_EQ(policy["font-src"], (Sources{"'self'", "data:"}));
}

TEST(ContentPolicy, EveryResponseCarriesTypePolicyAndNoSniffing) {
  for (const char* mime : {"text/html", "application/wasm", "text/plain"}) {
    SCOPED_TRACE(mime);
    std::map<std::string, std::string> headers;
    // Collected by name so that the order of the headers is irrelevant; a missing header reads as
    // an empty string and fails below.
    for (const auto& [name, value] : responseHeaders(mime)) headers[name] = value;
    EXPECT_EQ(headers["Content-Type"], contentTypeFor(mime));
    EXPECT_EQ(headers["Content-Security-Policy"], kContentSecurityPolicy);
    // With nosniff the browser refuses a script whose declared type is not a JavaScript one, so
    // the type table tested above decides whether the page can run.
    EXPECT_EQ(headers["X-Content-Type-Options"], "nosniff");
  }
}

}  // namespace
}  // namespace varkel::host
