/*
 * Turns typed text into Poisson results: a listing of probabilities, an interval for a count, and
 * z tests of one or two samples. PoissonTable computes its terms and both running sums once, in
 * the constructor, and the listing only looks them up. The page functions check their inputs in
 * order and return at the first failure, so a single message comes back. Both tests round z first
 * and take P from the rounded value, so the printed figures agree. A successful report takes the
 * pending example note from env and empties it.
 */
#include "analyses/counts/poisson.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "analyses/counts/distrib_common.h"
#include "app/core/sheet_numtest.h"
#include "numeric/decimal_text.h"
#include "numeric/distrib.h"

// ---------------------------------------------------------------- the terms

PoissonTable::PoissonTable(long double lambda) {
  lambda = std::clamp(lambda, 0.0L, kPoissonMaxLambda);
  // e^-1000 is about 5e-435: well inside the extended range.
  long double p = std::exp(-lambda);
  // P(0) is stored unconditionally, so the table is never empty and lower() can rely on back().
  p_.push_back(p);
  // The x <= lambda part carries the loop through the rising terms, which for a large λ start far
  // below 1e-45; past λ the terms fall and the size test ends it. With λ = 0 the terms are 1 and
  // 0.
  for (int x = 1; x <= lambda || p >= 1e-45L; ++x) {
    // Each term follows from the one before, without factorials: λ = 2 gives 0.1353, then times
    // 2/1 = 0.2707, times 2/2 = 0.2707, times 2/3 = 0.1804.
    p = p * lambda / x;
    p_.push_back(p);
  }
  const size_t m = p_.size();
  lower_.resize(m);
  upper_.resize(m);
  long double s = 0;
  for (size_t k = 0; k < m; ++k) lower_[k] = std::min(s += p_[k], 1.0L);
  s = 0;
  // Summing from the far end adds the tiny terms first; taking 1 minus the lower sum would lose
  // them to cancellation. The test comes before the decrement because k is unsigned and could not
  // go below 0.
  for (size_t k = m; k-- > 0;) upper_[k] = std::min(s += p_[k], 1.0L);
}

long double PoissonTable::P(int x) const {
  return x < 0 || x >= size() ? 0.0L : p_[static_cast<size_t>(x)];
}

long double PoissonTable::lower(int x) const {
  if (x < 0) return 0;
  // Beyond the stored terms nothing noticeable is added, so the last sum stands for every larger
  // x.
  return x >= size() ? lower_.back() : lower_[static_cast<size_t>(x)];
}

long double PoissonTable::upper(int x) const {
  if (x < 0) return 1;
  return x >= size() ? 0.0L : upper_[static_cast<size_t>(x)];
}

// ---------------------------------------------------------------- the tabs

using distrib::closeReport;

namespace {

// Twelve fixed decimals, leading zero.
std::string fixed12(long double v) {
  return dtext::fixed(RoundFloat(12, v), 12);
}

}  // namespace

AnalysisResult poissonProbabilities(bool byLambda, const std::string& slambda,
                                    const std::string& spi, const std::string& sn,
                                    ReportEnv& env) {
  long double lambda = 0;
  if (byLambda) {
    if (!readNumber(slambda, lambda)) return refuse("请输入有效总体均数λ");
  } else {
    long double pi = 0;
    int n = 0;
    if (!readNumber(spi, pi)) return refuse("请输入有效总体概率π");
    if (!readInteger(sn, n)) return refuse("请输入有效样本数");
    if (pi < 0 || pi > 1) return refuse("概率为0~1之间小数");
    // The sign of n is not checked here: with π above 0 a negative n makes λ negative and is
    // refused below.
    lambda = n * pi;
  }
  if (lambda > kPoissonMaxLambda) return refuse("请按正态分布计算，本方法不适用。");
  if (lambda < 0) return refuse("总体均数λ不能为负数");

  const PoissonTable t(lambda);
  std::string s = env.html_head() + "<br>" + ReportEnv::table_open_99() +
                  rep::title("Poisson分布概率", 4) +
                  "<tr><td>阳性数(X)</td><td>P(X)</td><td>累积概率(0~X)</td>"
                  "<td>累积概率(X~n)</td></tr>";
  int x = 0;
  for (;; ++x) {
    const long double p = t.P(x);
    s += "<tr><td>" + std::to_string(x) + "</td><td>" + fixed12(p) + "</td><td>" +
         fixed12(t.lower(x)) + "</td><td>" + fixed12(t.upper(x)) + "</td></tr>";
    // Rows run at least up to λ, so small probabilities before the peak do not end the listing,
    // and then through the first one below 1e-9. For λ = 1, P(11) is about 9.2e-9 and P(12) about
    // 7.7e-10, so 12 is the last single row and the closing row starts at 13.
    if (!(x + 1 <= lambda || p >= 1e-9L)) break;
  }
  // the tail beyond the last row: P(X > x)
  const long double tail = t.upper(x + 1);
  // The closing row stands for all larger counts together, so its probability and its upper sum
  // are the same number and its lower sum is 1.
  s += "<tr><td>" + std::to_string(x + 1) + "~</td><td>" + fixed12(tail) + "</td><td>" +
       fixed12(1) + "</td><td>" + fixed12(tail) + "</td></tr>";
  AnalysisResult r;
  r.ok = true;
  r.html = s + closeReport(env);
  return r;
}

