// JavaScript number formatting and rounding on top of double-conversion.
#include "support/js_number.h"

#include <double-conversion/double-conversion.h>

#include <cmath>

namespace varkel {

namespace {
const double_conversion::DoubleToStringConverter& converter() {
  return double_conversion::DoubleToStringConverter::EcmaScriptConverter();
}
}  // namespace

std::string jsNumber(double x) {
  char buffer[64];
  double_conversion::StringBuilder builder(buffer, sizeof buffer);
  converter().ToShortest(x, &builder);
  return builder.Finalize();
}

void appendJsNumber(std::string& out, double x) {
  char buffer[64];
  double_conversion::StringBuilder builder(buffer, sizeof buffer);
  converter().ToShortest(x, &builder);
  const int length = builder.position();
  out.append(builder.Finalize(), static_cast<size_t>(length));
}

std::string jsToFixed(double x, int digits) {
  if (digits < 0) digits = 0;
  if (digits > 100) digits = 100;
  // JavaScript gives up on fixed notation from 1e21 on and prints String(x).
  if (!std::isfinite(x) || std::fabs(x) >= 1e21) return jsNumber(x);
  char buffer[256];
  double_conversion::StringBuilder builder(buffer, sizeof buffer);
  if (!converter().ToFixed(x, digits, &builder)) return jsNumber(x);
  return builder.Finalize();
}

double jsRound(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  if (x < 0 && x >= -0.5) return -0.0;
  double r = std::floor(x);
  // Comparing the remainder avoids the x + 0.5 overflow into the next integer
  // (0.49999999999999994).
  if (x - r >= 0.5) r += 1;
  return r;
}

}  // namespace varkel
