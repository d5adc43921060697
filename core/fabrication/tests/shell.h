// Runs the independent readers (xmllint, rsvg-convert, ezdxf, qpdf) from the tests.
#pragma once

#include <cstdio>
#include <string>

namespace varkel::testing {

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and error together
};

inline CommandResult runShell(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}

}  // namespace varkel::testing
