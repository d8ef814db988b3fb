/*
 * Computes binomial probabilities and normal-approximation inference for rates, and writes the
 * results as HTML. The table class does its work in the constructor, building the terms outward
 * from the mode, after which its accessors are plain lookups. The four entry functions parse and
 * check their text inputs first and return a refusal at the first bad one, so the arithmetic below
 * the checks can divide freely. Test statistics are rounded before their P is taken, and P is
 * rounded before the decision rows are built. The report environment is shared and supplies the
 * decimals and the page head.
 */
#include "analyses/counts/binomial.h"

#include <algorithm>
#include <cmath>

#include "analyses/counts/distrib_common.h"
#include "app/core/sheet_numtest.h"
#include "numeric/distrib.h"

// ---------------------------------------------------------------- the terms

BinomialTable::BinomialTable(int64_t n, long double p) : n_(std::max<int64_t>(n, 0)) {
  p = std::clamp(p, 0.0L, 1.0L);
  // The most likely count is floor((n + 1)p): n = 10 and p = 0.3 give 3. For p = 1 the formula
  // gives n + 1, which the clamp brings back to n.
  mode_ = std::clamp<int64_t>(static_cast<int64_t>(std::floor((n_ + 1) * p)), 0, n_);
  // Unnormalised terms relative to the mode's (the largest, 1).
  constexpr long double kCut = 1e-40L;
  // The upward list starts with the mode's own term, so the table has at least one entry and the
  // last running sum exists.
  std::vector<long double> up{1.0L}, down;
  // With p = 1 the odds would divide by zero. The mode is then n, and its single term is the whole
  // distribution.
  if (p < 1) {
    const long double q = p / (1 - p);
    long double w = 1;
    for (int64_t i = mode_; i < n_; ++i) {
      // Multiplies by P(i+1)/P(i) = (n - i)/(i + 1) * p/(1 - p), which avoids factorials. For n =
      // 10, p = 0.3, i = 3 the factor is 7 * 0.4286 / 4 = 0.75.
      w = w * (static_cast<long double>(n_ - i) * q) / static_cast<long double>(i + 1);
      // Terms keep shrinking away from the mode, so the rest can be dropped once one is below the
      // cut. The negated test also stops on a NaN.
      if (!(w >= kCut)) break;
      up.push_back(w);
    }
  }
  if (p > 0) {
    const long double r = (1 - p) / p;
    long double w = 1;
    for (int64_t i = mode_; i > 0; --i) {
      // The mirror ratio P(i-1)/P(i): in the same example, 3 * 2.3333 / 8 = 0.875.
      w = w * (static_cast<long double>(i) * r) / static_cast<long double>(n_ - i + 1);
      if (!(w >= kCut)) break;
      down.push_back(w);
    }
  }
  lo_ = mode_ - static_cast<int64_t>(down.size());
  // The upward list includes the mode, hence the minus one.
  hi_ = mode_ + static_cast<int64_t>(up.size()) - 1;
  p_.reserve(down.size() + up.size());
  // The downward terms were collected from the mode outward, so they are copied in reverse to keep
  // the index ascending from lo_.
  p_.assign(down.rbegin(), down.rend());
  p_.insert(p_.end(), up.begin(), up.end());
  const size_t m = p_.size();
  lower_.resize(m);
  upper_.resize(m);
  // Running sums from each end: every sum adds small terms first.
  long double s = 0;
  for (size_t k = 0; k < m; ++k) lower_[k] = (s += p_[k]);
  s = 0;
  for (size_t k = m; k-- > 0;) upper_[k] = (s += p_[k]);
  // Copied out first because the loop below also divides the last running sum. Dividing by this
  // total turns terms relative to the mode into probabilities.
  const long double total = lower_[m - 1];
  for (size_t k = 0; k < m; ++k) {
    p_[k] /= total;
    // The two running sums add in different orders, so rounding could leave one slightly above 1
    // after the division.
    lower_[k] = std::min(lower_[k] / total, 1.0L);
    upper_[k] = std::min(upper_[k] / total, 1.0L);
  }
}

long double BinomialTable::P(int64_t i) const {
  // Zero covers both the dropped tails and counts outside 0 to n.
  return i < lo_ || i > hi_ ? 0.0L : p_[static_cast<size_t>(i - lo_)];
}

long double BinomialTable::lower(int64_t i) const {
  if (i < lo_) return 0;
  if (i > hi_) return 1;
  return lower_[static_cast<size_t>(i - lo_)];
}

// Includes i itself, as the lower sum does, so the two together make 1 + P(i) apart from rounding.
long double BinomialTable::upper(int64_t i) const {
  if (i < lo_) return 1;
  if (i > hi_) return 0;
  return upper_[static_cast<size_t>(i - lo_)];
}

// ---------------------------------------------------------------- the tabs

using distrib::closeReport;

