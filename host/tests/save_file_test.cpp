// Tests of the `save_file` command against a scripted dialog and a temporary folder.
#include "save_file.h"

#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace varkel::host {
namespace {

namespace fs = std::filesystem;

// Stands in for the user: it notes the request and answers at once with the outcome fixed at
// construction.
class ScriptedDialog : public SaveDialog {
 public:
  explicit ScriptedDialog(SaveOutcome outcome) : outcome_(std::move(outcome)) {}
  void ask(const SaveRequest& request, Done done) override {
    asked = request;
    done(outcome_);
  }
  // Still empty if the dialog was never opened, which is how a test tells an early failure from a
  // later one.
  std::optional<SaveRequest> asked;

 private:
  SaveOutcome outcome_;
};

// The display text is the path inside «», deliberately different from the real path, so a test can
// tell which of the two a command returned or wrote to.
SaveOutcome chosen(const fs::path& path) {
  return {SaveOutcome::Kind::kChosen, path.string(), "«" + path.string() + "»", {}};
}

// Reads in binary mode, NULs included. A file that cannot be opened reads as an empty string, so
// an empty result alone does not prove that the file exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unique per process and per test, so parallel runs keep apart; some tests count the entries
    // of this folder and need it to themselves.
    dir_ = fs::temp_directory_path() /
           ("varkel-save-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  CommandResult run(const SaveFileArgs& args, SaveDialog& dialog) {
    std::optional<CommandResult> result;
    // The reply is stored in a local, which works because the scripted dialog answers before
    // save_file returns.
    save_file(args, dialog, [&](CommandResult r) { result = std::move(r); });
    EXPECT_TRUE(result.has_value()) << "no reply";
    return result.value_or(CommandResult::failure("no reply"));
  }

  fs::path dir_;
};

TEST_F(SaveFileTest, WritesTheContentAndReturnsTheDisplayPath) {
  struct Case {
    const char* label;
    std::optional<std::string> text;
    std::optional<std::string> base64;
    std::string written;
  };
  // "AP8AJQ==" decodes to the bytes 00 FF 00 25; the explicit length 4 is needed because a plain
  // literal would end at the first NUL. The cases share one target, so the empty text has to
  // replace the four bytes left by the case before it.
  const Case cases[] = {
      {"text wins over base64Data", "<svg/>", "Zm9v", "<svg/>"},
      {"binary from base64Data", std::nullopt, "AP8AJQ==", std::string("\0\xff\0%", 4)},
      {"empty text is still content", "", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::path target = dir_ / "plancha.svg";
    ScriptedDialog dialog(chosen(target));
    CommandResult result = run({"plancha.svg", c.text, c.base64}, dialog);
    ASSERT_TRUE(result.ok) << result.error;
    // The caller gets the text meant for display, while the file is written at the real path.
    EXPECT_EQ(result.value, "«" + target.string() + "»");
    EXPECT_EQ(readFile(target), c.written);
  }
}

TEST_F(SaveFileTest, ReplacesALongerExistingFile) {
  fs::path target = dir_ / "modelo.varkel";
  // The old content is longer than the new "{}", so any of it left behind would show up after the
  // first two characters.
  std::ofstream(target) << "contenido anterior mucho mas largo";
  ScriptedDialog dialog(chosen(target));
  ASSERT_TRUE(run({"modelo.varkel", "{}", std::nullopt}, dialog).ok);
  EXPECT_EQ(readFile(target), "{}");
}

TEST_F(SaveFileTest, AnInterruptedSaveLeavesTheOldFileWhole) {
  fs::path target = dir_ / "modelo.varkel";
  const std::string old = "el modelo de ayer";
  std::ofstream(target) << old;
  // Owner-only permissions differ from the usual defaults for a new file, so the later check can
  // tell whether they were carried over or merely recreated.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  // 3 << 20 is 3145728 bytes, three megabytes, so after the first one there is still content left
  // to write when the child dies.
  const std::string bytes(3 << 20, 'n');
  // The writer dies after its first megabyte, as a program killed in the middle of a save.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The callback runs during the write and kills the child there, with no chance to clean up. If
    // it were never called, the child would leave through _exit(0), which skips the test
    // framework's own shutdown in the forked copy.
    writeReplacing(target.string(), bytes, [](std::size_t) { ::raise(SIGKILL); });
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Confirms that the child died from a signal and did not finish normally; without this, finding
  // the old text intact would prove nothing about an interrupted save.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(readFile(target), old);

  // Saved whole, the new text replaces it and keeps its permissions, and leaves nothing beside it
  // (the killed writer's piece is all there is apart from the model).
  auto entries = [&] {
    // Counts by walking the folder anew, so each call reflects its state at that moment.
    return std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  };
  // Counted after the kill, so the dead writer's leftover is already included. A completed save
  // must not change the number: the target is replaced, not added.
  const auto before = entries();
  // An empty optional means success; otherwise it would hold the error.
  ASSERT_EQ(writeReplacing(target.string(), bytes), std::nullopt);
  EXPECT_EQ(readFile(target), bytes);
  // The mask limits the comparison to the permission bits.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(), before);
}

TEST_F(SaveFileTest, BadContentFailsBeforeAnyDialog) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> base64;
    std::string error;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "no llego contenido para guardar"},
      {std::nullopt, "Zm9v$mFy",
       "el contenido llego dañado: carácter no válido «$» en la posición 5"},
      {std::nullopt, "Zm9vYg", "el contenido llego dañado: la longitud 6 no es múltiplo de 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // This dialog would accept the save if asked, so the missing file and the empty request below
    // show that the content was checked first and the user was never bothered.
    ScriptedDialog dialog(chosen(dir_ / "x.bin"));
    CommandResult result = run({"x.bin", c.text, c.base64}, dialog);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
    EXPECT_FALSE(dialog.asked.has_value());
    EXPECT_FALSE(fs::exists(dir_ / "x.bin"));
  }
}

