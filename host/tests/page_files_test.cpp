// Tests of request-path checking and of the embedded stand-in page.
#include "page_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "embedded_pages.h"

namespace varkel::host {
namespace {

class PageFilesTest : public ::testing::Test {
 protected:
  // The embedded files can be found only after their resource is registered with GLib. The static
  // flag keeps that to once per process, since GoogleTest runs this function again when tests are
  // repeated.
  static void SetUpTestSuite() {
    static bool registered = false;
    if (!registered) varkel_placeholder_register_resource();
    registered = true;
  }
};

TEST_F(PageFilesTest, ResolvesPlainPathsAndRefusesTheRest) {
  struct Case {
    const char* path;
    const char* name;  // nullptr: refused
  };
  // Checks apply to the decoded path: "%20" becomes a space, but "%2e%2e" is refused like "..",
  // and an escaped slash, a NUL and an invalid escape are refused too. Empty components fail,
  // which rules out "//" and a trailing "/"; the lone "/" is the exception and means index.html.
  const Case cases[] = {
      {"/", "/p/index.html"},
      {"/index.html", "/p/index.html"},
      {"/assets/index-4f2a9c.js", "/p/assets/index-4f2a9c.js"},
      {"/assets/a%20b.js", "/p/assets/a b.js"},
      {"", nullptr},
      {"index.html", nullptr},
      {"/../index.html", nullptr},
      {"/assets/../index.html", nullptr},
      {"/./index.html", nullptr},
      {"//index.html", nullptr},
      {"/assets//x.js", nullptr},
      {"/assets/", nullptr},
      {"/%2e%2e/index.html", nullptr},
      {"/assets%2fx.js", nullptr},
      {"/assets\\x.js", nullptr},
      {"/x%00.js", nullptr},
      {"/x%zz.js", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // This step only maps text to a name: no resource is registered under "/p", yet accepted paths
    // still get a result.
    std::optional<std::string> name = pageResourceName(c.path, "/p");
    ASSERT_EQ(name.has_value(), c.name != nullptr);
    if (c.name) {
      EXPECT_EQ(*name, c.name);
    }
  }
}

TEST_F(PageFilesTest, ServesTheEmbeddedFilesByteForByteWithTheirTypes) {
  struct Case {
    const char* file;
    const char* mime;
  };
  const Case cases[] = {
      {"index.html", "text/html"},
      {"main.js", "text/javascript"},
      {"style.css", "text/css"},
      {"worker.js", "text/javascript"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::optional<PageFile> file = findPageFile(std::string("/") + c.file, kPlaceholderPrefix);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->mimeType, c.mime);
    // The expected bytes come from the source folder, read in binary mode, so stale or altered
    // embedded copies show up as a difference.
    std::ifstream source(std::filesystem::path(VARKEL_PLACEHOLDER_DIR) / c.file, std::ios::binary);
    std::string expected{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
    gsize size = 0;
    // The pointer belongs to the GBytes held by file and is valid only while that lives. The
    // explicit size keeps the comparison from stopping at a NUL.
    const char* data = static_cast<const char*>(g_bytes_get_data(file->bytes.get(), &size));
    EXPECT_EQ(std::string(data, size), expected);
  }
}

TEST_F(PageFilesTest, MissingFilesAndOtherPrefixesAreNotFound) {
  EXPECT_FALSE(findPageFile("/nada.js", kPlaceholderPrefix));
  // The file name exists but the prefix does not, so a lookup must not fall back to another
  // prefix.
  EXPECT_FALSE(findPageFile("/index.html", "/app/voduvararari/otra"));
  EXPECT_FALSE(findPageFile("/../placeholder/index.html", kPlaceholderPrefix));
}

}  // namespace
}  // namespace varkel::host