namespace {

// The textbook limits (95% lower, 95% upper, 99% lower, 99% upper) of the
// counts 0 to 50.  Printed tables carry 9.4 for the lower 95% limit of 16,
// out of order between 8.4 and 9.9; the exact limit is 9.15, stored as 9.1.
const char* const kLimits[51][4] = {
    {"0.0", "3.7", "0.0", "5.3"},    // 0
    {"0.1", "5.6", "0.0", "7.4"},    // 1
    {"0.2", "7.2", "0.1", "9.3"},    // 2
    {"0.6", "8.8", "0.3", "11.0"},   // 3
    {"1.0", "10.2", "0.6", "12.6"},  // 4
    {"1.6", "11.7", "1.0", "14.1"},  // 5
    {"2.2", "13.1", "1.5", "15.6"},  // 6
    {"2.8", "14.4", "2.0", "17.1"},  // 7
    {"3.4", "15.8", "2.5", "18.5"},  // 8
    {"4.0", "17.1", "3.1", "20.0"},  // 9
    {"4.7", "18.4", "3.7", "21.3"},  // 10
    {"5.4", "19.7", "4.3", "22.6"},  // 11
    {"6.2", "21.0", "4.9", "24.0"},  // 12
    {"6.9", "22.3", "5.5", "25.4"},  // 13
    {"7.7", "23.5", "6.2", "26.7"},  // 14
    {"8.4", "24.8", "6.8", "28.1"},  // 15
    {"9.1", "26.0", "7.5", "29.4"},  // 16
    {"9.9", "27.2", "8.2", "30.7"},  // 17
    {"10.7", "28.4", "8.9", "32.0"}, // 18
    {"11.5", "29.6", "9.6", "33.3"}, // 19
    {"12.2", "30.8", "10.3", "34.6"},// 20
    {"13.0", "32.0", "11.0", "35.9"},// 21
    {"13.8", "33.2", "11.8", "37.2"},// 22
    {"14.6", "34.4", "12.5", "38.4"},// 23
    {"15.4", "35.6", "13.2", "39.7"},// 24
    {"16.2", "36.8", "14.0", "41.0"},// 25
    {"17.0", "38.0", "14.7", "42.2"},// 26
    {"17.8", "39.2", "15.4", "43.5"},// 27
    {"18.6", "40.4", "16.2", "44.8"},// 28
    {"19.4", "41.6", "17.0", "46.0"},// 29
    {"20.2", "42.8", "17.7", "47.2"},// 30
    {"21.0", "44.0", "18.5", "48.4"},// 31
    {"21.8", "45.1", "19.3", "49.6"},// 32
    {"22.7", "46.3", "20.0", "50.8"},// 33
    {"23.5", "47.5", "20.8", "52.1"},// 34
    {"24.3", "48.7", "21.6", "53.3"},// 35
    {"25.1", "49.8", "22.4", "54.5"},// 36
    {"26.0", "51.0", "23.2", "55.7"},// 37
    {"26.8", "52.2", "24.0", "56.9"},// 38
    {"27.7", "53.3", "24.8", "58.1"},// 39
    {"28.6", "54.5", "25.6", "59.3"},// 40
    {"29.4", "55.6", "26.4", "60.5"},// 41
    {"30.3", "56.8", "27.2", "61.7"},// 42
    {"31.1", "57.9", "28.0", "62.9"},// 43
    {"32.0", "59.0", "28.8", "64.1"},// 44
    {"32.8", "60.2", "29.6", "65.3"},// 45
    {"33.6", "61.3", "30.4", "66.5"},// 46
    {"34.5", "62.5", "31.2", "67.7"},// 47
    {"35.3", "63.6", "32.0", "68.9"},// 48
    {"36.1", "64.8", "32.8", "70.1"},// 49
    {"37.0", "65.9", "33.6", "71.3"},// 50
};

}  // namespace

