// The page's questions that change no model, and the layout view's requests: each line of the input
// names one by its first byte and carries its arguments as JSON. Whatever arrives, the answer is a
// value or a refusal of one of the core's own error classes, and the open model is left as it was.
#include <algorithm>
#include <string>
#include <vector>

#include "fabrication/fabrication_types.h"
#include "fuzz_input.h"
#include "model/model_file.h"
#include "page_model.h"
#include "session/page_queries.h"
#include "session/page_session.h"
#include "session/sheet_output.h"
#include "support/errors.h"

namespace {

// The questions of the page's query table, then the layout view's requests.
const std::vector<std::string> kAsked = {"catalogue",      "materialPresets",
                                         "screwCatalogue", "holeSizeText",
                                         "makeSource",     "form",
                                         "writeForm",      "bundleCounts",
                                         "partFile",       "parsePartFile",
                                         "parseLibrary",   "serializeLibrary",
                                         "preview",        "extractBundle",
                                         "sheetFile",      "sheetPdf",
                                         "nest",           "cornerInfo",
                                         "straightSpans",  "sketchFigure",
                                         "rebuildFigure",  "patternReadout",
                                         "moduleBounds",   "pathCandidates",
                                         "flexReadout",    "generatorReadouts",
                                         "checkSource"};

// The questions about the open model, asked through the session.
const std::vector<std::string> kAboutTheModel = {
    "extractBundle", "patternReadout",    "moduleBounds", "pathCandidates",
    "flexReadout",   "generatorReadouts", "checkSource"};

// A search that is over as soon as it reports: the fuzzer wants the readers, not the nester's
// budget.
const varkel::NestingControl kStopAtOnce{[] { return 0.0; },
                                         [](const varkel::NestingProgress&) { return false; }};

void ask(varkel::PageSession& session, varkel::PageEvaluator& evaluator, const std::string& op,
         const varkel::Json& args) {
  if (std::find(kAboutTheModel.begin(), kAboutTheModel.end(), op) != kAboutTheModel.end()) {
    (void)session.query(op, args);
  } else if (op == "sheetFile") {
    (void)varkel::sheetFileJson(args);
  } else if (op == "sheetPdf") {
    (void)varkel::sheetPdfJson(args);
  } else if (op == "nest") {
    (void)evaluator.nest({}, args, &kStopAtOnce);
  } else {
    (void)varkel::runPageQuery(op, args);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varkel::PageSession session;
  session.open(varkel::fuzz::kPageModel);
  const std::string start = session.snapshot();
  varkel::PageEvaluator evaluator;
  evaluator.load(varkel::parsePageArguments(start));
  const std::string_view text = varkel::fuzz::asText(data, size);
  size_t asked = 0;
  for (size_t at = 0; at < text.size() && asked < 8;) {
    size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    const std::string& op = kAsked[static_cast<uint8_t>(line[0]) % kAsked.size()];
    varkel::Json args;
    try {
      args = varkel::parsePageArguments(std::string(line.substr(1)));
    } catch (const varkel::DocumentError&) {
      continue;
    }
    ++asked;
    try {
      ask(session, evaluator, op, args);
    } catch (const varkel::VarkelError&) {
      // A refusal with the core's message; any other exception escapes and is kept as a crash.
    }
  }
  if (session.snapshot() != start) varkel::fuzz::broken("una pregunta cambió el modelo abierto");
  return 0;
}
