#include "app/core/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/chisq.h"
#include "numeric/decimal_text.h"

namespace {

// Decimal digits and exponent of |x| written with 15 significant digits:
// value = 0.d1d2...d15 * 10^exp10.
struct Dec15 {
  bool neg = false;
  std::string digits;   // exactly 15 digits, or "" for zero
  int exp10 = 0;
};

Dec15 toDec15(long double x) {
  Dec15 d;
  if (x == 0) return d;
  d.neg = x < 0;
  const std::string s = dtext::scientific(std::fabs(x), 14);   // d.dddddddddddddde±XX
  d.digits.reserve(15);
  size_t p = 0;
  for (; p < s.size() && s[p] != 'e'; ++p)
    if (s[p] >= '0' && s[p] <= '9') d.digits.push_back(s[p]);
  long long e = 0;
  if (p < s.size()) dtext::toInt(std::string_view(s).substr(p + 1), e);
  d.exp10 = static_cast<int>(e) + 1;
  return d;
}

// Rounds the decimal digit string to `decimals` decimals, half away from zero,
// and returns the plain decimal text.
std::string roundDecText(const Dec15& d, int decimals) {
  if (d.digits.empty()) return "0";
  // digit i (0-based) has weight 10^(exp10-1-i); keep digits with weight >= 10^-decimals
  const int keep = d.exp10 + decimals;   // number of leading digits kept
  if (keep < 0) return "0";
  std::string kept = d.digits.substr(0, std::min<size_t>(keep, d.digits.size()));
  while (static_cast<int>(kept.size()) < keep) kept.push_back('0');
  bool up = keep < static_cast<int>(d.digits.size()) && d.digits[keep] >= '5';
  int exp10 = d.exp10;
  if (up) {
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0; --i) {
      if (kept[i] == '9') kept[i] = '0';
      else { ++kept[i]; break; }
    }
    if (i < 0) { kept.insert(kept.begin(), '1'); ++exp10; }
  }
  if (kept.empty() || kept.find_first_not_of('0') == std::string::npos) return "0";
  std::string s = d.neg ? "-" : "";
  std::string mant = kept;
  if (exp10 <= 0) {
    s += "0." + std::string(-exp10, '0') + mant;
  } else if (exp10 >= static_cast<int>(mant.size())) {
    s += mant + std::string(exp10 - mant.size(), '0');
  } else {
    s += mant.substr(0, exp10) + "." + mant.substr(exp10);
  }
  return s;
}

// RoundFloat writes the value with 15 significant digits and rounds that
// text half away from zero.  For 10^(E-1) <= |x| < 10^E the 15-digit text
// moves the value by at most half of 10^(E - 15).  With E + digits <= 14,
// unless |x| * 10^digits lies that close to a half, its direct rounding
// gives the same integer k, and the correctly rounded quotient
// k / 10^digits is the very number that reading the rounded text back
// gives.  Near a half, and for other magnitudes, the general routines decide.

constexpr long double kPow10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                  1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
constexpr unsigned long long kPow10u[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL};

// The plain decimal text of units / 10^places, trailing zeros dropped.
std::string unitsText(bool negative, unsigned long long units, int places) {
  const unsigned long long scale = kPow10u[places];
  const unsigned long long whole = units / scale;
  unsigned long long frac = units % scale;
  std::string s = negative ? "-" : "";
  s += std::to_string(whole);
  if (frac != 0) {
    while (frac % 10 == 0) {
      frac /= 10;
      --places;
    }
    const std::string f = std::to_string(frac);
    s += '.';
    s.append(static_cast<size_t>(places) - f.size(), '0');
    s += f;
  }
  return s;
}

// E with 10^(E-1) <= a < 10^E for 0 < a, kept within lo..hi.
int decadeOf(long double a, int lo, int hi) {
  static constexpr long double kNeg[] = {1e0L,  1e-1L, 1e-2L, 1e-3L, 1e-4L,
                                         1e-5L, 1e-6L, 1e-7L, 1e-8L};
  auto p10 = [](int n) { return n >= 0 ? kPow10[n] : kNeg[-n]; };
  int e = std::clamp(static_cast<int>(std::floor(std::ilogb(static_cast<double>(a)) * 0.30103)) + 1,
                     lo, hi);
  while (e < hi && a >= p10(e)) ++e;
  while (e > lo && a < p10(e - 1)) --e;
  return e;
}

// k = |x| rounded to `digits` decimals as RoundFloat does, or -1 when the
// fast way cannot decide.
long double fastUnits(int digits, long double x) {
  const long double a = std::fabs(x);
  if (digits < 0 || digits > 10 || !(a < kPow10[14 - digits])) return -1;
  if (a == 0) return 0;
  // E with a < 10^E (a tinier a only widens the margin, so E >= -6 will do).
  const int e = decadeOf(a, -6, 14 - digits);
  // 10^(E - 15 + digits): twice the largest move of the 15-digit text.
  const int shift = e - 15 + digits;
  const long double move = 1 / kPow10[std::min(-shift, 14)];
  const long double y = a * kPow10[digits];
  const long double fl = std::floor(y);
  const long double frac = y - fl;
  if (std::fabs(frac - 0.5L) <= move + y * 1e-18L + 1e-12L) return -1;
  return frac > 0.5L ? fl + 1 : fl;
}

}  // namespace

long double RoundFloat(int digits, long double x) {
  if (!std::isfinite(x)) return x;
  const long double k = fastUnits(digits, x);
  if (k == 0) return 0.0L;
  if (k > 0) {
    const long double r = k / kPow10[digits];
    return x < 0 ? -r : r;
  }
  // No decimals means the nearest integer.  Like every other count of
  // decimals it is taken from the 15-digit text, so a half that binary
  // arithmetic left just below (4.4999999999999999 for 4.5) still rounds up.
  return RoundFloatByText(digits, x);
}

