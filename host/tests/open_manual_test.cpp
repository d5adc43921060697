// Tests of `open_manual` and of finding the resource directory, with a recording launcher.
#include "open_manual.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "recording_launcher.h"

namespace varkel::host {
namespace {

namespace fs = std::filesystem;

// A fake installation: <root>/bin/voduvararari, and optionally share/ and resources/.
class OpenManualTest : public ::testing::Test {
 protected:
  // The process id and the test's name make the folder unique, so tests running in parallel do not
  // delete each other's files.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("varkel-manual-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "prefix" / "bin");
    // Only the path is built; the executable itself is never created, because the lookup needs
    // just its location.
    exe_ = root_ / "prefix" / "bin" / "voduvararari";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Relative to the executable's folder, the installed resources are at ../share/voduvararari and
  // the build tree's at ../../resources.
  fs::path installed() const { return root_ / "prefix" / "share" / "voduvararari"; }
  fs::path buildTree() const { return root_ / "resources"; }

  static void addManual(const fs::path& dir) {
    fs::create_directories(dir / "manual");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the test uses it.
    std::ofstream(dir / "manual" / "VoduvaRarari-Manual.pdf") << "%PDF-1.4";
  }

  fs::path root_;
  fs::path exe_;
};

TEST_F(OpenManualTest, ResourceDirectoryIsFoundInOrderOfPreference) {
  // The steps build on one another and their order matters: first neither folder exists, then only
  // the build tree's, then both. With neither, the installed path is still returned, so a caller
  // cannot take a returned path as proof that the folder exists.
  EXPECT_EQ(resourceDirFor(nullptr, exe_, {}).path, installed()) << "neither exists";
  fs::create_directories(buildTree());
  EXPECT_EQ(resourceDirFor(nullptr, exe_, {}).path, buildTree()) << "build tree only";
  fs::create_directories(installed());
  EXPECT_EQ(resourceDirFor(nullptr, exe_, {}).path, installed()) << "both";
  // The override wins over both existing folders and is returned without this test having created
  // it. An empty override, next, counts as none.
  EXPECT_EQ(resourceDirFor("/opt/recursos", exe_, {}).path, "/opt/recursos") << "override";
  EXPECT_EQ(resourceDirFor("", exe_, {}).path, installed()) << "empty override";
}

TEST_F(OpenManualTest, OpensTheManualByItsAbsolutePath) {
  // The manual is placed only in the build tree, so this also covers the fallback from the
  // installed folder.
  addManual(buildTree());
  RecordingLauncher launcher;
  CommandResult result = open_manual(resourceDirFor(nullptr, exe_, {}), launcher);
  ASSERT_TRUE(result.ok) << result.error;
  // Opening the manual succeeds without a value; there is nothing to hand back to the page.
  EXPECT_FALSE(result.value.has_value());
  ASSERT_EQ(launcher.targets.size(), 1u);
  fs::path opened = launcher.targets[0];
  EXPECT_TRUE(opened.is_absolute());
  // Compares the files themselves, not the spelling of the paths, so ".." components or symbolic
  // links in the result do not matter.
  EXPECT_TRUE(fs::equivalent(opened, buildTree() / "manual" / "VoduvaRarari-Manual.pdf"));
}

TEST_F(OpenManualTest, ReportsEachFailure) {
  struct Case {
    const char* label;
    ResourceDir dir;
    std::optional<std::string> launchError;
    std::string error;
  };
  fs::path withManual = root_ / "con-manual";
  addManual(withManual);
  fs::path folderInstead = root_ / "carpeta";
  // Creates a directory with the manual's own name, so a check for mere existence would wrongly
  // accept it.
  fs::create_directories(folderInstead / "manual" / "VoduvaRarari-Manual.pdf");
  // The cases follow the order of the checks: no resource folder known, no regular file at the
  // manual's path, and finally a launcher that fails. The first and last errors carry the
  // underlying reason after the prefix.
  const Case cases[] = {
      {"executable unknown", resourceDirFor(nullptr, std::nullopt, "Permission denied"),
       std::nullopt, "no encuentro el manual: Permission denied"},
      {"installation without the manual", resourceDirFor(nullptr, exe_, {}), std::nullopt,
       "el manual no esta instalado"},
      {"a folder where the manual should be",
       {folderInstead, {}},
       std::nullopt,
       "el manual no esta instalado"},
      {"opener missing",
       {withManual, {}},
       "No such file or directory",
       "no pude abrir el manual: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingLauncher launcher;
    launcher.failure = c.launchError;
    CommandResult result = open_manual(c.dir, launcher);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
    // Only the last case gets as far as the launcher; the others must stop before anything is
    // started.
    EXPECT_EQ(launcher.targets.size(), c.launchError ? 1u : 0u);
  }
}

}  // namespace
}  // namespace varkel::host
