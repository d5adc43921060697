// Tests of how bridge messages reach the commands: argument reading and malformed messages.
#include "command_dispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "recording_launcher.h"

namespace varkel::host {
namespace {

// Cancels every save, remembering what it was asked.
class CancellingDialog : public SaveDialog {
 public:
  // Answers before returning, so the whole dispatch stays synchronous and the test can read the
  // reply at once. A default-constructed outcome counts as a cancelled save, which the command
  // reports as success.
  void ask(const SaveRequest& request, Done done) override {
    names.push_back(request.suggestedName);
    done(SaveOutcome{});
  }
  std::vector<std::string> names;
};

class CommandDispatchTest : public ::testing::Test {
 protected:
  CommandResult send(const std::string& message) {
    std::optional<CommandResult> result;
    int replies = 0;
    // Capturing locals by reference works because the fakes answer inside the call; a reply
    // arriving after send returned would write to dead variables.
    dispatchCommand(message, services_, [&](CommandResult r) {
      ++replies;
      result = std::move(r);
    });
    // Both a missing reply and a second one are failures. The fallback result below lets the test
    // carry on without reading an empty optional.
    EXPECT_EQ(replies, 1);
    return result.value_or(CommandResult::failure("no reply"));
  }

  RecordingLauncher launcher_;
  CancellingDialog dialog_;
  // The resource lookup is fixed to an empty path with a reason, so open_manual fails with known
  // text whatever is installed on the machine.
  CommandServices services_{dialog_, launcher_, [] { return ResourceDir{{}, "sin ejecutable"}; }};
};

TEST_F(CommandDispatchTest, MalformedMessagesAreRefused) {
  // The last message holds the byte 0xFF, which is not valid UTF-8. An "args" that is an array or
  // a string is refused here, while a null or absent one reaches the command, as the next test
  // shows.
  const char* messages[] = {
      "",
      "not json",
      "[]",
      R"({"args":{}})",
      R"({"cmd":5})",
      R"({"cmd":"open_manual","args":[]})",
      R"({"cmd":"open_manual","args":"x"})",
      "{\"cmd\":\"open_manual\xff\"}",
  };
  for (const char* message : messages) {
    SCOPED_TRACE(message);
    CommandResult result = send(message);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "mensaje mal formado");
  }
  // A well-formed message with an unknown name gets its own error, which repeats the name.
  EXPECT_EQ(send(R"({"cmd":"borrar_todo"})").error, "orden desconocida: borrar_todo");
}

TEST_F(CommandDispatchTest, ReadsEachCommandsArguments) {
  struct Case {
    const char* message;
    bool ok;
    const char* error;
  };
  // An argument of the wrong type counts as absent: the url inside an array is refused like a
  // missing url, and the numeric text 7 gives way to base64Data. A missing name becomes an empty
  // string.
  const Case cases[] = {
      {R"({"cmd":"open_external","args":{"url":"https://wa.me/1"}})", true, ""},
      {R"({"cmd":"open_external","args":{"url":["https://wa.me/1"]}})", false,
       "enlace no permitido"},
      {R"({"cmd":"open_external"})", false, "enlace no permitido"},
      {R"({"cmd":"open_manual","args":null})", false, "no encuentro el manual: sin ejecutable"},
      {R"({"cmd":"save_file","args":{"name":"a.svg","text":null,"base64Data":null}})", false,
       "no llego contenido para guardar"},
      {R"({"cmd":"save_file","args":{"name":"a.svg","text":7,"base64Data":"Zm9v"}})", true, ""},
      {R"({"cmd":"save_file","args":{"text":"x"}})", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CommandResult result = send(c.message);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.error, c.error);
  }
  // The totals over all cases show who was reached: one accepted link, and two dialogs. The save
  // with neither text nor base64Data fails before the dialog, so its "a.svg" is not in the list.
  EXPECT_EQ(launcher_.targets, std::vector<std::string>{"https://wa.me/1"});
  EXPECT_EQ(dialog_.names, (std::vector<std::string>{"a.svg", ""}));
}

}  // namespace
}  // namespace varkel::host
