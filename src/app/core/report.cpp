#include "app/core/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/chisq.h"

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
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14Le", std::fabs(x));   // d.dddddddddddddde±XX
  d.digits.reserve(15);
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
  d.exp10 = std::atoi(p + 1) + 1;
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

}  // namespace

long double RoundFloat(int digits, long double x) {
  if (!std::isfinite(x)) return x;
  // No decimals means the nearest integer.  Like every other count of
  // decimals it is taken from the 15-digit text, so a half that binary
  // arithmetic left just below (4.4999999999999999 for 4.5) still rounds up.
  const long double r =
      std::strtold(roundDecText(toDec15(x), std::max(digits, 0)).c_str(), nullptr);
  return r == 0 ? 0.0L : r;
}

std::string numtext(long double x) {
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

std::string fmtr(int digits, long double x) { return numtext(RoundFloat(digits, x)); }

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
  return "<html><head><meta charset=\"UTF-8\"><style> .table_style{border-collapse:collapse;"
         "border:#C0C0C0 1px solid;width:100%;height:auto;} .table_style tr td{border:#C0C0C0 "
         "1px solid;text-align: center;}</style></head>" +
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
