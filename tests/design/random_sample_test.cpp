// Random samples: the checks of the option strip, the rounding and text of
// the written values, and the draws' shape, range and moments over large
// samples.  Moments of the laws from their textbook formulas (e.g. Johnson,
// Kotz and Balakrishnan, Continuous Univariate Distributions): uniform
// (a+b)/2 and (b-a)^2/12, chi-square k and 2k, t 0 and k/(k-2), F
// k2/(k2-2) and 2 k2^2 (k1+k2-2) / (k1 (k2-2)^2 (k2-4)), Poisson lambda and
// lambda.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "design/random_sample.h"

namespace {

// Builds the option strip as raw text, the form checkRandomRequest takes, so a case can pass an
// empty or non-numeric entry. Cases that are not about decimals or groups leave them at the
// defaults 4 and 2.
RandomRequest req(int code, const std::string& n, const std::string& p1, const std::string& p2,
                  const std::string& d = "4", const std::string& g = "2") {
  RandomRequest r;
  r.code = code;
  r.count = n;
  r.param1 = p1;
  r.param2 = p2;
  r.decimals = d;
  r.groups = g;
  return r;
}

}  // namespace

// 2.5, 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 2,
// 0.12 and 0.38. A negative value that rounds to zero loses its sign, as -0.004 at 2 decimals
// gives 0. Trailing zeros are dropped, so 0.9951 gives 1. The exponent form begins only for very
// small or large values: 0.00001 stays plain while 0.000001234 becomes 1.234E-6.
TEST(RandomSample, RoundedTextTiesToEvenAndGeneralFormat) {
  struct C {
    double v;
    int d;
    const char* text;
  } cases[] = {
      {2.5, 0, "2"},          {3.5, 0, "4"},          {-2.5, 0, "-2"},
      {0.125, 2, "0.12"},     {0.375, 2, "0.38"},     {0.9951, 2, "1"},
      {0.37, 2, "0.37"},      {12.3, 4, "12.3"},      {-0.004, 2, "0"},
      {-0.05, 1, "0"},        {1234.5678, 2, "1234.57"}, {-7.25, 3, "-7.25"},
      {0.0001, 4, "0.0001"},  {0.00001, 5, "0.00001"}, {0.000001234, 10, "1.234E-6"},
      {1e20, 2, "1E+20"},     {123456789012.345, 4, "123456789012.345"},
      {15.0, 4, "15"},        {0.1, 10, "0.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundedText(c.v, c.d), c.text) << c.v << " d=" << c.d;
}

// Each row spoils one entry of a valid request, so the message shows which check fired. The limit
// on the total is separate from those on count and groups: 1000 values in 6000 groups passes both
// of these but makes 6000000 numbers, above 5000000.
TEST(RandomSample, ChecksComeBeforeAnyDraw) {
  struct C {
    RandomRequest r;
    const char* message;
  } cases[] = {
      {req(1, "", "0", "1"), "请输入有效样本数"},
      {req(1, "0", "0", "1"), "请输入有效样本数"},
      {req(1, "2.5", "0", "1"), "请输入有效样本数"},
      {req(1, "1000001", "0", "1"), "每组最多生成1000000个随机数"},
      {req(1, "5", "0", "1", "11"), "请输入有效小数位(0~10)"},
      {req(1, "5", "0", "1", "x"), "请输入有效小数位(0~10)"},
      {req(1, "5", "0", "1", "2", "0"), "请输入有效组数"},
      {req(1, "5", "0", "1", "2", "60001"), "最大生成60000组随机数"},
      {req(1, "1000", "0", "1", "2", "6000"), "一次最多生成5000000个随机数(数量×组数)"},
      {req(1, "5", "a", "1"), "请输入有效最小数"},
      {req(1, "5", "0", ""), "请输入有效最大数"},
      {req(1, "5", "2", "1"), "最大值小于最小值，请修改。"},
      {req(2, "5", "", "1"), "请输入有效平均数"},
      {req(2, "5", "0", "s"), "请输入有效标准差"},
      {req(2, "5", "0", "-1"), "标准差不能小于0"},
      {req(3, "5", "1.5", ""), "请输入有效自由度"},
      {req(3, "5", "0", ""), "自由度应为大于0的正整数"},
      {req(4, "5", "-2", ""), "自由度应为大于0的正整数"},
      {req(5, "5", "", "3"), "请输入有效自由度1"},
      {req(5, "5", "2", ""), "请输入有效自由度2"},
      {req(5, "5", "1", "3"), "自由度应为大于1的正整数"},
      {req(6, "5", "0", ""), "平均数应大于0"},
      {req(6, "5", "-3", ""), "平均数应大于0"},
  };
  for (const auto& c : cases) {
    const RandomPlan p = checkRandomRequest(c.r);
    EXPECT_FALSE(p.ok) << c.message;
    EXPECT_EQ(p.message, c.message);
  }
  EXPECT_TRUE(checkRandomRequest(req(1, "5", "1", "1")).ok);   // min = max is allowed
  EXPECT_TRUE(checkRandomRequest(req(2, "5", "3", "0")).ok);   // SD 0 gives the mean
  // Code 6 reads one parameter, so text in the second one that is no number must not cause a
  // refusal.
  EXPECT_TRUE(checkRandomRequest(req(6, "5", "15", "ignored")).ok);
}

// The outer vector holds the groups and each inner one the values of a group, so 5 values in 3
// groups give 3 columns of 5 texts. The seed alone decides the draw: 42 twice gives equal columns,
// 43 gives others.
TEST(RandomSample, ShapeRangeDecimalsAndRepeatability) {
  const RandomPlan p = checkRandomRequest(req(1, "5", "0", "1", "2", "3"));
  ASSERT_TRUE(p.ok);
  std::vector<std::vector<std::string>> a, b;
  ASSERT_TRUE(drawRandomColumns(p, 42, a));
  ASSERT_TRUE(drawRandomColumns(p, 42, b));
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.size(), 3u);
  for (const auto& col : a) {
    ASSERT_EQ(col.size(), 5u);
    for (const auto& s : col) {
      const double v = std::stod(s);
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 1);
      const auto dot = s.find('.');
      // Only an upper bound can be checked, because trailing zeros are dropped: "0.37" has 4 - 1 -
      // 1 = 2 decimals, "0.5" has one and "1" has no point.
      if (dot != std::string::npos) EXPECT_LE(s.size() - dot - 1, 2u) << s;
    }
  }
  // The same vector is passed to the later draws as well, so their checks of c[0] hold only if a
  // draw replaces the former contents instead of appending to them.
  std::vector<std::vector<std::string>> c;
  ASSERT_TRUE(drawRandomColumns(p, 43, c));
  EXPECT_NE(a, c);

  // min = max gives min; SD 0 gives the mean
  ASSERT_TRUE(drawRandomColumns(checkRandomRequest(req(1, "4", "2.5", "2.5", "1", "1")), 1, c));
  EXPECT_EQ(c[0], std::vector<std::string>(4, "2.5"));
  ASSERT_TRUE(drawRandomColumns(checkRandomRequest(req(2, "4", "-3.25", "0", "2", "1")), 1, c));
  EXPECT_EQ(c[0], std::vector<std::string>(4, "-3.25"));
  // a range beyond the numbers is refused at the draw
  EXPECT_FALSE(drawRandomColumns(checkRandomRequest(req(1, "50", "-1e308", "1e308")), 1, c));
}

