#include "app/core/sheet_numtest.h"

#include <charconv>
#include <cstdint>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <climits>
#include <locale.h>

#include "numeric/decimal_text.h"

std::string_view trim32(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

std::string trim32s(std::string_view s) { return std::string(trim32(s)); }

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Conversion of an already validated literal that from_chars declined
// (subnormal or out of range): the C library in the "C" locale decides.
bool slowConvert(const std::string& lit, double* value) {
  static locale_t cloc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  char* end = nullptr;
  const double v = strtod_l(lit.c_str(), &end, cloc);
  if (std::isinf(v) || std::isnan(v)) return false;   // overflow: not a number
  if (value) *value = v;
  return true;
}

// The same in extended precision, for a literal that from_chars declined
// (below the normal extended range: read as a subnormal or 0).
long double slowConvertLong(std::string_view lit) {
  static locale_t cloc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const std::string s(lit);
  return strtold_l(s.c_str(), nullptr, cloc);
}

}  // namespace

bool isNumberText(std::string_view s, double* value) {
  s = trim32(s);
  const size_t len = s.size();
  size_t i = 0;
  if (i < len && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t bodyStart = i;
  size_t intDigits = 0, fracDigits = 0;
  // Significant digits gathered for the exact short-literal path below.
  uint64_t mant = 0;
  int sig = 0, scale = 0;   // value = mant * 10^(scale + exponent)
  auto take = [&](char ch, bool frac) {
    if (sig == 0 && ch == '0') {
      if (frac) --scale;
      return;
    }
    if (sig < 19) {
      mant = mant * 10 + static_cast<uint64_t>(ch - '0');
      ++sig;
      if (frac) --scale;
    } else {
      sig = 99;   // too long for the short path
    }
  };
  while (i < len && isDigit(s[i])) { take(s[i], false); ++i; ++intDigits; }
  if (i < len && s[i] == '.') {
    ++i;
    while (i < len && isDigit(s[i])) { take(s[i], true); ++i; ++fracDigits; }
  }
  if (intDigits + fracDigits == 0) return false;
  int exp10 = 0;
  bool bigExp = false;
  if (i < len && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < len && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
    size_t expDigits = 0;
    while (i < len && isDigit(s[i])) {
      if (exp10 < 100000) exp10 = exp10 * 10 + (s[i] - '0');
      else bigExp = true;
      ++i;
      ++expDigits;
    }
    if (expDigits == 0) return false;
    if (negExp) exp10 = -exp10;
  }
  if (i != len) return false;
  // Short literals (at most 15 significant digits, a power of ten up to
  // 10^22): the mantissa and the power are exact doubles, so one
  // multiplication or division gives the correctly rounded value.
  if (sig <= 15 && !bigExp) {
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int e = mant == 0 ? 0 : scale + exp10;
    if (e >= -22 && e <= 22) {
      if (value) {
        double v = static_cast<double>(mant);
        v = e >= 0 ? v * kPow10[e] : v / kPow10[-e];
        *value = s[0] == '-' ? -v : v;
      }
      return true;
    }
  }
  if (!value) {
    // Still reject literals that overflow a double.
    double dummy;
    return isNumberText(s, &dummy);
  }
  const bool neg = s[0] == '-';
  const char* first = s.data() + bodyStart;
  const char* last = s.data() + len;
  double v = 0;
  auto res = std::from_chars(first, last, v, std::chars_format::general);
  if (res.ec == std::errc() && res.ptr == last) {
    *value = neg ? -v : v;
    return true;
  }
  std::string lit(s);
  if (!lit.empty() && lit[0] == '+') lit.erase(0, 1);
  return slowConvert(lit, value);
}

bool isNegativeNumberText(std::string_view s) {
  double v;
  return isNumberText(s, &v) && v < 0;
}

bool readNumber(std::string_view text, long double& x) {
  const std::string_view t = trim32(text);
  double d = 0;
  if (!isNumberText(t, &d)) return false;   // the grammar, and within the double range
  long double v = 0;
  // from_chars reads the literal to the nearest extended value; it declines
  // only a literal below the normal extended range.
  if (!dtext::toLongDouble(t, v)) v = slowConvertLong(t);
  x = v == 0 ? 0.0L : v;
  return true;
}

bool readInteger(std::string_view text, long long& n) {
  const std::string_view t = trim32(text);
  size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (!isDigit(t[i])) return false;
  return dtext::toInt(t, n);
}

bool readInteger(std::string_view text, int& n) {
  long long v = 0;
  if (!readInteger(text, v) || v < INT_MIN || v > INT_MAX) return false;
  n = static_cast<int>(v);
  return true;
}
