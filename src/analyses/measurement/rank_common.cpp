#include "analyses/measurement/rank_common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace rankc {

PooledRanking poolRankSorted(const std::vector<std::vector<double>>& g) {
  const size_t k = g.size();
  PooledRanking r;
  r.rankSum.assign(k, 0.0L);
  std::vector<size_t> head(k, 0);
  std::vector<long long> cnt(k, 0);
  long long done = 0;   // positions already ranked
  for (;;) {
    // smallest value at the heads
    bool any = false;
    double x = 0;
    for (size_t j = 0; j < k; ++j) {
      if (head[j] < g[j].size() && (!any || g[j][head[j]] < x)) {
        x = g[j][head[j]];
        any = true;
      }
    }
    if (!any) break;
    // every value equal to x, in every group, forms one tie group
    long long t = 0;
    for (size_t j = 0; j < k; ++j) {
      size_t h = head[j];
      const size_t e = g[j].size();
      while (h < e && g[j][h] == x) ++h;
      cnt[j] = static_cast<long long>(h - head[j]);
      head[j] = h;
      t += cnt[j];
    }
    // mean of the positions done+1 .. done+t
    const long double rank = static_cast<long double>(done) + (static_cast<long double>(t) + 1) / 2;
    for (size_t j = 0; j < k; ++j)
      if (cnt[j]) r.rankSum[j] += rank * static_cast<long double>(cnt[j]);
    if (t > 1) {
      const long double tt = static_cast<long double>(t);
      r.tieSum += tt * tt * tt - tt;
      r.anyTie = true;
    }
    done += t;
  }
  r.N = done;
  return r;
}

PooledRanking poolRank(const std::vector<std::vector<double>>& groups) {
  std::vector<std::vector<double>> s = groups;
  for (auto& v : s) std::sort(v.begin(), v.end());
  return poolRankSorted(s);
}

long double rankBlock(const std::vector<double>& values, std::vector<long double>& ranks) {
  const size_t k = values.size();
  std::vector<size_t> idx(k);
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(),
                   [&](size_t a, size_t b) { return values[a] < values[b]; });
  ranks.assign(k, 0.0L);
  long double tie = 0;
  size_t i = 0;
  while (i < k) {
    size_t j = i;
    while (j < k && values[idx[j]] == values[idx[i]]) ++j;
    const long double t = static_cast<long double>(j - i);
    const long double rank = static_cast<long double>(i) + (t + 1) / 2;
    for (size_t p = i; p < j; ++p) ranks[idx[p]] = rank;
    if (j - i > 1) tie += t * t * t - t;
    i = j;
  }
  return tie;
}

SignedRanking signedRank(const std::vector<long double>& d) {
  std::vector<size_t> idx;
  idx.reserve(d.size());
  for (size_t i = 0; i < d.size(); ++i)
    if (d[i] != 0) idx.push_back(i);
  std::stable_sort(idx.begin(), idx.end(),
                   [&](size_t a, size_t b) { return std::fabs(d[a]) < std::fabs(d[b]); });
  SignedRanking r;
  r.nprime = static_cast<long long>(idx.size());
  size_t i = 0;
  while (i < idx.size()) {
    const long double a = std::fabs(d[idx[i]]);
    size_t j = i;
    while (j < idx.size() && std::fabs(d[idx[j]]) == a) ++j;
    const long double t = static_cast<long double>(j - i);
    const long double rank = static_cast<long double>(i) + (t + 1) / 2;
    for (size_t p = i; p < j; ++p) {
      if (d[idx[p]] > 0) r.tplus += rank;
      else r.tminus += rank;
    }
    if (j - i > 1) r.tieSum += t * t * t - t;
    i = j;
  }
  return r;
}

bool parseNumber(const std::string& text, long double& value) {
  const char* ws = " \t\r\n";
  const size_t a = text.find_first_not_of(ws);
  if (a == std::string::npos) return false;
  const size_t b = text.find_last_not_of(ws);
  const std::string s = text.substr(a, b - a + 1);
  // plain decimal numbers only: sign, digits, one point, an exponent
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') digits = true;
    else if (s[i] == '.' && !point) point = true;
    else break;
  }
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool ed = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) ed = true;
    if (!ed) return false;
  }
  if (i != s.size()) return false;
  const long double v = std::strtold(s.c_str(), nullptr);
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

GroupSummary summarize(const std::vector<double>& v, const std::vector<double>& sorted) {
  GroupSummary s;
  const size_t n = v.size();
  s.n = static_cast<int>(n);
  if (n == 0) return s;
  s.minval = s.maxval = v[0];
  double sum = 0;
  for (double x : v) {
    if (x < s.minval) s.minval = x;
    if (x > s.maxval) s.maxval = x;
    sum += x;
  }
  s.mean = sum / static_cast<double>(n);
  if (n >= 2) {
    double s1 = 0, s2 = 0;
    for (double x : v) {
      const double d = x - s.mean;
      s1 += d;
      s2 += d * d;
    }
    const double q = (s2 - s1 * s1 / static_cast<double>(n)) / static_cast<double>(n - 1);
    s.sd = q > 0 ? std::sqrt(q) : 0.0;
  }
  if (n % 2 == 1) s.median = sorted[n / 2];
  else s.median = (static_cast<long double>(sorted[n / 2]) + sorted[n / 2 - 1]) * 0.5L;
  return s;
}

bool allFinite(const std::vector<double>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace rankc
