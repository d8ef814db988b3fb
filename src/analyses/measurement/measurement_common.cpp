#include "analyses/measurement/measurement_common.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "numeric/calcarr.h"

namespace meas {

std::string colTitle(const std::string& nameCell, int col) {
  if (!nameCell.empty()) return nameCell;
  return "C" + std::to_string(col);
}

std::vector<std::string> titlesFor(const Tcolarr& arr, const std::vector<std::string>& names) {
  std::vector<std::string> t;
  t.reserve(arr.size());
  for (size_t i = 0; i < arr.size(); ++i)
    t.push_back(htmlEscape(colTitle(i < names.size() ? names[i] : std::string(), arr[i].col)));
  return t;
}

ColStats summarize(const TColumn& c) {
  Tcolarr one{c};
  return summarize(one).front();
}

std::vector<ColStats> summarize(const Tcolarr& arr) {
  const int k = static_cast<int>(arr.size());
  Tcalcarr stats;
  stats.resize(k);
  Tcalctotal totals;
  calcarr1(arr, k, stats, totals);
  std::vector<ColStats> r(k);
  for (int g = 1; g <= k; ++g) {
    ColStats& s = r[g - 1];
    s.col = stats.colno[g];
    s.n = stats.valcount[g];
    s.sum = stats.sum[g];
    s.mean = stats.mean[g];
    s.ss = stats.ss[g];
    s.variance = stats.variance[g];
    s.sd = stats.sd[g];
    s.minval = stats.minval[g];
    s.maxval = stats.maxval[g];
  }
  return r;
}

namespace {
std::string trimCtl(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool parseNumber(const std::string& text, long double& x) {
  const std::string t = trimCtl(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && isDigit(t[i])) { ++i; ++digits; }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) { ++i; ++digits; }
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t ed = 0;
    while (i < t.size() && isDigit(t[i])) { ++i; ++ed; }
    if (ed == 0) return false;
  }
  if (i != t.size()) return false;
  errno = 0;
  const long double v = std::strtold(t.c_str(), nullptr);
  if (!std::isfinite(v)) return false;
  x = v == 0 ? 0.0L : v;
  return true;
}

bool parseInt(const std::string& text, long long& n) {
  const std::string t = trimCtl(text);
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const size_t start = i;
  while (i < t.size() && isDigit(t[i])) ++i;
  if (i == start || i != t.size()) return false;
  if (i - start > 10) return false;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (v > INT_MAX || v < INT_MIN) return false;
  n = v;
  return true;
}

std::string tailNoNote() { return "</table><br><br></table></body></html>"; }

}  // namespace meas
