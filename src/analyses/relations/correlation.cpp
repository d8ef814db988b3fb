#include "analyses/relations/correlation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "analyses/relations/relcommon.h"
#include "numeric/distrib.h"
#include "numeric/radix_sort.h"

namespace relations {

namespace {

// x <= y: equal after both are rounded to 10 decimals?  Values further apart
// than the rounding can join are told apart without formatting them.
bool sameRounded(double x, double y) {
  if (x == y) return true;
  const double m = std::max(std::fabs(x), std::fabs(y));
  if (std::fabs(y - x) > 2e-10 + 1e-14 * m) return false;
  return RoundFloat(10, x) == RoundFloat(10, y);
}

// Indices of v in ascending order of value, equal values in their order.
std::vector<int> sortedOrder(const std::vector<double>& v) {
  std::vector<uint32_t> order(v.size());
  std::iota(order.begin(), order.end(), 0u);
  radixOrderBy(v, order);
  return std::vector<int>(order.begin(), order.end());
}

// Calls f(first, end) for each group of the sorted order.
template <class F>
void forEachTieGroup(const std::vector<double>& v, const std::vector<int>& idx, F f) {
  const size_t n = idx.size();
  size_t i = 0;
  while (i < n) {
    size_t j = i + 1;
    while (j < n && sameRounded(v[idx[i]], v[idx[j]])) ++j;
    f(i, j);
    i = j;
  }
}

// Inversions (strictly greater before smaller) of a, sorting it; O(n log n).
int64_t countInversions(std::vector<double>& a) {
  const size_t n = a.size();
  std::vector<double> buf(n);
  int64_t inv = 0;
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        if (a[j] < a[i]) {
          inv += static_cast<int64_t>(mid - i);
          buf[k++] = a[j++];
        } else {
          buf[k++] = a[i++];
        }
      }
      while (i < mid) buf[k++] = a[i++];
      while (j < hi) buf[k++] = a[j++];
    }
    a.swap(buf);
  }
  return inv;
}

// Pairs with equal values in a sorted array.
int64_t equalPairs(const std::vector<double>& sorted) {
  int64_t s = 0;
  size_t i = 0;
  while (i < sorted.size()) {
    size_t j = i + 1;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    const int64_t t = static_cast<int64_t>(j - i);
    s += t * (t - 1) / 2;
    i = j;
  }
  return s;
}

}  // namespace

std::vector<long double> averageRanks(const std::vector<double>& v) {
  std::vector<long double> rank(v.size());
  const std::vector<int> idx = sortedOrder(v);
  forEachTieGroup(v, idx, [&](size_t i, size_t j) {
    const long double r = (static_cast<long double>(i + 1) + static_cast<long double>(j)) / 2;
    for (size_t k = i; k < j; ++k) rank[idx[k]] = r;
  });
  return rank;
}

long double tieTerm(const std::vector<double>& v) {
  const std::vector<double> sorted = radixSorted(v);
  long double s = 0;
  size_t i = 0;
  while (i < sorted.size()) {
    size_t j = i + 1;
    while (j < sorted.size() && sameRounded(sorted[i], sorted[j])) ++j;
    const long double t = static_cast<long double>(j - i);
    if (t >= 2) s += t * (t - 1) / 2;
    i = j;
  }
  return s;
}

PairCounts kendallCounts(const std::vector<double>& x, const std::vector<double>& y) {
  const size_t n = std::min(x.size(), y.size());
  // by x, then y (a stable sort by y, then one by x)
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  radixOrderBy(y, order);
  radixOrderBy(x, order);
  std::vector<std::pair<double, double>> xy(n);
  for (size_t k = 0; k < n; ++k) xy[k] = {x[order[k]], y[order[k]]};
  // ties in x, and ties in both
  int64_t tx = 0, txy = 0;
  size_t i = 0;
  while (i < n) {
    size_t j = i + 1;
    while (j < n && xy[j].first == xy[i].first) ++j;
    const int64_t t = static_cast<int64_t>(j - i);
    tx += t * (t - 1) / 2;
    size_t p = i;
    while (p < j) {
      size_t q = p + 1;
      while (q < j && xy[q].second == xy[p].second) ++q;
      const int64_t u = static_cast<int64_t>(q - p);
      txy += u * (u - 1) / 2;
      p = q;
    }
    i = j;
  }
  std::vector<double> ys(n);
  for (size_t k = 0; k < n; ++k) ys[k] = xy[k].second;
  const int64_t disc = countInversions(ys);   // ys is sorted afterwards
  const int64_t ty = equalPairs(ys);
  const int64_t all = static_cast<int64_t>(n) * static_cast<int64_t>(n > 0 ? n - 1 : 0) / 2;
  PairCounts pc;
  pc.discordant = disc;
  pc.concordant = all - tx - ty + txy - disc;
  return pc;
}

}  // namespace relations