AnalysisResult binomialProbabilities(const std::string& spi, const std::string& sn,
                                     const std::string& sx, bool all, ReportEnv& env) {
  long double pi = 0;
  int n = 0, x = 0;
  if (!readNumber(spi, pi)) return refuse("请输入有效总体概率");
  if (pi < 0 || pi > 1) return refuse("概率为0~1之间小数");
  if (!readInteger(sn, n)) return refuse("请输入有效样本数");
  if (!readInteger(sx, x)) return refuse("请输入有效样本阳性数");
  // Also rules out a negative n, since no x can then satisfy both tests. n = 0 with x = 0 passes
  // and gives a single row.
  if (x < 0 || x > n) return refuse("阳性数应该小于等于样本数");

  const int pd = env.dec.p_dec;
  const BinomialTable t(n, pi);
  std::string s = env.html_head() + "<br>" + ReportEnv::table_open_99() +
                  rep::title("二项分布概率", 4) +
                  "<tr><td>阳性数(X)</td><td>P(X)</td><td>累积概率(0~X)</td>"
                  "<td>累积概率(X~n)</td></tr>";
  auto row = [&](int64_t i) {
    s += "<tr><td>" + std::to_string(i) + "</td><td>" + fmtr(pd, t.P(i)) + "</td><td>" +
         fmtr(pd, t.lower(i)) + "</td><td>" + fmtr(pd, t.upper(i)) + "</td></tr>";
  };
  if (!all) {
    row(x);
  } else if (int64_t(n) + 1 <= kBinomialMaxRows) {
    for (int64_t i = 0; i <= n; ++i) row(i);
  } else {
    // The rows whose probability prints as nonzero lie together around the
    // mode; when they are too many, the rows centred on the mode.
    const int64_t m = t.mode();
    auto shows = [&](int64_t i) { return RoundFloat(pd, t.P(i)) != 0; };
    int64_t a = m, b = m;
    // If even the mode rounds to zero, this starts false and the window centred on the mode is
    // used.
    bool fits = shows(m);
    while (fits && a > 0 && shows(a - 1)) {
      --a;
      // Growth stops as soon as the range is one row too long, which also skips the upward loop.
      fits = b - a + 1 <= kBinomialMaxRows;
    }
    while (fits && b < n && shows(b + 1)) {
      ++b;
      fits = b - a + 1 <= kBinomialMaxRows;
    }
    std::string note;
    if (fits) {
      note = "注：共" + std::to_string(int64_t(n) + 1) + "行，仅列出X=" + std::to_string(a) + "~" +
             std::to_string(b) + "，其余各行的P(X)四舍五入到" + std::to_string(pd) +
             "位小数均为0。";
    } else {
      a = std::max<int64_t>(0, m - kBinomialMaxRows / 2);
      b = std::min<int64_t>(n, a + kBinomialMaxRows - 1);
      // Moves the start back when the right end was cut at n, so the window keeps its full length.
      // With a limit of 100, n = 1000 and mode 990, a is 940, b is cut to 1000 and a becomes 901.
      a = std::max<int64_t>(0, b - kBinomialMaxRows + 1);
      note = "注：共" + std::to_string(int64_t(n) + 1) + "行，仅列出众数附近X=" +
             std::to_string(a) + "~" + std::to_string(b) + "的" +
             std::to_string(kBinomialMaxRows) + "行。";
    }
    for (int64_t i = a; i <= b; ++i) row(i);
    s += rep::title(note, 4);
  }
  AnalysisResult r;
  r.ok = true;
  r.html = s + closeReport(env);
  return r;
}

RateInterval binomialInterval(const std::string& slevel, const std::string& sn,
                              const std::string& sx, ReportEnv& env) {
  RateInterval out;
  long double c = 0;
  int n = 0, x = 0;
  if (!readNumber(slevel, c)) return {refuse("请输入有效样可信度"), {}};
  // Half of the probability outside the interval: a level of 0.95 leaves 0.025. The check below
  // also refuses a level so near 1 that this is no longer positive as a double.
  const double tail = static_cast<double>((1 - c) * 0.5L);
  if (!(c > 0 && c < 1) || !(tail > 0)) return {refuse(distrib::kLevelRange), {}};
  if (!readInteger(sn, n)) return {refuse("请输入有效样本数"), {}};
  if (!readInteger(sx, x)) return {refuse("请输入有效样本阳性数"), {}};
  if (x < 0 || x > n) return {refuse("阳性数应该小于等于样本数"), {}};
  if (n == 0) return {refuse("样本数应大于0"), {}};

  const long double p = static_cast<long double>(x) / n;
  const long double se = RoundFloat(env.dec.test_dec, std::sqrt((1 - p) * p / n));
  const long double z = RoundFloat(env.dec.p_dec, std::fabs(InverseNormal(tail)));
  // Limits are percentages with two decimals. For 20 of 100, the error 0.04 and z = 1.96 give
  // 12.16 and 27.84.
  const long double lower = RoundFloat(2, (p - se * z) * 100);
  const long double upper = RoundFloat(2, (p + se * z) * 100);
  out.box = "(" + numtext(lower) + "%," + numtext(upper) + "%)";
  out.res.ok = true;
  out.res.html = env.html_head() + "<br>" + env.example_note + "</table></body></html>";
  // The note has just been written into this report, so it is cleared to keep it out of the next
  // one.
  env.example_note.clear();
  return out;
}