long double RoundFloatByText(int digits, long double x) {
  if (!std::isfinite(x)) return x;
  long double r = 0;
  dtext::toLongDouble(roundDecText(toDec15(x), std::max(digits, 0)), r);
  return r == 0 ? 0.0L : r;
}

// numtext writes 15 significant digits.  From 1e-4 to 1e15 it uses the plain
// form; there |x| * 10^(15 - E) lies below 1e15 and is exact enough in
// extended precision to round directly, away from a half.
std::string numtext(long double x) {
  if (!std::isfinite(x)) return "-";
  if (x == 0) return "0";
  const long double a = std::fabs(x);
  if (a < 1e15L && x == std::floor(x)) return std::to_string(static_cast<long long>(x));
  if (a >= 1e-4L && a < 1e15L) {
    const int places = 15 - decadeOf(a, -3, 15);
    const long double y = a * kPow10[places];
    const long double fl = std::floor(y);
    const long double frac = y - fl;
    const long double k = frac > 0.5L ? fl + 1 : fl;
    if (std::fabs(frac - 0.5L) >= 1e-3L && k < 1e15L)
      return unitsText(x < 0, static_cast<unsigned long long>(k), places);
  }
  return numtextByText(x);
}

std::string numtextByText(long double x) {
  if (!std::isfinite(x)) return "-";
  if (x == 0) return "0";
  Dec15 d = toDec15(x);
  // strip trailing zeros of the 15 digits
  std::string m = d.digits;
  while (!m.empty() && m.back() == '0') m.pop_back();
  const int e = d.exp10;   // value = 0.m * 10^e
  std::string s = d.neg ? "-" : "";
  if (e > 15 || e < -4) {
    // exponent form: m[0].m[1..]E±(e-1)
    s += m.substr(0, 1);
    if (m.size() > 1) s += "." + m.substr(1);
    const int ex = e - 1;
    s += ex < 0 ? "E-" : "E+";
    s += std::to_string(std::abs(ex));
    return s;
  }
  if (e <= 0) {
    s += "0." + std::string(-e, '0') + m;
  } else if (e >= static_cast<int>(m.size())) {
    s += m + std::string(e - m.size(), '0');
  } else {
    s += m.substr(0, e) + "." + m.substr(e);
  }
  return s;
}

std::string fmtr(int digits, long double x) {
  const long double k = fastUnits(digits, x);
  if (k == 0) return "0";
  // Rounded values of 1e-5 and more print in the plain form: straight from
  // the units.  Smaller ones print in exponent form, left to numtext.
  if (k > 0 && k >= kPow10[digits] * 1e-5L)
    return unitsText(x < 0, static_cast<unsigned long long>(k), digits);
  return numtext(RoundFloat(digits, x));
}

long double kf2p(int df, long double chi2, int p_dec) {
  return RoundFloat(p_dec, ChiSquareUpperTail(df, chi2));
}

std::string htmlEscape(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '&': r += "&amp;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

std::string ReportEnv::html_body_open() const {
  return "<body  style=\"font-family:" + font_name + ";color:black;font-size:" +
         std::to_string(font_size_jg) + "%;line-height:120%\">";
}

std::string ReportEnv::html_head() const {
  return "<html><head><meta charset=\"UTF-8\">" + std::string(kReportStyleSheet) + "</head>" +
         html_body_open();
}

std::string ReportEnv::table_open_99() {
  return "<table style=\"width:99%\" cellpadding=\"4\" cellspacing=\"0\" class=\"table_style\" "
         "align=\"center\">";
}

namespace rep {

std::string colspan(int n) { return "<td colspan=\"" + std::to_string(n) + "\">"; }

std::string title(const std::string& text, int span) {
  return "<tr>" + colspan(span) + text + "</td></tr>";
}

std::string heading(const std::vector<std::string>& heads) {
  std::string s = "<tr><td>&nbsp;</td>";
  for (const auto& h : heads) s += "<td>" + h + "</td>";
  return s + "</tr>";
}

std::string row(const std::string& label, const std::vector<std::string>& cells) {
  std::string s = "<tr><td>" + label + "</td>";
  for (const auto& c : cells) s += "<td>" + c + "</td>";
  return s + "</tr>";
}

std::string row(const std::string& label, const std::string& value) {
  return "<tr><td>" + label + "</td><td>" + value + "</td></tr>";
}

std::string spanrow(const std::string& label, const std::string& value, int span) {
  if (span <= 1) return row(label, value);
  return "<tr><td>" + label + "</td>" + colspan(span) + value + "</td></tr>";
}

std::string levelText(long double level) { return numtext(level); }

std::string decision(long double p, long double level) {
  const std::string l = levelText(level);
  if (p > level) return "P>" + l;
  if (p == level) return "P=" + l;
  return "P<" + l;
}

std::string prow(long double p, bool two_sided, int span) {
  return spanrow(two_sided ? "P(双侧)" : "P(单侧)", numtext(p), span);
}

std::string decisionRows(long double p, int span, const std::vector<long double>& levels) {
  std::string s;
  for (long double a : levels) {
    s += "<tr><td>α=" + levelText(a) + "</td>" + (span > 1 ? colspan(span) : std::string("<td>")) +
         decision(p, a) + "</td></tr>";
  }
  return s;
}

std::string tail(ReportEnv& env, bool extraBr) {
  std::string s = "</table><br><br>" + env.example_note;
  env.example_note.clear();
  if (extraBr) s += "<br>";
  return s + "</table></body></html>";
}

}  // namespace rep