std::string poissonLimitCell(int row, int col) {
  static const char* const heads[kPoissonGridCols] = {"Possion", "0.95下", "0.95上", "0.99下",
                                                      "0.99上"};
  if (row < 0 || row >= kPoissonGridRows || col < 0 || col >= kPoissonGridCols) return {};
  if (row == 0) return heads[col];
  // The grid may have more rows than the table has counts; those stay blank, and this test keeps
  // the index into kLimits within its 51 entries.
  if (row > 51) return {};
  if (col == 0) return std::to_string(row - 1);
  // Row 0 holds the headings and column 0 the counts, hence the two shifts: row 17, column 1 is
  // the lower 95% limit of the count 16, "9.1".
  return kLimits[row - 1][col - 1];
}

CountInterval poissonInterval(const std::string& slevel, const std::string& sx,
                              const GridCell& grid, ReportEnv& env) {
  CountInterval out;
  long double c = 0, x = 0;
  if (!readNumber(slevel, c)) return {refuse("请输入有效样可信度"), {}, {}};
  const double tail = static_cast<double>((1 - c) * 0.5L);
  // Written as negated comparisons so that a NaN level would be refused too.
  if (!(c > 0 && c < 1) || !(tail > 0)) return {refuse(distrib::kLevelRange), {}, {}};
  if (!readNumber(sx, x)) return {refuse("请输入有效总体均数"), {}, {}};
  if (x < 0) return {refuse("总体均数不能为负数"), {}, {}};

  // Counts up to 50 at the two tabled levels are looked up; a fractional
  // count takes the row of the next whole count (the normal approximation
  // would give 3.2 a negative lower limit).  Larger counts and other levels
  // take the normal approximation.
  if (x <= 50 && (c == 0.95L || c == 0.99L)) {
    // The added 1 skips the heading row. A count of 3.2 rounds up to 4 and reads row 5, which at
    // 95% is 1.0 to 10.2 in kLimits.
    const int row = static_cast<int>(std::ceil(x)) + 1;
    const int col = c == 0.95L ? 1 : 3;
    // The limits are read through the caller's grid rather than from kLimits, so the box shows
    // what that grid holds.
    out.box = "(" + grid(row, col) + "," + grid(row, col + 1) + ")";
    out.method = "查表法";
  } else {
    const int pd = env.dec.p_dec;
    // The absolute value makes the sign of the quantile irrelevant. With z = 1.96 a count of 100
    // has a half-width of 10*1.96 = 19.6, giving 80.4 to 119.6.
    const long double z = RoundFloat(pd, std::fabs(InverseNormal(tail)));
    const long double half = std::sqrt(x) * z;
    out.box = "(" + fmtr(pd, x - half) + "," + fmtr(pd, x + half) + ")";
    out.method = "正态近似法";
  }
  out.res.ok = true;
  // The html carries no result rows: the interval goes out in box and method, and the report only
  // delivers the pending note.
  out.res.html = env.html_head() + "<br>" + env.example_note + "</table></body></html>";
  env.example_note.clear();
  return out;
}

