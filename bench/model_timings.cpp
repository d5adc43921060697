// Times what the page asks of the core on a model file, natively: the worker's cold evaluation
// (plain or manufacturing) and a one-node edit re-evaluated in the page's session. Runs at least
// RUNS times and at least SECONDS seconds; prints one JSON line {first, steady, runs} in
// milliseconds, steady being the median of the later half of the runs. model_timings.cjs does the
// same in WebAssembly.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "session/page_session.h"
#include "support/js_number.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The page holds the document as JSON: the worker receives exactly that.
std::string documentText(const std::string& modelText) {
  return varkel::jsonStringify(varkel::parseModel(modelText)->toJson());
}

std::string movedPlacement(int run) {
  double x = (run % 2) ? 5 : 10;  // never the file's own 0, so every run moves the node
  return R"({"origin":{"x":)" + varkel::jsNumber(x) +
         R"(,"y":0,"z":0},"u":{"x":1,"y":0,"z":0},"v":{"x":0,"y":1,"z":0},"n":{"x":0,"y":0,"z":1}})";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "uso: model_timings MODELO plain|manufacturing|edit RUNS [SEGUNDOS]\n";
    return 2;
  }
  const std::string modelText = readFile(argv[1]);
  const std::string scenario = argv[2];
  const int minRuns = std::max(2, std::atoi(argv[3]));
  const double minMs = argc > 4 ? std::max(0.0, std::atof(argv[4]) * 1000) : 0;
  const std::string docText = documentText(modelText);
  std::string firstShape;
  const varkel::Document doc = varkel::parseModel(modelText);
  for (const varkel::NodePtr& node : doc->nodes().ordered()) {
    if (node->isShape() && firstShape.empty()) firstShape = node->id();
  }

  std::vector<double> times;
  varkel::PageSession session;
  if (scenario == "edit") {
    session.open(modelText);
    session.evaluate({}, false);
  }
  // The edit's arguments are written before the clock starts, as the page's are. Inside it, each
  // call does what the module's binding does around the same call: read the arguments, run it,
  // write the reply.
  const std::string editArgs[2] = {
      R"({"id":")" + firstShape + R"(","set":{"placement":)" + movedPlacement(0) + "}}",
      R"({"id":")" + firstShape + R"(","set":{"placement":)" + movedPlacement(1) + "}}"};
  size_t bytes = 0;
  std::string answer;
  const Clock::time_point begin = Clock::now();
  for (int run = 0; run < minRuns || msSince(begin) < minMs; ++run) {
    Clock::time_point start = Clock::now();
    if (scenario == "edit") {
      answer = varkel::pageReply([&] {
        return session.apply("updateNode", varkel::parsePageArguments(editArgs[run % 2]),
                             std::string("mover"), run * 1000.0);
      });
      bytes = varkel::pageReplyText([&](std::string_view opening) {
                return session.evaluate(varkel::parseHiddenSet("[]"), false, opening);
              }).size();
    } else {
      varkel::PageEvaluator evaluator;
      answer = varkel::pageReply([&] {
        evaluator.load(varkel::parsePageArguments(docText));
        return varkel::Json(nullptr);
      });
      bytes = varkel::pageReplyText([&](std::string_view opening) {
                return evaluator.evaluate(varkel::parseHiddenSet("[]"), scenario == "manufacturing",
                                          opening);
              }).size();
    }
    times.push_back(msSince(start));
    if (answer.rfind(R"({"ok":true)", 0) != 0) {
      std::cerr << answer << "\n";
      return 1;
    }
  }
  const int runs = static_cast<int>(times.size());
  std::vector<double> later(times.begin() + runs / 2, times.end());
  std::sort(later.begin(), later.end());
  std::cout << "{\"first\":" << varkel::jsNumber(times[0])
            << ",\"steady\":" << varkel::jsNumber(later[later.size() / 2]) << ",\"runs\":" << runs
            << ",\"bytes\":" << bytes << "}\n";
  return 0;
}
