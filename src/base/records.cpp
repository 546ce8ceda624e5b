#include "base/records.h"

#include <cmath>

namespace quor {

double Real48::get() const {
  if (b[0] == 0) return 0.0;
  double mant = 0;
  for (int i = 1; i <= 4; ++i) mant += std::ldexp(b[i], 8 * (i - 1));
  mant += std::ldexp(b[5] & 0x7F, 32);
  double v = std::ldexp(1.0 + std::ldexp(mant, -39), b[0] - 129);
  return (b[5] & 0x80) ? -v : v;
}

void Real48::set(double v) {
  std::memset(b, 0, sizeof b);
  if (v == 0 || !std::isfinite(v)) return;
  bool neg = v < 0;
  int e = 0;
  double m = std::frexp(std::fabs(v), &e);  // m in [0.5, 1)
  int exp = e - 1 + 129;                    // value = 2m * 2^(e-1), 2m in [1, 2)
  if (exp <= 0) return;                     // too small: 0
  double frac = (2 * m - 1) * std::ldexp(1.0, 39);
  auto f = static_cast<std::uint64_t>(std::llround(frac));
  if (f >> 39) {  // rounding carried into the hidden bit
    f = 0;
    ++exp;
  }
  if (exp > 255) {  // too large: the largest value
    exp = 255;
    f = (std::uint64_t{1} << 39) - 1;
  }
  b[0] = static_cast<std::uint8_t>(exp);
  for (int i = 1; i <= 4; ++i) b[i] = static_cast<std::uint8_t>(f >> (8 * (i - 1)));
  b[5] = static_cast<std::uint8_t>(((f >> 32) & 0x7F) | (neg ? 0x80 : 0));
}

}  // namespace quor