namespace {

using relations::columnLabel;

struct TestOut {
  bool haveP = true;     // false: no test possible, "-" in its cells
  long double p = 0;
  bool haveCI = false;   // the interval row is shown
  bool ciKnown = true;   // false: "-" for both limits
  long double lo = 0, hi = 0;
};

// t test and Fisher-z interval of the coefficient r with n pairs.  r is the
// unrounded coefficient: the printed one is rounded, but t and z are not
// printed, so rounding r first would only move P and the limits.
TestOut pearsonTest(long double r, int n, const Decimals& dec) {
  TestOut o;
  o.haveCI = true;
  if (n <= 2) {
    // two points always lie on a line: the t test has no degrees of
    // freedom, so there is neither a P value nor an interval
    o.haveP = false;
    o.ciKnown = false;
    return o;
  }
  if (std::fabs(r) >= 1) {
    // a perfect linear (or rank) relation: t is unbounded
    o.p = 0;
    o.lo = o.hi = r > 0 ? 1 : -1;
    return o;
  }
  const long double t = RoundFloat(dec.test_dec, r / std::sqrt((1 - r * r) / (n - 2)));
  o.p = RoundFloat(dec.p_dec, StudentTwoTailP(n - 2, static_cast<double>(t)));
  if (n == 3) {
    // the interval's standard error 1/sqrt(n - 3) is unbounded
    o.lo = -1;
    o.hi = 1;
    return o;
  }
  const long double z = InverseHyperbolicTan(static_cast<double>(r));
  const long double q = std::fabs(InverseNormal(0.025));
  const long double h = q / std::sqrt(static_cast<long double>(n - 3));
  o.lo = RoundFloat(dec.proc_dec, HyperbolicTan(static_cast<double>(z - h)));
  o.hi = RoundFloat(dec.proc_dec, HyperbolicTan(static_cast<double>(z + h)));
  return o;
}

// The values (double or long double) are summed in extended precision.
template <class T>
long double pearsonOf(const std::vector<T>& x, const std::vector<T>& y, bool& degenerate) {
  const size_t n = x.size();
  long double mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) {
    mx += static_cast<long double>(x[i]);
    my += static_cast<long double>(y[i]);
  }
  mx /= n;
  my /= n;
  long double sp = 0, sx = 0, sy = 0;
  for (size_t i = 0; i < n; ++i) {
    const long double dx = static_cast<long double>(x[i]) - mx;
    const long double dy = static_cast<long double>(y[i]) - my;
    sp += dx * dy;
    sx += dx * dx;
    sy += dy * dy;
  }
  degenerate = !(sx > 0) || !(sy > 0);
  if (degenerate) return 0;
  return sp / (std::sqrt(sx) * std::sqrt(sy));
}

}  // namespace

