// Array statistics, sorting, median and mode.
#include "numeric/arraystat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ref_util.h"

namespace {
// Reference: the plain exchange sort (adjacent swaps on a strict comparison).
std::vector<double> exchangeSort(std::vector<double> w, bool ascending) {
  // Both comparisons are strict, so equal values, 0.0 and -0.0 included, keep their order. A NaN
  // makes each comparison false, so nothing crosses it and the runs on either side are sorted
  // separately. Writing j + 1 < n, not j < n - 1, avoids unsigned wrap-around when n is 0.
  const std::size_t n = w.size();
  for (std::size_t pass = 0; pass < n; ++pass)
    for (std::size_t j = 0; j + 1 < n; ++j)
      if (ascending ? (w[j + 1] < w[j]) : (w[j + 1] > w[j])) std::swap(w[j], w[j + 1]);
  return w;
}

// Vector equality will not do here: NaN differs from itself, while -0.0 equals 0.0. This treats
// two NaNs as a match whatever their payload, and tells the zeros apart by sign.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i]) != std::isnan(b[i])) return false;
    if (!std::isnan(a[i]) && (a[i] != b[i] || std::signbit(a[i]) != std::signbit(b[i]))) return false;
  }
  return true;
}
}  // namespace

TEST(ArrayStats, RangesAndMeans) {
  // Range bounds are inclusive indices: 0..2 covers 3, -1, 4, and 6..100 is cut to the last two
  // values, 2 + 6 = 8. The results are exact in binary (27 / 8 = 3.375), so plain equality is
  // enough.
  const std::vector<double> a = {3, -1, 4, -1, 5, 9, 2, 6};
  struct Case { const char* what; double got, want; };
  const Case cases[] = {
      {"min all", MinOfRange(a, 0, 7), -1},      {"max all", MaxOfRange(a, 0, 7), 9},
      {"min 4..4", MinOfRange(a, 4, 4), 5},      {"max 0..2", MaxOfRange(a, 0, 2), 4},
      {"sum", SumOfRange(a, 0, 7), 27},          {"sum empty", SumOfRange(a, 3, 2), 0},
      {"mean 0..3", MeanOfRange(a, 0, 3), 1.25}, {"mean array", MeanOfArray(a), 27.0 / 8},
      {"sum past end", SumOfRange(a, 6, 100), 8}, {"min empty", MinOfRange({}, 0, -1), 0},
      {"mean empty", MeanOfArray({}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // The first of equal extremes wins: -0.0 before 0.0.
  const std::vector<double> z = {1, -0.0, 0.0};
  // EXPECT_EQ would accept either zero, hence the sign test.
  EXPECT_TRUE(std::signbit(MinOfRange(z, 0, 2)));
}

TEST(ArrayStats, GeometricAndHarmonicMeans) {
  // -7 marks the output as untouched: the failing calls below must return false without writing to
  // it.
  long double g = -7;
  EXPECT_TRUE(GeometricMean({2, 8}, g));
  EXPECT_NEAR((double)g, 4.0, 1e-15);
  g = -7;
  EXPECT_FALSE(GeometricMean({2, 0, 8}, g));
  EXPECT_FALSE(GeometricMean({2, -1}, g));
  EXPECT_FALSE(GeometricMean({}, g));
  EXPECT_EQ(g, -7);
  // exp(mean(log x)) keeps working where the product over- or underflows.
  std::vector<double> big(400, 1e300), small(400, 1e-300);
  EXPECT_TRUE(GeometricMean(big, g));
  EXPECT_LT(relErr(g, 1e300L), 1e-14L);
  EXPECT_TRUE(GeometricMean(small, g));
  EXPECT_LT(relErr(g, 1e-300L), 1e-14L);

  long double h = -7;
  EXPECT_TRUE(HarmonicMean({1, 2, 4}, h));
  EXPECT_NEAR((double)h, 3 / 1.75, 1e-15);
  // Negative input is allowed here, unlike in the geometric mean: 2 / (-1 + 0.5) = -4.
  EXPECT_TRUE(HarmonicMean({-1, 2}, h));
  EXPECT_NEAR((double)h, -4.0, 1e-15);
  h = -7;
  EXPECT_FALSE(HarmonicMean({0, 1}, h));
  EXPECT_FALSE(HarmonicMean({1, -1}, h));   // reciprocals add up to 0
  EXPECT_EQ(h, -7);
}

// Moments: references from R (sd(), and the sample skewness/kurtosis
// formulas with n/((n-1)(n-2)) and the excess-kurtosis correction).
TEST(ArrayStats, SampleMoments) {
  // The mean is 5 and is passed in by the caller. The squared deviations 9, 1, 1, 1, 0, 0, 4, 16
  // add up to 32, and dividing by n - 1 = 7 gives the variance.
  const std::vector<double> a = {2, 4, 4, 4, 5, 5, 7, 9};
  EXPECT_NEAR(SampleStdDev(a, 0, 7, 5), std::sqrt(32.0 / 7), 1e-15);
  const double sd = std::sqrt(32.0 / 7);
  // R: x<-c(2,4,4,4,5,5,7,9); n<-8; z<-(x-5)/sd(x); n*sum(z^3)/((n-1)*(n-2))
  EXPECT_NEAR(SampleSkewness(a, 0, 7, 5, sd), 0.8184875533568, 1e-12);
  // n*(n+1)*sum(z^4)/((n-1)*(n-2)*(n-3)) - 3*(n-1)^2/((n-2)*(n-3))
  EXPECT_NEAR(SampleKurtosis(a, 0, 7, 5, sd), 0.940625, 1e-12);
  // Two-pass variance survives a large offset (a one-pass sum of squares
  // loses every digit here).
  std::vector<double> off;
  for (double v : a) off.push_back(1e9 + v);
  // Squares near 1e18 are 128 apart in double, coarser than the whole sum of squared deviations,
  // 32.
  EXPECT_NEAR(SampleStdDev(off, 0, 7, 1e9 + 5), sd, 1e-6);
  // n = 2000: the integer factors do not wrap around.
  std::vector<double> big(2000);
  for (int i = 0; i < 2000; ++i) big[i] = (i % 7) * 1.5 + (i % 3);
  // At this size (n-1)(n-2)(n-3) is about 8e9, beyond a 32-bit int, so the factors have to be
  // multiplied in floating point.
  double m = MeanOfRange(big, 0, 1999), s = SampleStdDev(big, 0, 1999, m);
  long double s3 = 0, s4 = 0;
  for (double v : big) { long double z = (v - m) / s; s3 += z * z * z; s4 += z * z * z * z; }
  const long double n = 2000;
  EXPECT_NEAR(SampleSkewness(big, 0, 1999, m, s), (double)(n * s3 / ((n - 1) * (n - 2))), 1e-12);
  EXPECT_NEAR(SampleKurtosis(big, 0, 1999, m, s),
              (double)(n * (n + 1) * s4 / ((n - 1) * (n - 2) * (n - 3)) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3))),
              1e-12);
  // With one value the divisor n - 1 is 0; the result is defined as 0. Skewness does the same for
  // a zero standard deviation.
  EXPECT_EQ(SampleStdDev({5}, 0, 0, 5), 0);
  EXPECT_EQ(SampleSkewness(a, 0, 7, 5, 0), 0);
}

TEST(ArrayStats, RoundToDecimals) {
  struct Case { int d; long double x; long double want; };
  // Decimal ties go away from zero: 1.005 gives 1.01, -2.25 gives -2.3 and 2.5 gives 3. The value
  // 999.996 checks the carry into a new digit.
  const Case cases[] = {{2, 1.005L, 1.01L}, {2, 2.675L, 2.68L}, {1, -2.25L, -2.3L},
                        {20, 0.1L + 0.2L, 0.3L}, {3, 0.0004999L, 0.0L}, {0, 2.5L, 3.0L},
                        {2, 999.996L, 1000.0L}, {2, 0.0L, 0.0L}};
  for (const Case& c : cases)
    EXPECT_EQ((double)RoundToDecimals(c.d, c.x), (double)c.want) << c.d << " " << (double)c.x;
}

TEST(Sorting, SameOrderAsTheExchangeSort) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> small(0, 9);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Lengths run from 1 to 40, five times each, and the fixed seed repeats the same data on each
  // run.
  for (int round = 0; round < 200; ++round) {
    std::vector<double> a(1 + round % 40);
    for (double& v : a) {
      const int r = small(gen);
      // Only nine distinct non-NaN values can occur (two zeros and 1.5 to 4.5 in halves), so
      // longer arrays are full of ties, where an unstable sort would show.
      v = r == 0 ? nan : (r == 1 ? -0.0 : (r == 2 ? 0.0 : r / 2.0));
    }
    for (bool asc : {true, false}) {
      const std::vector<double> want = exchangeSort(a, asc);
      EXPECT_TRUE(sameBits(BubbleSortCopy(a, 0, (int)a.size() - 1, asc), want)) << round;
    }
  }
  const std::vector<double> a = {1, 3, 2};
  EXPECT_EQ(BubbleSortCopy(a, 0, 2, false), (std::vector<double>{3, 2, 1}));
  // The copy holds only the inclusive slice 1..2, not the whole array; a start after the end gives
  // an empty result.
  EXPECT_EQ(BubbleSortCopy(a, 1, 2, true), (std::vector<double>{2, 3}));
  EXPECT_TRUE(BubbleSortCopy(a, 2, 1, true).empty());
}

