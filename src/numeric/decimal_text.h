#pragma once
// Numbers to text and back in the program's one convention (a point before
// the decimals, "e" before the exponent), whatever locale the process runs
// under: thin wrappers of std::to_chars and std::from_chars.  Nothing in the
// program writes or reads a number through printf or strtod, whose decimal
// separator follows the user's system settings.
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace dtext {

namespace detail {
template <class... Fmt>
std::string chars(long double x, Fmt... fmt) {
  std::string s(64, '\0');
  for (;;) {
    const auto r = std::to_chars(s.data(), s.data() + s.size(), x, fmt...);
    if (r.ec == std::errc()) {
      s.resize(static_cast<size_t>(r.ptr - s.data()));
      return s;
    }
    s.resize(s.size() * 8);   // "%.12Lf" of a huge value: thousands of digits
  }
}
}  // namespace detail

// x as printf writes it with "%.<prec>Le" ("1.25000000000000e+01"),
// "%.<prec>Lf" ("12.500000000000") and "%.<prec>Lg" ("12.5") in the "C"
// locale; the same digits for a double.
inline std::string scientific(long double x, int prec) {
  return detail::chars(x, std::chars_format::scientific, prec);
}
inline std::string fixed(long double x, int prec) { return detail::chars(x, std::chars_format::fixed, prec); }
inline std::string general(long double x, int prec) {
  return detail::chars(x, std::chars_format::general, prec);
}

// The value of a decimal literal the program wrote itself or checked before
// (an optional sign, digits with an optional point, an optional exponent),
// correctly rounded to extended precision; false when `s` is no such literal
// in whole or lies beyond the extended range (either end).
inline bool toLongDouble(std::string_view s, long double& x) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s[0] == '+' || s[0] == '-') return false;
  long double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  x = neg ? -v : v;
  return true;
}

// A whole number of decimal digits with an optional sign; false when `s` is
// anything else or does not fit in a long long.
inline bool toInt(std::string_view s, long long& n) {
  bool plus = false;
  if (!s.empty() && s[0] == '+') {
    plus = true;
    s.remove_prefix(1);
  }
  if (s.empty() || (plus && s[0] == '-')) return false;
  long long v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  n = v;
  return true;
}

}  // namespace dtext