AnalysisResult poissonOneSample(const std::string& spi, const std::string& sn,
                                const std::string& sx, ReportEnv& env) {
  long double pi = 0;
  int n = 0, x = 0;
  if (!readNumber(spi, pi)) return refuse("请输入有效总体阳性概率");
  if (!readInteger(sn, n)) return refuse("请输入有效样本数");
  if (!readInteger(sx, x)) return refuse("请输入有效样本阳性数");
  // This also rejects a negative n, because no x of 0 or more can then be within it.
  if (x < 0 || x > n) return refuse("阳性数应该小于等于样本数");
  if (pi < 0 || pi > 1) return refuse("概率为0~1之间小数");
  const long double lambda = n * pi;
  // λ is the variance under the hypothesis and its root divides below; n = 0 or π = 0 ends here.
  if (lambda == 0) return refuse("总体均数nπ为0，无法计算");

  // With n = 1000, π = 0.01 and x = 16, λ is 10 and z = 6/3.162, about 1.90.
  const long double z = RoundFloat(env.dec.test_dec, (x - lambda) / std::sqrt(lambda));
  const long double P = RoundFloat(env.dec.p_dec, NormalTwoTailP(static_cast<double>(z)));
  const std::string s =
      env.html_head() + "</table>" + "<br>" + ReportEnv::table_open_99() +
      rep::title("Poisson分布样本率与总体率比较", 2) + rep::title("正态近似法", 2) +
      rep::row("总体概率", numtext(pi)) + rep::row("样本量", std::to_string(n)) +
      rep::row("样本阳性数", std::to_string(x)) + rep::row("z", numtext(z)) +
      rep::row("P(双侧)", numtext(P)) + rep::decisionRows(P, 1, {0.05L});
  AnalysisResult r;
  r.ok = true;
  r.html = s + closeReport(env);
  return r;
}

AnalysisResult poissonTwoSamples(const std::string& sn1, const std::string& sx1,
                                 const std::string& sn2, const std::string& sx2,
                                 ReportEnv& env) {
  int n1 = 0, x1 = 0, n2 = 0, x2 = 0;
  if (!readInteger(sn1, n1)) return refuse("请输入有效观察单位数1");
  if (!readInteger(sx1, x1)) return refuse("请输入有效样本计数1");
  if (!readInteger(sn2, n2)) return refuse("请输入有效观察单位数2");
  if (!readInteger(sx2, x2)) return refuse("请输入有效样本计数2");
  if (x1 < 0 || x2 < 0) return refuse("样本计数不能为负数");
  if (n1 <= 0 || n2 <= 0) return refuse("观察单位数应大于0");
  // Widened before adding, so two counts near the int limit cannot overflow.
  const int64_t sum = int64_t(x1) + x2;
  if (sum <= 5) return refuse("X1+X2≤5，不适用本方法");

  long double z;
  // Equal observation units cancel out, so the counts are compared directly: 30 against 15 gives
  // 15/sqrt(45), about 2.24. Below a total of 20 the corrected form applies, and 10 against 4
  // gives (6 - 1)/sqrt(14), about 1.34.
  if (n1 == n2) {
    const long double d = static_cast<long double>(x1) - x2;
    if (sum >= 20) {
      z = d / std::sqrt(static_cast<long double>(sum));
    } else {
      // The continuity correction brings the difference towards 0, never
      // past it: 5 against 5 stays at z = 0.
      z = std::max(std::fabs(d) - 1, 0.0L) / std::sqrt(static_cast<long double>(sum));
    }
  } else {
    // Rates per unit; no correction (one count less is not one unit less).
    const long double r1 = static_cast<long double>(x1) / n1, r2 = static_cast<long double>(x2) / n2;
    // A rate x/n has the estimated variance x/n², that is r/n. Counts 30 in 10 units and 20 in 20
    // units give rates 3 and 1, v = 0.3 + 0.05 = 0.35 and z about 3.38. The total above 5 keeps v
    // positive.
    const long double v = r1 / n1 + r2 / n2;
    z = (r1 - r2) / std::sqrt(v);
  }
  z = RoundFloat(env.dec.test_dec, z);
  const long double P = RoundFloat(env.dec.p_dec, NormalTwoTailP(static_cast<double>(z)));
  const std::string s =
      env.html_head() + "</table>" + "<br>" + ReportEnv::table_open_99() +
      rep::title("Poisson分布两样本均数的比较", 2) + rep::row("观察单位数1", std::to_string(n1)) +
      rep::row("样本计数1", std::to_string(x1)) + rep::row("观察单位数2", std::to_string(n2)) +
      rep::row("样本计数2", std::to_string(x2)) + rep::row("z", numtext(z)) +
      rep::row("P(双侧)", numtext(P)) + rep::decisionRows(P, 1, {0.05L});
  AnalysisResult r;
  r.ok = true;
  r.html = s + closeReport(env);
  return r;
}