TEST(Sorting, BlockByKey) {
  // Indexing is [column][row]. The call takes first column, first row, last column, last row, then
  // the key column: keys 5, 1, 3 become 1, 3, 5 and carry 10, 20, 30 along as 20, 30, 10. Row 0
  // lies outside the block and stays put.
  ColumnMatrix m = {{}, {0, 10, 20, 30}, {0, 5, 1, 3}, {0, 7, 7, 7}};
  EXPECT_EQ(SortBlockByKey(m, 1, 1, 2, 3, 2, true), 1);
  EXPECT_EQ(m[2], (std::vector<double>{0, 1, 3, 5}));
  EXPECT_EQ(m[1], (std::vector<double>{0, 20, 30, 10}));
  EXPECT_EQ(m[3], (std::vector<double>{0, 7, 7, 7}));   // outside the block
  // Stable with equal keys, descending.
  ColumnMatrix e = {{1, 2, 3, 4}, {5, 9, 5, 9}};
  // The keys 9 come from rows 1 and 3 and the keys 5 from rows 0 and 2, which gives 2, 4, 1, 3.
  EXPECT_EQ(SortBlockByKey(e, 0, 0, 1, 3, 1, false), 1);
  EXPECT_EQ(e[0], (std::vector<double>{2, 4, 1, 3}));
  const ColumnMatrix before = m;
  struct Bad { int cLo, rLo, cHi, rHi, key; };
  // In order: reversed columns, reversed rows, key right of the block, key left of it, last column
  // too large, last row too large, negative column. Each must return 10 before anything has moved.
  const Bad bad[] = {{2, 1, 1, 3, 1}, {1, 3, 2, 1, 1}, {1, 1, 2, 3, 3}, {1, 1, 2, 3, 0},
                     {1, 1, 5, 3, 1}, {1, 1, 2, 9, 1}, {-1, 1, 2, 3, 1}};
  for (const Bad& b : bad) {
    EXPECT_EQ(SortBlockByKey(m, b.cLo, b.rLo, b.cHi, b.rHi, b.key, true), 10);
    EXPECT_EQ(m, before);
  }
}

