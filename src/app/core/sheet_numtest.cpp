#include "app/core/sheet_numtest.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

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

}  // namespace

bool isNumberText(std::string_view s, double* value) {
  s = trim32(s);
  const size_t len = s.size();
  size_t i = 0;
  if (i < len && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t bodyStart = i;
  size_t intDigits = 0, fracDigits = 0;
  while (i < len && isDigit(s[i])) { ++i; ++intDigits; }
  if (i < len && s[i] == '.') {
    ++i;
    while (i < len && isDigit(s[i])) { ++i; ++fracDigits; }
  }
  if (intDigits + fracDigits == 0) return false;
  if (i < len && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < len && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < len && isDigit(s[i])) { ++i; ++expDigits; }
    if (expDigits == 0) return false;
  }
  if (i != len) return false;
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
