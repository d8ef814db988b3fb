// Exact decimal arithmetic: decimal values, shown digits, differences, sums
// and the summaries refined from them, in the procedures' reports too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analyses/measurement/anova.h"
#include "analyses/measurement/decimal_arith.h"
#include "analyses/measurement/descriptive.h"
#include "analyses/measurement/homogeneity.h"
#include "analyses/measurement/normality.h"
#include "analyses/measurement/report_fixture.h"
#include "analyses/measurement/scrambled_decimals.h"
#include "analyses/measurement/sorted_runs.h"
#include "analyses/measurement/ttest.h"

namespace {

// The sum of the middle values (positions 5,000 to 94,999) of a sorted
// column of 100,000 two-decimal values.  Python, exact integers:
//   r = sorted(5000 + (i*7919) % 9973 + (10**9 if i % 10 == 0 and wide else 0) for i in range(100000))
//   sum(r[5000:95000])  ->  898746732 (narrow), 5000909820775 (wide)
TEST(DecimalArith, DecimalSumOfRangeIsTheDecimalSum) {
  meas::SortedRuns runs;
  meas::sortedRuns(scrambledDecimals(100000), runs);
  ASSERT_EQ(runs.scale, 2);
  // exact integer sum, one rounding and one exact division
  EXPECT_EQ(meas::decimalSumOfRange(runs, 5000, 95000), 898746732.0L / 100.0L);
  EXPECT_EQ(meas::decimalSumOfRange(runs, 0, 0), 0.0L);
  EXPECT_EQ(meas::decimalSumOfRange(runs, 0, 1), 50.0L);   // the smallest value, 50.00

  // the same range of a column too wide for digits: extended-precision sums
  meas::sortedRuns(scrambledDecimals(100000, 1e7), runs);
  ASSERT_EQ(runs.scale, -1);
  const long double exact = 5000909820775.0L / 100.0L;
  EXPECT_NEAR(static_cast<double>(meas::decimalSumOfRange(runs, 5000, 95000) / exact - 1), 0.0, 1e-17);
}

// decimalColumns takes a column of decimals of one scale the short way; each
// value must still be decimalValue's, bit for bit: typed decimals, sums of
// decimals (a unit or two off the typed value's double), 12 places, up to 15
// digits, signed zeros, and columns that must take the long way; short
// columns, and columns long enough to be taken on threads of their own.
TEST(DecimalArith, DecimalColumnsAreDecimalValues) {
  for (const size_t rows : {size_t{5000}, meas::kThreadedDecimals / 8}) {
    SCOPED_TRACE(rows);
    std::mt19937_64 g(21);
    std::normal_distribution<double> nd(0, 1);
    auto make = [&](auto fn) {
      std::vector<double> v(rows);
      for (auto& x : v) x = fn();
      return v;
    };
    auto digits = [&](long long range) {   // an integer in (-range, range)
      return static_cast<double>(static_cast<long long>(g() % (2 * range - 1)) - (range - 1));
    };
    const std::vector<std::vector<double>> columns = {
        make([&] { return digits(100000) / 100; }),
        make([&] { return (1e10 + digits(100000)) / 100; }),
        make([&] { return digits(1000) / 10 + digits(1000) / 10; }),   // sums of one-place decimals
        make([&] { return digits(1000) / 100 * 3; }),
        make([&] { return digits(1000000000000) / 1e12; }),
        make([&] { return digits(1000000000000000) / 1e3; }),            // 15 digits
        make([&] { return digits(1000000000000000) / 1e12; }),
        make([&] { return g() % 3 == 0 ? -0.0 : digits(50); }),
        make([&] { return nd(g); }),                                      // no scale: the long way
        make([&] { return digits(1000) / 1e13; }),                        // 13 places
        make([&] { return digits(100) * 1e20; }),
    };
    Tcolarr arr;
    for (const auto& v : columns) arr.push_back(dataColumn(static_cast<int>(arr.size()) + 1, v));
    const meas::DecimalColumns xs = meas::decimalColumns(arr);
    ASSERT_EQ(xs.size(), columns.size());
    for (size_t j = 0; j < columns.size(); ++j) {
      ASSERT_EQ(xs[j].size(), columns[j].size());
      for (size_t i = 0; i < columns[j].size(); ++i) {
        const long double expect = meas::decimalValue(columns[j][i]);
        ASSERT_EQ(xs[j][i], expect) << "column " << j << " value " << columns[j][i];
        ASSERT_EQ(std::signbit(xs[j][i]), std::signbit(expect)) << "column " << j;
      }
    }
  }
}

// Differences of typed decimal numbers come out as the decimal difference:
// the binary forms of 1.1 and 1.0 differ by 0.1 + 8.9e-17, those of 3.3 and
// 3.2 by 0.1 - 3.6e-16; both must be the same number.
TEST(DecimalArith, DecimalDifference) {
  const long double tenth = meas::decimalDifference(1.1, 1.0);
  const struct {
    double a, b;
    long double expect;   // exact decimal difference, as long double
  } cases[] = {
      {3.3, 3.2, tenth},
      {2.2, 2.1, tenth},
      {100.1, 100.0, meas::decimalDifference(0.3, 0.2)},
      {5, 3, 2},
      {-1.5, 2.25, -3.75L},
      {2e12 + 3, 1e12, 1e12 + 3},
      {1e20, 3e19, 7e19L},
      {0.1, 0.1, 0},
      {0, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(meas::decimalDifference(c.a, c.b), c.expect) << c.a << " " << c.b;
  EXPECT_NEAR(static_cast<double>(tenth), 0.1, 1e-18);
  // Differences below the 15th significant digit of the larger value stay.
  EXPECT_NEAR(static_cast<double>(meas::decimalDifference(1.00000000000001, 1.0)), 1e-14, 1e-28);
  // Small values keep their own digits.
  EXPECT_NEAR(static_cast<double>(meas::decimalDifference(3.3e-20, 3.2e-20)), 1e-21, 1e-35);
}

// A double sum that is zero up to the rounding of its values.
TEST(DecimalArith, SumIsZero) {
  const std::vector<double> noisy{-0.1, -0.2, 0.3};
  EXPECT_NE(noisy[0] + noisy[1] + noisy[2], 0.0);   // binary noise
  EXPECT_TRUE(meas::sumIsZero(noisy, noisy[0] + noisy[1] + noisy[2]));
  EXPECT_TRUE(meas::sumIsZero({-1, 0, 1}, 0));
  EXPECT_FALSE(meas::sumIsZero({1e15, -1e15 + 1}, 1));
  EXPECT_FALSE(meas::sumIsZero({1e-20, 2e-20}, 3e-20));
  EXPECT_FALSE(meas::sumIsZero({0.1, 0.2}, 0.30000000000000004));
}

TEST(DecimalArith, DecimalValue) {
  EXPECT_EQ(meas::decimalValue(100000001.13), 10000000113.0L / 100);
  EXPECT_EQ(meas::decimalValue(-0.1), -1.0L / 10);
  EXPECT_EQ(meas::decimalValue(0), 0.0L);
  EXPECT_EQ(meas::decimalValue(1e300), static_cast<long double>(1e300));
  EXPECT_EQ(meas::decimalValue(5e-324), static_cast<long double>(5e-324));
}

// The decimal of 15 significant digits a double stands for, at the edges of
// the decimal exponent (just below and at a power of ten, where the digit
// count steps) and at ties (half away from zero).  Expected: the C library's
// reading of the decimal text (strtold), an independent conversion.  Values
// whose 15th digit lies beyond 27 decimals, or above 10^42, stand as the
// double itself (nullptr).
TEST(DecimalArith, DecimalValueAtExponentEdgesAndTies) {
  const struct {
    double x;
    const char* decimal;
  } cases[] = {
      {0.1, "0.1"},
      {123456.789012345678, "123456.789012346"},
      {std::nextafter(1.0, 0.0), "1"},              // 0.99999999999999989 -> 1
      {std::nextafter(1.0, 2.0), "1"},
      {1e23, "1e23"},                               // the double lies just below 10^23
      {std::nextafter(1e15, 0.0), "1e15"},
      {1000000000000005.0, "1.00000000000001e15"},  // tie: away from zero
      {-1000000000000005.0, "-1.00000000000001e15"},
      {1000000000000015.0, "1.00000000000002e15"},  // tie, odd neighbour
      {2.5e-5, "2.5e-5"},
      {-7.77e-13, "-7.77e-13"},
      {9.99999999999999e41, "9.99999999999999e41"},
      {-7.77e-300, nullptr},
      {1e-310, nullptr},                            // subnormal
      {1.7976931348623157e308, nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(meas::decimalValue(c.x),
              c.decimal ? std::strtold(c.decimal, nullptr) : static_cast<long double>(c.x))
        << (c.decimal ? c.decimal : "as double");
}

// The value a number shows with 15 digits, as printing and reading it back
// give it (the C library's "%.15Lg" and strtold, the independent reference):
// exact ties go to the even digit there, unlike decimalValue; where the fast
// reading cannot decide it says so instead of guessing.
TEST(DecimalArith, ShownDecimalAgreesWithPrinting) {
  const double cases[] = {0.1,      -2.675,   1234.5678,          99999.995,
                          1e-12,    -7.77e-9, 999999999999999.0,  0.30000000000000004,
                          123456.789012345678, 12345678901234.25,  -12345678901234.75};
  int decided = 0;
  for (double x : cases) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.15Lg", static_cast<long double>(x));
    long double shown = -1;
    if (meas::shownDecimal(x, shown)) {
      ++decided;
      EXPECT_EQ(shown, std::strtold(buf, nullptr)) << buf;
    }
  }
  EXPECT_GE(decided, 9);   // only the two exact ties need printing
  long double shown = 7;
  EXPECT_FALSE(meas::shownDecimal(12345678901234.25, shown));
  EXPECT_FALSE(meas::shownDecimal(1e300, shown));
  EXPECT_EQ(shown, 7);
}

// The one-pass summary gives calcarr1's counts, titles and extremes and the
// decimal sums of refineSummary, down to the bit, also where a column keeps
// its double sums (values near the end of the double range), where a column
// is empty and where fewer values count than the column holds.
TEST(DecimalArith, SummarizeColumnsEqualsCalcarrThenRefine) {
  auto col = [](int c, std::vector<double> v, int n = -1) {
    TColumn t;
    t.col = c;
    t.n = t.nonempty = n < 0 ? static_cast<int>(v.size()) : n;
    t.v = std::move(v);
    return t;
  };
  const std::vector<Tcolarr> cases = {
      {col(1, {1.1, 2.2, 3.3}), col(3, {0.1, 0.2, -0.3, 7})},
      {col(2, {5, 5, 5}), col(4, {})},
      {col(1, {1.5e308, 1.6e308, -1e308}), col(2, {1, 2})},   // sums beyond the range
      {col(5, {9, 1, 8, 2}, 2)},                                // n below the values held
      {col(1, {1e8 + 0.01, 1e8 + 0.02, 1e8 + 0.04})},
  };
  auto title = [](int c) { return c == 3 ? std::string("体重") : std::string(); };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Tcolarr& arr = cases[i];
    const int k = static_cast<int>(arr.size());
    Tcalcarr a, given, taken;
    Tcalctotal ta, tgiven, ttaken;
    a.resize(k);
    calcarr1(arr, k, a, ta, title);
    meas::refineSummary(arr, a, ta);
    meas::summarizeColumns(arr, meas::decimalColumns(arr), given, tgiven, title);
    meas::summarizeColumns(arr, taken, ttaken, title);
    for (const auto* variant : {&given, &taken}) {
      const Tcalcarr& b = *variant;
      const Tcalctotal& tb = variant == &given ? tgiven : ttaken;
      SCOPED_TRACE(testing::Message() << "case " << i << (variant == &given ? " given" : " taken"));
      EXPECT_EQ(ta.totalcount, tb.totalcount);
      EXPECT_EQ(ta.totalsum, tb.totalsum);
      for (int g = 1; g <= k; ++g) {
        EXPECT_EQ(a.colno[g], b.colno[g]);
        EXPECT_EQ(a.coltitle[g], b.coltitle[g]);
        EXPECT_EQ(a.valcount[g], b.valcount[g]);
        EXPECT_EQ(a.sum[g], b.sum[g]);
        EXPECT_EQ(a.mean[g], b.mean[g]);
        EXPECT_EQ(a.ss[g], b.ss[g]);
        EXPECT_EQ(a.variance[g], b.variance[g]);
        EXPECT_EQ(a.sd[g], b.sd[g]);
        EXPECT_EQ(a.minval[g], b.minval[g]);
        EXPECT_EQ(a.maxval[g], b.maxval[g]);
      }
    }
  }
}

// The shown number as digits and decimals, as the printed text has them.
TEST(DecimalArith, ShownDigitsAsPrinted) {
  const struct {
    double x;
    long long digits;
    int decimals;
  } cases[] = {
      {0.1, 1, 1},         {-2.675, -2675, 3},        {1234.5, 12345, 1},
      {100, 100, 0},       {0, 0, 0},                 {0.30000000000000004, 3, 1},
      {1e-12, 1, 12},      {999999999999999.0, 999999999999999, 0},
      {123456.789012345678, 123456789012346, 9},
  };
  for (const auto& c : cases) {
    long long digits = -1;
    int decimals = -1;
    ASSERT_TRUE(meas::shownDigits(c.x, digits, decimals)) << c.x;
    EXPECT_EQ(digits, c.digits) << c.x;
    EXPECT_EQ(decimals, c.decimals) << c.x;
  }
  long long digits = 7;
  int decimals = 7;
  EXPECT_FALSE(meas::shownDigits(12345678901234.25, digits, decimals));   // a tie: printed
  EXPECT_FALSE(meas::shownDigits(1e16, digits, decimals));
  EXPECT_EQ(digits, 7);

  // Many values, as "%.14Le" prints them: 15 digits and an exponent, the
  // trailing zeros of the decimals taken off.
  std::mt19937_64 g(31);
  for (int i = 0; i < 200000; ++i) {
    const long long m = static_cast<long long>(g() % 1000000000000000ULL) / (1LL << (g() % 50));
    const int places = static_cast<int>(g() % 16);
    double x = static_cast<double>(i % 2 ? -m : m) / std::pow(10.0, places);
    if (i % 10 == 0) x = std::ldexp(static_cast<double>(g() >> 11), static_cast<int>(g() % 80) - 90);
    long long n = 0;
    int k = 0;
    if (!meas::shownDigits(x, n, k)) continue;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", static_cast<long double>(std::fabs(x)));
    long long want = 0;
    for (const char* c = buf; *c != 'e'; ++c)
      if (*c != '.') want = want * 10 + (*c - '0');
    int wantK = 14 - std::atoi(std::strchr(buf, 'e') + 1);
    while (wantK > 0 && want % 10 == 0) {
      want /= 10;
      --wantK;
    }
    for (; wantK < 0; ++wantK) want *= 10;
    if (want == 0) wantK = 0;
    ASSERT_EQ(n, x < 0 ? -want : want) << buf;
    ASSERT_EQ(k, wantK) << buf;
  }
}

// Values near 1e8 typed with two decimals: as doubles each carries an error
// of up to 7e-9, which the sums of squares of their small deviations show in
// the 8th significant digit.  References: exact rational arithmetic on the
// decimals as typed (Python fractions); R's double-precision results, which
// print differently, are noted per case.
const std::vector<double> kBigX{100000001.19, 100000001.83, 100000000.09, 100000002.12,
                                100000001.74, 100000000.64, 100000000.04, 100000000.55};
const std::vector<double> kBigY{100000001.08, 100000000.11, 100000002.54, 100000000.72,
                                100000000.28, 100000002.80, 100000002.07, 100000002.74};

struct BigCase {
  const char* name;
  std::string (*run)(ReportEnv&);
  const char* row;
};

std::string bigDescriptive(ReportEnv& env) {
  return descriptiveStats({col(1, kBigX)}, {""}, DescriptiveOptions{}, env).html;
}
std::string bigIndependentT(ReportEnv& env) {
  return tTestSheet(kTIndependent, {col(1, kBigX), col(2, kBigY)}, {"", ""}, "", env).html;
}
std::string bigOneWay(ReportEnv& env) {
  return anova::oneWay({col(1, kBigX), col(2, kBigY)}, nullptr, posthoc::Options{}, env).html;
}
std::string bigNormality(ReportEnv& env) {
  return normalityCheck({col(1, kBigX)}, {""}, NormalityOptions{}, env).html;
}
std::string bigFTest(ReportEnv& env) {
  return homog::run(homog::kFTest, {col(1, kBigX), col(2, kBigY)}, nullptr, env).html;
}

class DecimalBigValues : public ::testing::TestWithParam<BigCase> {};

TEST_P(DecimalBigValues, Row) {
  ReportEnv env;
  env.dec = Decimals{9, 4, 8};
  expectRows(GetParam().run(env), {GetParam().row});
}

INSTANTIATE_TEST_SUITE_P(
    MeasCommon, DecimalBigValues,
    ::testing::Values(
        // R: max(x) - min(x) = 2.0799999982118607
        BigCase{"Range", bigDescriptive, "<tr><td>极差</td><td>2.08</td></tr>"},
        // exact -1.0567848369...; R t.test(x, y, var.equal=TRUE): -1.0567848345
        BigCase{"PooledT", bigIndependentT, "<tr><td>t</td><td colspan=\"2\">-1.056784837</td></tr>"},
        // exact 1.1167941916...; R summary(aov(...)): 1.1167942168
        BigCase{"OneWayF", bigOneWay, "<tr><td>F(1,14)</td><td>1.116794192</td></tr>"},
        // exact 1.071225; R 8 * ((mean(x) - m)^2 + (mean(y) - m)^2): 1.0712249926
        BigCase{"OneWaySSA", bigOneWay, "<tr><td>组间离均差平方和SSA</td><td>1.071225</td></tr>"},
        // exact var(y) / var(x) = 1.9168838785...; R: 1.9168838834
        BigCase{"FTest", bigFTest, "<tr><td>F</td><td colspan=\"2\">1.916883879</td></tr>"},
        // exact -1.8101495120...; R from the doubles: -1.8101495103 (the moments
        // about a mean and SD rounded to double gave -1.81014953)
        BigCase{"Kurtosis", bigNormality, "<tr><td>峰度系数</td><td>-1.81014951</td></tr>"}),
    [](const ::testing::TestParamInfo<BigCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {
// "a / 10^s" written out as the sheet would hold it ("-12.05" for -1205, 2).
std::string decimalText(long long a, int s) {
  std::string d = std::to_string(a < 0 ? -a : a);
  if (s > 0) {
    if (static_cast<int>(d.size()) <= s) d.insert(0, static_cast<size_t>(s + 1) - d.size(), '0');
    d.insert(d.size() - static_cast<size_t>(s), ".");
  }
  return (a < 0 ? "-" : "") + d;
}
}  // namespace

// The sum and the sum of squared deviations of a column are those of the
// decimal numbers typed, also for long columns that change their number of
// decimals late (in the last block or the short tail), spread too widely for
// double sums, or carry more decimals than the integer sums take.  Exact
// figures from Python's fractions.Fraction on the same texts.
TEST(DecimalArith, LongColumnSumsAreThoseOfTheTypedDecimals) {
  struct Case {
    const char* what;
    std::vector<std::pair<long long, int>> digits;   // value i = digits / 10^scale
    const char* sum;
    const char* ss;
  };
  auto fill = [](int n, auto f) {
    std::vector<std::pair<long long, int>> v;
    for (int i = 0; i < n; ++i) v.push_back(f(i));
    return v;
  };
  std::vector<Case> cases = {
      {"two decimals near 10^6, one of three late",
       fill(3000, [](int i) { return std::make_pair(100000000LL + (i * 7919LL) % 10007, 2); }),
       "3000150092.685", "2505739.635321925"},
      {"spread beyond exact double sums",
       fill(1500, [](int i) {
         return std::make_pair(((i * 104729LL) % 2000003 - 1000001) * 100000 + 25, 2);
       }),
       "-2597615625", "500182162601629696000"},
      {"four decimals in the tail",
       fill(1100, [](int i) { return std::make_pair(i * 5LL, 1); }), "301675.5625",
       "27728834.9723686079545454545455"},
      {"thirteen decimals",
       fill(2048, [](int i) { return std::make_pair(1000000000LL + (i * 7919LL) % 10007, 13); }),
       "0.2048010253466", "1.7105426558419921875E-16"},
  };
  cases[0].digits[2500] = {1000000125, 3};
  cases[2].digits[1099] = {625, 4};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TColumn col;
    col.col = 1;
    for (const auto& [a, s] : c.digits) col.v.push_back(std::strtod(decimalText(a, s).c_str(), nullptr));
    col.n = col.nonempty = static_cast<int>(col.v.size());
    const Tcolarr arr{col};
    const long double sum = std::strtold(c.sum, nullptr), ss = std::strtold(c.ss, nullptr);
    Tcalcarr taken, given;
    Tcalctotal tt, tg;
    meas::summarizeColumns(arr, taken, tt);
    meas::summarizeColumns(arr, meas::decimalColumns(arr), given, tg);
    for (const Tcalcarr* s : {&taken, &given}) {
      EXPECT_NEAR(static_cast<double>(s->sum[1] / sum), 1.0, 1e-18);
      EXPECT_NEAR(static_cast<double>(s->ss[1] / ss), 1.0, 1e-15);
    }
    EXPECT_EQ(taken.sum[1], given.sum[1]);
    EXPECT_EQ(taken.ss[1], given.ss[1]);
  }
}

namespace {
// The largest magnitude, taken in lanes, is that of one comparison after
// another: any length, the largest anywhere, negative values, NaN passed over.
TEST(DecimalArith, LargestMagnitude) {
  for (size_t n : {0u, 1u, 3u, 4u, 5u, 9u, 1000u}) {
    for (size_t at = 0; at < std::max<size_t>(n, 1); at += 1 + n / 7) {
      std::vector<double> v(n);
      for (size_t i = 0; i < n; ++i) v[i] = std::sin(static_cast<double>(i)) * 10;
      if (n > 0) v[at] = (at % 2 ? -1 : 1) * 123.5;
      if (n > 2) v[(at + 1) % n] = std::nan("");
      double want = 0;
      for (double x : v)
        if (std::fabs(x) > want) want = std::fabs(x);
      EXPECT_EQ(meas::largestMagnitude(v.data(), n), want) << n << " " << at;
    }
  }
}
}  // namespace