AnalysisResult correlation(const Tcolarr& arrIn, const ColumnTitleFn& title_of, CorrMethod method,
                           bool swap, ReportEnv& env) {
  AnalysisResult res;
  if (arrIn.empty()) return res;   // nothing usable ticked: stop silently
  // the columns in the order asked for (copied only when they change places)
  Tcolarr swapped;
  if (swap && arrIn.size() >= 2) {
    swapped = arrIn;
    std::swap(swapped[0], swapped[1]);
  }
  const Tcolarr& arr = swap && arrIn.size() >= 2 ? swapped : arrIn;
  if (arr.size() != 2) {
    res.message = "请选择两个计算列";
    return res;
  }
  const relations::TwoColumns tc = relations::summarise(arr);
  const Tcalcarr& st = tc.st;
  if (tc.nx != tc.ny) {
    res.message = "两列数值数量不相同";
    return res;
  }
  const int n = tc.nx;
  const std::string kConst = "标准差=0,不能计算相关系数。";
  // a constant column: every value the same (not a standard deviation that
  // happens to come out as exactly 0)
  if (st.maxval[1] == st.minval[1] || st.maxval[2] == st.minval[2]) {
    res.message = kConst;
    return res;
  }
  const Decimals& dec = env.dec;
  const std::vector<double>& xv = arr[0].v;
  const std::vector<double>& yv = arr[1].v;

  long double coef = 0;
  TestOut test;
  std::string title;
  if (method == CorrMethod::Pearson || method == CorrMethod::Spearman) {
    bool degenerate = false;
    long double r;
    if (method == CorrMethod::Pearson) {
      title = "Pearson相关分析";
      // means and sums of squares in extended precision, so that values far
      // from the origin keep their small deviations
      r = pearsonOf(xv, yv, degenerate);
    } else {
      title = "Spearman相关分析";
      r = pearsonOf(relations::averageRanks(xv), relations::averageRanks(yv), degenerate);
    }
    if (degenerate || !std::isfinite(r)) {
      res.message = kConst;
      return res;
    }
    r = std::clamp(r, -1.0L, 1.0L);
    coef = RoundFloat(dec.test_dec, r);
    test = pearsonTest(r, n, dec);
  } else {
    title = "Kendall相关分析";
    const relations::PairCounts pc = relations::kendallCounts(xv, yv);
    const long double M = static_cast<long double>(static_cast<int64_t>(n) * (n - 1)) / 2;
    const long double tx = relations::tieTerm(xv), ty = relations::tieTerm(yv);
    const long double den = (M - tx) * (M - ty);
    if (!(den > 0)) {
      res.message = kConst;
      return res;
    }
    long double tau = (static_cast<long double>(pc.concordant) - pc.discordant) / std::sqrt(den);
    tau = std::clamp(tau, -1.0L, 1.0L);
    coef = RoundFloat(dec.test_dec, tau);
    const int64_t num = 9 * static_cast<int64_t>(n) * (n - 1);
    const int64_t dd = 4 * static_cast<int64_t>(n) + 10;
    // z from the unrounded tau (only the printed tau is rounded), then P from
    // the rounded z
    const long double z = RoundFloat(dec.test_dec, tau * std::sqrt(static_cast<long double>(num) / dd));
    test.p = RoundFloat(dec.p_dec, NormalTwoTailP(static_cast<double>(z)));
  }

  const int pd = dec.proc_dec;
  std::string s = env.html_head() + ReportEnv::table_open_99();
  s += rep::title("描述性统计量", 3);
  s += rep::heading({columnLabel("X", title_of, arr[0].col), columnLabel("Y", title_of, arr[1].col)});
  s += rep::row("样本量", {std::to_string(st.valcount[1]), std::to_string(st.valcount[2])});
  s += rep::row("最小值", {fmtr(pd, st.minval[1]), fmtr(pd, st.minval[2])});
  s += rep::row("最大值", {fmtr(pd, st.maxval[1]), fmtr(pd, st.maxval[2])});
  s += rep::row("平均数", {fmtr(pd, st.mean[1]), fmtr(pd, st.mean[2])});
  s += rep::row("标准差", {fmtr(pd, st.sd[1]), fmtr(pd, st.sd[2])});
  s += rep::title(title, 3);
  s += rep::spanrow("相关系数r", numtext(coef), 2);
  s += rep::title("相关系数的显著性检验", 3);
  s += rep::spanrow("H0:", "ρ=0,没有线性相关关系", 2);
  if (test.haveP) {
    s += rep::spanrow("P(双侧)", numtext(test.p), 2);
    s += relations::verdictRows({test.p}, "有显著性相关关系", "没有显著性相关关系", 2);
  } else {
    s += rep::spanrow("P(双侧)", "-", 2) + rep::spanrow("α=0.05", "-", 2) +
         rep::spanrow("α=0.01", "-", 2);
  }
  if (test.haveCI) {
    const std::string lo = test.ciKnown ? numtext(test.lo) : "-";
    const std::string hi = test.ciKnown ? numtext(test.hi) : "-";
    s += rep::title("总体相关系数ρ的95%置信区间(" + lo + "," + hi + ")", 3);
  }
  s += relations::reportTail(env);
  res.ok = true;
  res.html = s;
  return res;
}
