// The radix sorts give the order a comparison sort gives: negative and
// positive values, -0 beside 0, subnormals, the ends of the double range,
// runs of equal values (kept in their order), a digit shared by every key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <numeric>
#include <random>

#include "numeric/radix_sort.h"

namespace {

std::vector<std::vector<double>> samples() {
  std::mt19937_64 g(11);
  std::normal_distribution<double> d(0, 1000);
  std::vector<double> typed(5000);
  for (auto& x : typed) x = std::round(d(g) * 100) / 100;   // many ties
  std::vector<double> wide(3000);
  std::uniform_int_distribution<int> e(-300, 300);
  for (auto& x : wide) x = std::ldexp(d(g), e(g));
  return {
      {},
      {42},
      {3, -1, 2, -0.0, 0, -0.0, 1e-320, -5e-324, DBL_MAX, -DBL_MAX, DBL_MIN, 2},
      std::vector<double>(300, 7.5),   // every digit the same
      typed,
      wide,
  };
}

TEST(RadixSort, SortsAsAComparisonSort) {
  for (const auto& v : samples()) {
    std::vector<double> expect = v;
    std::sort(expect.begin(), expect.end());
    const std::vector<double> got = radixSorted(v);
    ASSERT_EQ(got.size(), expect.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expect[i]) << i;
  }
}

TEST(RadixSort, OrderIsStableAndSortsByTwoKeys) {
  for (const auto& v : samples()) {
    std::vector<uint32_t> order(v.size()), expect(v.size());
    std::iota(order.begin(), order.end(), 0u);
    std::iota(expect.begin(), expect.end(), 0u);
    radixOrderBy(v, order);
    std::stable_sort(expect.begin(), expect.end(), [&](uint32_t a, uint32_t b) { return v[a] < v[b]; });
    EXPECT_EQ(order, expect);
  }
  // by x, then y: a sort by y followed by a stable one by x
  const std::vector<double> x{2, 1, 2, -0.0, 1, 0, 2};
  const std::vector<double> y{5, 9, -1, 3, 9, 1, 0};
  std::vector<uint32_t> order(x.size());
  std::iota(order.begin(), order.end(), 0u);
  radixOrderBy(y, order);
  radixOrderBy(x, order);
  EXPECT_EQ(order, (std::vector<uint32_t>{5, 3, 1, 4, 2, 6, 0}));
}

}  // namespace