AnalysisResult binomialOneSample(const std::string& spi0, const std::string& sn,
                                 const std::string& sx, bool countMode, ReportEnv& env) {
  long double pi0 = 0, p = 0;
  int n = 0, x = 0;
  if (!readNumber(spi0, pi0)) return refuse("请输入有效总体阳性概率");
  if (pi0 < 0 || pi0 > 1) return refuse("概率为0~1之间小数");
  if (!readInteger(sn, n)) return refuse("请输入有效样本数");
  // The same text argument holds a count or a rate, depending on this flag. Only a count can be
  // checked against n.
  if (countMode) {
    if (!readInteger(sx, x)) return refuse("请输入有效样本阳性数");
    if (x < 0 || x > n) return refuse("阳性数应该小于等于样本数");
  } else {
    if (!readNumber(sx, p)) return refuse("请输入有效样本阳性概率");
    if (p < 0 || p > 1) return refuse("概率为0~1之间小数");
  }
  if (n <= 0) return refuse("样本数应大于0");
  // Either end makes the standard error below zero, and z would divide by it.
  if (pi0 == 0 || pi0 == 1) return refuse("总体阳性概率应大于0且小于1");
  if (countMode) p = static_cast<long double>(x) / n;

  // The standard error uses the population rate, not the sample's. For a rate of 0.6 against 0.5
  // with n = 100, z = 0.1 / 0.05 = 2.
  const long double z =
      RoundFloat(env.dec.test_dec, (p - pi0) / std::sqrt(pi0 * (1 - pi0) / n));
  const long double P = RoundFloat(env.dec.p_dec, NormalTwoTailP(static_cast<double>(z)));
  std::string s = env.html_head() + "</table>" + "<br>" + ReportEnv::table_open_99() +
                  rep::title("样本率与总体率比较", 2) + rep::title("正态近似法", 2) +
                  rep::row("总体概率", numtext(pi0));
  if (countMode)
    s += rep::row("样本量", std::to_string(n)) + rep::row("样本阳性数", std::to_string(x));
  else
    s += rep::row("样本阳性概率", numtext(p));
  s += rep::row("z", numtext(z)) + rep::row("P(双侧)", numtext(P)) +
       rep::decisionRows(P, 1, {0.05L});
  AnalysisResult r;
  r.ok = true;
  r.html = s + closeReport(env);
  return r;
}

AnalysisResult binomialTwoSamples(const std::string& sn1, const std::string& sx1,
                                  const std::string& sn2, const std::string& sx2,
                                  ReportEnv& env) {
  int n1 = 0, x1 = 0, n2 = 0, x2 = 0;
  if (!readInteger(sn1, n1)) return refuse("请输入有效样本量1");
  if (!readInteger(sx1, x1)) return refuse("请输入有效样本阳性数1");
  if (!readInteger(sn2, n2)) return refuse("请输入有效样本量2");
  if (!readInteger(sx2, x2)) return refuse("请输入有效样本阳性数2");
  if (x1 < 0 || x1 > n1) return refuse("阳性数1应该小于等于样本数1");
  if (x2 < 0 || x2 > n2) return refuse("阳性数2应该小于等于样本数2");
  if (n1 == 0) return refuse("样本数1应大于0");
  if (n2 == 0) return refuse("样本数2应大于0");
  const long double p1 = static_cast<long double>(x1) / n1;
  const long double p2 = static_cast<long double>(x2) / n2;
  // The counts are widened before adding, so two large samples can't overflow int.
  const long double pc =
      (static_cast<long double>(x1) + x2) / (static_cast<long double>(n1) + n2);
  // Happens when both samples have no positives or nothing but positives, which leaves no variance
  // to divide by.
  if (pc == 0 || pc == 1) return refuse("两样本阳性率均为0或均为1，无法比较");

  // The pooled rate supplies the variance for both samples. For 30 of 100 against 20 of 100 it is
  // 0.25, and z = 0.1 / 0.0612 = 1.63.
  const long double z = RoundFloat(
      env.dec.test_dec,
      (p1 - p2) / std::sqrt(pc * (1 - pc) * (1.0L / n1 + 1.0L / n2)));
  const long double P = RoundFloat(env.dec.p_dec, NormalTwoTailP(static_cast<double>(z)));
  const std::string s =
      env.html_head() + "</table>" + "<br>" + ReportEnv::table_open_99() +
      rep::title("二项分布两样本率的比较", 2) + rep::row("样本数1", std::to_string(n1)) +
      rep::row("阳性数1", std::to_string(x1)) + rep::row("样本数2", std::to_string(n2)) +
      rep::row("阳性数2", std::to_string(x2)) + rep::row("z", numtext(z)) +
      rep::row("P(双侧)", numtext(P)) + rep::decisionRows(P, 1, {0.05L});
  AnalysisResult r;
  r.ok = true;
  r.html = s + closeReport(env);
  return r;
}
