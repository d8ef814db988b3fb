// Sorting a column and its sorted runs.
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

#include "analyses/measurement/scrambled_decimals.h"
#include "analyses/measurement/sorted_runs.h"

namespace {

// Each fifth of a column gets its own kind of double, and std::stable_sort on the same values is
// the reference. ASSERT_EQ treats -0.0 and 0.0 as equal, so the order of signed zeros among
// themselves is not checked here.
TEST(SortedRuns, SortedAscendingMatchesComparisonSort) {
  std::mt19937_64 g(5);
  std::normal_distribution<double> nd(0, 1e3);
  std::uniform_int_distribution<int> small(-20, 20);
  for (int n : {0, 1, 2, 255, 256, 1000, 100000}) {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) {
      switch (i % 5) {
        case 0: v[i] = nd(g); break;
        case 1: v[i] = small(g); break;                 // many ties
        // The exponent shift runs from -800 to 800, which with normal draws of about 1e3 stays
        // inside the range of a double, so no infinities arise.
        case 2: v[i] = std::ldexp(nd(g), small(g) * 40); break;   // wide exponents
        // Only i ending in 3 or 8 gets here: 3 gives -0.0 and 8 gives 0.0.
        case 3: v[i] = (i % 10 == 3) ? -0.0 : 0.0; break;
        default: v[i] = -1e-310 * (i % 7); break;       // subnormals
      }
    }
    std::vector<double> expect = v;
    std::stable_sort(expect.begin(), expect.end());
    const std::vector<double> got = meas::sortedAscending(v);
    ASSERT_EQ(got.size(), expect.size());
    for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], expect[i]) << "n=" << n << " i=" << i;
  }
}

// The runs, written out, are the values sorted; columns of decimals of one
// scale over a narrow range carry their digits (the counting sort), every
// other column is sorted as doubles.
TEST(SortedRuns, SortedRunsAreTheSortedValues) {
  // All columns draw from this one generator in table order, so inserting a case or changing a
  // length alters the random values of the cases after it.
  std::mt19937_64 g(9);
  auto column = [&](int n, auto make) {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = make(i);
    return v;
  };
  // wide_range holds two-decimal values too, yet expects -1: the 1e7 added to every tenth value
  // stretches the span to about 1e9 hundredths.
  const struct {
    const char* name;
    std::vector<double> v;
    int scale;   // expected, -1 for a column sorted as doubles
  } cases[] = {
      {"two_decimals", scrambledDecimals(100000), 2},
      {"ages", column(5000, [&](int) { return static_cast<double>(g() % 100); }), 0},
      {"negative_one_decimal",
       column(3000, [&](int) { return static_cast<double>(-static_cast<int>(g() % 500)) / 10; }), 1},
      {"large_with_cents",
       column(3000, [&](int) { return (1e10 + static_cast<double>(g() % 5000)) / 100; }), 2},
      {"twelve_places",
       column(2000, [&](int) { return (1e12 + static_cast<double>(g() % 999)) / 1e12; }), 12},
      {"thirteen_places",
       column(2000, [&](int) { return (1e13 + static_cast<double>(g() % 999)) / 1e13; }), -1},
      // 0.1 + 0.2 is not the double of 0.3: both kept apart
      {"sum_beside_its_decimal",
       column(1000, [&](int i) { return i % 3 == 0 ? 0.1 + 0.2 : (i % 3 == 1 ? 0.3 : 0.5); }), -1},
      {"signed_zeros", column(1000, [&](int i) { return i % 4 == 0 ? -0.0 : (i % 4 == 1 ? 0.0 : 1.0 * (i % 7)); }), -1},
      {"wide_range", scrambledDecimals(100000, 1e7), -1},
      {"binary_values", column(1000, [&](int) { return std::ldexp(static_cast<double>(g() % 1000), -30); }), -1},
      {"short", column(200, [&](int) { return static_cast<double>(g() % 10); }), -1},
      // one place in the first 2,000 values, two after them
      {"places_grow_later",
       column(5000, [&](int i) { return static_cast<double>(g() % 1000) / (i < 2000 ? 10 : 100); }), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> expect = c.v;
    std::stable_sort(expect.begin(), expect.end());
    // Both overloads must give the same runs. The extremes come from the sorted copy, so every
    // column in the table has to be non-empty.
    for (bool extremesGiven : {false, true}) {
      SCOPED_TRACE(extremesGiven);
      meas::SortedRuns runs;
      if (extremesGiven)
        meas::sortedRuns(c.v, runs, expect.front(), expect.back());
      else
        meas::sortedRuns(c.v, runs);
      EXPECT_EQ(runs.scale, c.scale);
      ASSERT_EQ(runs.n, c.v.size());
      ASSERT_EQ(runs.value.size(), runs.count.size());
      size_t at = 0;
      for (size_t b = 0; b < runs.value.size(); ++b) {
        // A count of at least 1 also keeps at - 1 below from wrapping around.
        ASSERT_GT(runs.count[b], 0u);
        // Strict ascent means equal values share one run, and so do -0.0 and 0.0, as neither is
        // less than the other.
        if (b > 0) ASSERT_LT(runs.value[b - 1], runs.value[b]);
        for (uint32_t j = 0; j < runs.count[b]; ++j, ++at) {
          // Stops counts that add up to more than the column before expect is read past its end.
          ASSERT_LT(at, expect.size());
          ASSERT_EQ(runs.value[b], expect[at]) << at;
          if (runs.scale >= 0)   // the same double, not only an equal one
            ASSERT_EQ(std::signbit(runs.value[b]), std::signbit(expect[at]));
        }
        // The quotient must be the exact double: digits 5000 at scale 2 give 50.
        if (runs.scale >= 0)
          ASSERT_EQ(static_cast<double>(runs.digits[b]) / std::pow(10.0, runs.scale), runs.value[b]);
        // nth counts from zero, so this asks for the last position of run b: with counts 3 and 2,
        // positions 2 and 4.
        EXPECT_EQ(runs.nth(at - 1), expect[at - 1]);
      }
      // Catches runs that add up to fewer values than the column.
      EXPECT_EQ(at, expect.size());
    }
    const std::vector<double> sorted = meas::sortedAscending(c.v);
    ASSERT_EQ(sorted.size(), expect.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
      ASSERT_EQ(sorted[i], expect[i]) << i;
      if (expect[i] != 0) ASSERT_EQ(std::signbit(sorted[i]), std::signbit(expect[i])) << i;
    }
  }
}

}  // namespace