// The two groups of 100000 are pooled, so the moments rest on 200000 values, and the fixed seed
// makes the outcome repeatable. The values are read back from their texts, which puts the rounding
// under test along with the draw. For F with 5 and 10 degrees of freedom the table expects the
// mean 10/8 = 1.25 and the variance 2600/1920, about 1.354.
TEST(RandomSample, MomentsOfEachLawOverALargeSample) {
  struct C {
    int code;
    const char *p1, *p2, *d;
    double mean, var;
    bool whole;
    double lo, hi;   // range the values must lie in
  } cases[] = {
      {1, "10", "30", "4", 20.0, 400.0 / 12, false, 10, 30},
      {2, "30", "5", "4", 30.0, 25.0, false, -1e9, 1e9},
      {3, "4", "", "6", 4.0, 8.0, false, 0, 1e9},
      {4, "5", "", "6", 0.0, 5.0 / 3, false, -1e9, 1e9},
      {5, "5", "10", "6", 1.25, 2.0 * 100 * 13 / (5.0 * 64 * 6), false, 0, 1e9},
      {6, "15", "", "4", 15.0, 15.0, true, 0, 1e9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const RandomPlan p = checkRandomRequest(req(c.code, "100000", c.p1, c.p2, c.d, "2"));
    ASSERT_TRUE(p.ok) << p.message;
    std::vector<std::vector<std::string>> cols;
    ASSERT_TRUE(drawRandomColumns(p, 2024, cols));
    ASSERT_EQ(cols.size(), 2u);
    // The variance comes from the difference of two large sums, hence the long double. For the
    // normal case the sum of squares is near 1.85e8 and the part subtracted near 1.8e8, which
    // leaves about 5e6, or 25 per value.
    long double s = 0, ss = 0;
    long n = 0;
    std::set<std::string> distinct;
    for (const auto& col : cols) {
      ASSERT_EQ(col.size(), 100000u);
      for (const auto& t : col) {
        const double v = std::stod(t);
        // The case asks for 4 decimals, yet the counts must be written without a decimal point.
        if (c.whole) ASSERT_EQ(t.find('.'), std::string::npos) << t;
        ASSERT_GE(v, c.lo);
        ASSERT_LE(v, c.hi);
        s += v;
        ss += static_cast<long double>(v) * v;
        ++n;
        // The set stops growing at 100 texts, since the check below needs only 10 of them.
        if (distinct.size() < 100) distinct.insert(t);
      }
    }
    // For the uniform on 10 to 30 the standard error is sqrt(33.33 / 200000), about 0.0129, so the
    // mean may be off by about 0.077.
    const double mean = static_cast<double>(s / n);
    const double var = static_cast<double>((ss - s * s / n) / (n - 1));
    // 6 standard errors of the mean; the variance within 6% (F's heavy tail)
    EXPECT_NEAR(mean, c.mean, 6 * std::sqrt(c.var / n));
    EXPECT_NEAR(var / c.var, 1.0, 0.06);
    // Values that alternate between two numbers could match both moments; this check rules that
    // out.
    EXPECT_GE(distinct.size(), 10u);
  }
}