TEST_F(SaveFileTest, CancelReturnsNoneAndWritesNothing) {
  // A default outcome is a cancellation. It comes back as ok without a value, so callers must tell
  // "saved" from "cancelled" by the value and not by ok.
  ScriptedDialog dialog(SaveOutcome{});
  CommandResult result = run({"plancha.svg", "<svg/>", std::nullopt}, dialog);
  EXPECT_TRUE(result.ok);
  EXPECT_FALSE(result.value.has_value());
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SaveFileTest, ReportsUnusableLocationsAndWriteFailures) {
  // An unusable location brings its own reason in the last field, and the command puts its prefix
  // before it.
  SaveOutcome unusable{SaveOutcome::Kind::kUnusable, {}, {}, "smb://nas/x.svg no es local"};
  ScriptedDialog remote(unusable);
  EXPECT_EQ(run({"x.svg", "a", std::nullopt}, remote).error,
            "esa ubicacion no sirve: smb://nas/x.svg no es local");

  // The parent folder does not exist, and saving is expected to fail instead of creating it.
  ScriptedDialog missingFolder(chosen(dir_ / "no-existe" / "x.svg"));
  std::string error = run({"x.svg", "a", std::nullopt}, missingFolder).error;
  EXPECT_TRUE(error.starts_with("no pude escribir el archivo: ")) << error;
  // Some reason must follow the prefix, but its wording is left open here.
  EXPECT_GT(error.size(), std::string("no pude escribir el archivo: ").size());

  // The chosen path is the existing test folder itself, which cannot be replaced by a file.
  ScriptedDialog folder(chosen(dir_));
  error = run({"x.svg", "a", std::nullopt}, folder).error;
  EXPECT_TRUE(error.starts_with("no pude escribir el archivo: ")) << error;
}

TEST(SaveRequest, SuggestsTheFileNameAndFiltersByItsExtension) {
  struct Case {
    const char* name;
    const char* suggested;
    const char* filter;  // nullptr: no filter
  };
  // Only the last path component is suggested, so "../../etc/montaje.pdf" loses its folders. The
  // filter comes from the text after the last dot, in its original case: "gz" for "copia.tar.gz".
  // A dot at the start or the end gives no extension, and so no filter.
  const Case cases[] = {
      {"caja-mdf-plancha-1.svg", "caja-mdf-plancha-1.svg", "svg"},
      {"modelo.varkel", "modelo.varkel", "varkel"},
      {"Caja.SVG", "Caja.SVG", "SVG"},
      {"copia.tar.gz", "copia.tar.gz", "gz"},
      {"../../etc/montaje.pdf", "montaje.pdf", "pdf"},
      {"sin-extension", "sin-extension", nullptr},
      {".oculto", ".oculto", nullptr},
      {"termina-en-punto.", "termina-en-punto.", nullptr},
      {"", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveRequest request = saveRequestFor(c.name);
    EXPECT_EQ(request.suggestedName, c.suggested);
    // Must stop here on a mismatch, since the filter is read below whenever one is expected.
    ASSERT_EQ(request.filter.has_value(), c.filter != nullptr);
    if (c.filter) {
      EXPECT_EQ(request.filter->name, c.filter);
    }
  }
}

TEST(SaveRequest, FilterMatchesItsExtensionInAnyCaseOnly) {
  struct Case {
    const char* name;
    const char* file;
    bool matches;
  };
  // Wildcard characters inside an extension must be taken literally. Unescaped, "*.b*c" would
  // match "x.bxyzc", and "*.p[d]f" would match "x.pdf" but not "x.p[d]f". A file named just "svg"
  // has no dot and must not match.
  const Case cases[] = {
      {"a.svg", "plancha.svg", true},  {"a.svg", "PLANCHA.SVG", true},
      {"a.svg", "plancha.Svg", true},  {"a.svg", "plancha.svgz", false},
      {"a.svg", "plancha.dxf", false}, {"a.svg", "svg", false},
      {"a.b*c", "x.b*c", true},        {"a.b*c", "x.bxyzc", false},
      {"a.p[d]f", "x.p[d]f", true},    {"a.p[d]f", "x.pdf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " vs " + c.file);
    SaveRequest request = saveRequestFor(c.name);
    ASSERT_TRUE(request.filter.has_value());
    // fnmatch returns 0 on a match. With flags 0 it is case-sensitive, so the pattern itself has
    // to accept both cases of each letter, and a backslash in it escapes the next character.
    EXPECT_EQ(fnmatch(request.filter->pattern.c_str(), c.file, 0) == 0, c.matches);
  }
}

}  // namespace
}  // namespace varkel::host