TEST(Sorting, IndexOfRoundedValue) {
  // 0.1 + 0.2 is not equal to 0.3 in double but matches after rounding, and it stands before the
  // exact 0.3, so index 2 is the answer.
  const ColumnMatrix m = {{}, {0, 0.5, 0.1 + 0.2, 0.3, 7}};
  int idx = -1;
  EXPECT_TRUE(IndexOfRoundedValue(m, 1, 4, 1, 0.3, idx));
  EXPECT_EQ(idx, 2);
  idx = -1;
  EXPECT_FALSE(IndexOfRoundedValue(m, 1, 4, 1, 0.31, idx));
  EXPECT_FALSE(IndexOfRoundedValue(m, 4, 1, 1, 7, idx));
  EXPECT_FALSE(IndexOfRoundedValue(m, 1, 4, 5, 7, idx));
  EXPECT_EQ(idx, -1);
  // A last row past the end is cut to the column, whereas a reversed range or an absent column
  // reports failure and leaves idx alone.
  EXPECT_TRUE(IndexOfRoundedValue(m, 1, 99, 1, 7, idx));
  EXPECT_EQ(idx, 4);
}

TEST(MedianAndMode, Values) {
  struct Case { std::vector<double> a; long double median; std::string mode; };
  // Values tied for the highest count are listed in order of first appearance, followed by that
  // count; the text is empty when nothing repeats.
  const Case cases[] = {
      {{5, 1, 3}, 3, ""},
      {{4, 1, 3, 2}, 2.5L, ""},
      {{3, 2, 3, 2, 5}, 3, "3,2,个数2"},
      {{7, 7, 7}, 7, "7,个数3"},
      {{1.5}, 1.5L, ""},
      {{0.25, -1e-7, 0.25, -1e-7, 1e20, 1e20}, 0.25L, "0.25,-1E-7,1E+20,个数2"},
      {{2, 1, 2, 1, 1}, 1, "1,个数3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MedianOfArray(c.a), c.median);
    EXPECT_EQ(ModeText(c.a), c.mode);
    // Old content must be replaced, even when the mode text is empty.
    std::string s = "old";
    ModeText(c.a, s);
    EXPECT_EQ(s, c.mode);
  }
  EXPECT_EQ(MedianOfArray({}), 0);
  // A large array: the median of a shuffled 0..n-1.
  std::vector<double> big(1000001);
  for (int i = 0; i <= 1000000; ++i) big[i] = i;
  std::shuffle(big.begin(), big.end(), std::mt19937(3));
  EXPECT_EQ(MedianOfArray(big), 500000);
  // Removing the largest value leaves an even count, so the median becomes the average of 499999
  // and 500000.
  big.erase(std::find(big.begin(), big.end(), 1000000.0));
  EXPECT_EQ(MedianOfArray(big), 499999.5L);
}
