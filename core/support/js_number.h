// Numbers written and rounded exactly as JavaScript does.
#pragma once

#include <string>

namespace varkel {

// String(x): shortest round-trip form, JavaScript's exponent rules, -0 as "0".
std::string jsNumber(double x);
// The same text appended to `out`, without a string of its own: for writers of many numbers.
void appendJsNumber(std::string& out, double x);

// x.toFixed(digits) for digits in [0, 100].
std::string jsToFixed(double x, int digits);

// Math.round: halves go toward +infinity; -0 and NaN are kept.
double jsRound(double x);

// Math.min(Math.max(x, lo), hi): the upper bound wins when the bounds cross, and NaN stays NaN.
inline double jsClamp(double x, double lo, double hi) {
  if (x != x) return x;
  const double raised = x < lo ? lo : x;
  return raised > hi ? hi : raised;
}

}  // namespace varkel
