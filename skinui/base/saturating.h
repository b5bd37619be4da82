#pragma once
// Integer arithmetic that stops at the ends of int's range instead of
// wrapping. Skin files may carry any number a conversion can give (INT_MAX,
// INT_MIN, 1e300), and the sums, differences and products that geometry is
// made of must not overflow on them. Within range every result is the plain
// one, so sane skins lay out and paint exactly as before.
#include <climits>
#include <cmath>
#include <type_traits>

namespace SkinUI {

// The int nearest to `value`.
constexpr int ClampToInt(long long value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// a + b + ... summed exactly, then held in int's range. Terms are 32-bit
// (int, or LONG of the Win32 structures), so the 64-bit sum cannot overflow.
template <typename... Terms>
constexpr int SatAdd(int first, Terms... rest) {
  static_assert(((std::is_integral_v<Terms> && sizeof(Terms) <= sizeof(int)) && ...),
                "terms are 32-bit integers");
  long long sum = first;
  ((sum += rest), ...);
  return ClampToInt(sum);
}

// a - b - ..., likewise.
template <typename... Terms>
constexpr int SatSub(int first, Terms... rest) {
  static_assert(((std::is_integral_v<Terms> && sizeof(Terms) <= sizeof(int)) && ...),
                "terms are 32-bit integers");
  long long difference = first;
  ((difference -= rest), ...);
  return ClampToInt(difference);
}

constexpr int SatMul(int a, int b) { return ClampToInt(static_cast<long long>(a) * b); }

// Truncated toward zero like a plain conversion, held in int's range; NaN
// gives 0.
inline int SatFromDouble(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return INT_MAX;
  if (value <= -2147483649.0) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace SkinUI
