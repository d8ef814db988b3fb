// Descriptive statistics.  Reference values: R 4.x, computed by the
// procedure's own rules:
//   q <- function(x){s<-sort(x);n<-length(s);h<-n%/%2;c(median(s[1:h]),median(s[(n-h+1):n]))}
//   tm <- function(x){s<-sort(x);n<-length(s);c<-if(n<40)1 else n%/%20;mean(s[(c+1):(n-c)])}
//   CI: mean(x) +- qt(0.975, n-1)*sd(x)/sqrt(n); geometric exp(mean(log(x))); harmonic n/sum(1/x)
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "analyses/measurement/descriptive.h"
#include "analyses/measurement/report_fixture.h"

namespace {

const std::vector<double> kA{2.3, 4.1, 3.8, 5.6, 4.4, 3.9, 6.2, 4.8, 5.1, 3.3, 4.6, 4.1};
const std::vector<double> kB{-2, 0, 3, 5, 3, 8, -1, 4};

// R (see the header): A: n 12, sum 52.2, mean 4.35, CI (3.693327, 5.006673), geo 4.226896,
// harm 4.089807, trimmed 4.37, var 1.068182, sd 1.033529, se 0.298354, cv 23.75928,
// median 4.25, Q1 3.85, Q3 4.95, mode 4.1 (twice).
// B: n 8, sum 20, mean 2.5, CI (-0.2907146, 5.290715), trimmed 2.333333, var 11.14286,
// sd 3.338092, se 1.180194, cv 133.5237, median 3, Q1 -0.5, Q3 4.5, mode 3 (twice).
// Pooled: 20 values, sum 72.2, mean 3.61.
TEST(Descriptive, TwoColumnsFullReport) {
  ReportEnv env;
  env.example_note = "kept";
  AnalysisResult r = descriptiveStats({col(1, kA), col(3, kB)}, {"身高", ""}, {}, env);
  ASSERT_TRUE(r.ok) << r.message;
  const std::string expected =
      std::string(kHead) + kTable + "<tr><td colspan=\"3\">描述性统计量</td></tr>" +
      "<tr><td>&nbsp;</td><td>身高</td><td>C3</td></tr>"
      "<tr><td>样本量</td><td>12</td><td>8</td></tr>"
      "<tr><td>合计</td><td>52.2</td><td>20</td></tr>"
      "<tr><td>最小值</td><td>2.3</td><td>-2</td></tr>"
      "<tr><td>最大值</td><td>6.2</td><td>8</td></tr>"
      "<tr><td>平均数</td><td>4.35</td><td>2.5</td></tr>"
      "<tr><td>平均数95%CI</td><td>(3.69,5.01)</td><td>(-0.29,5.29)</td></tr>"
      "<tr><td>几何平均数</td><td>4.23</td><td>-</td></tr>"
      "<tr><td>调和平均数</td><td>4.09</td><td>-</td></tr>"
      "<tr><td>截尾均值</td><td>4.37</td><td>2.33</td></tr>"
      "<tr><td>方差</td><td>1.07</td><td>11.14</td></tr>"
      "<tr><td>标准差</td><td>1.03</td><td>3.34</td></tr>"
      "<tr><td>极差</td><td>3.9</td><td>10</td></tr>"
      "<tr><td>标准误</td><td>0.3</td><td>1.18</td></tr>"
      "<tr><td>变异系数</td><td>23.76</td><td>133.52</td></tr>"
      "<tr><td>中位数</td><td>4.25</td><td>3</td></tr>"
      "<tr><td>下四分位数</td><td>3.85</td><td>-0.5</td></tr>"
      "<tr><td>上四分位数</td><td>4.95</td><td>4.5</td></tr>"
      "<tr><td>四分位间距</td><td>1.1</td><td>5</td></tr>"
      "<tr><td>众数</td><td>4.1,个数2</td><td>3,个数2</td></tr>"
      "<tr><td>总样本量</td><td colspan=\"2\">20</td></tr>"
      "<tr><td>总合计</td><td colspan=\"2\">72.2</td></tr>"
      "<tr><td>总平均数</td><td colspan=\"2\">3.61</td></tr>"
      "</table><br><br></table></body></html>";
  EXPECT_EQ(r.html, expected);
  EXPECT_EQ(env.example_note, "kept");   // this report takes no example note
}

struct CellCase {
  const char* name;
  std::vector<double> values;
  int proc_dec;
  std::vector<std::string> rows;
};

class DescriptiveCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(DescriptiveCells, Rows) {
  const CellCase& c = GetParam();
  ReportEnv env;
  env.dec.proc_dec = c.proc_dec;
  AnalysisResult r = descriptiveStats({col(2, c.values)}, {""}, {}, env);
  ASSERT_TRUE(r.ok);
  for (const auto& row : c.rows) EXPECT_NE(r.html.find(row), std::string::npos) << row;
}

std::vector<double> c45() {
  std::vector<double> v;
  for (int i = 1; i <= 44; ++i) v.push_back(i);
  v.push_back(100);
  return v;
}
std::vector<double> seq(int a, int b) {
  std::vector<double> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    R, DescriptiveCells,
    ::testing::Values(
        // c(1:44, 100): trimmed mean with 2 values cut at each end = 23 (R tm());
        // no repeated value: empty mode.  CI (19.06454, 29.37990), geo 17.94238, harm 10.26758
        CellCase{"trim_five_percent", c45(), 2,
                 {"<tr><td>截尾均值</td><td>23(前后截5%)</td></tr>",
                  "<tr><td>众数</td><td></td></tr>",
                  "<tr><td>平均数95%CI</td><td>(19.06,29.38)</td></tr>",
                  "<tr><td>几何平均数</td><td>17.94</td></tr>",
                  "<tr><td>调和平均数</td><td>10.27</td></tr>",
                  "<tr><td>下四分位数</td><td>11.5</td></tr>",
                  "<tr><td>上四分位数</td><td>34.5</td></tr>"}},
        // 1:39 trims one value at each end (mean of 2:38 = 20); 1:40 trims two (mean of 3:38)
        CellCase{"trim_39", seq(1, 39), 2, {"<tr><td>截尾均值</td><td>20</td></tr>"}},
        CellCase{"trim_40", seq(1, 40), 2, {"<tr><td>截尾均值</td><td>20.5(前后截5%)</td></tr>"}},
        // c(1,3): qt(0.975,1) = 12.7062; CI (-10.70620, 14.70620)
        CellCase{"two_values", {1, 3}, 2,
                 {"<tr><td>平均数95%CI</td><td>(-10.71,14.71)</td></tr>",
                  "<tr><td>截尾均值</td><td>-</td></tr>", "<tr><td>中位数</td><td>2</td></tr>",
                  "<tr><td>下四分位数</td><td>1</td></tr>",
                  "<tr><td>上四分位数</td><td>3</td></tr>"}},
        CellCase{"three_values", {7, 1, 4}, 2, {"<tr><td>截尾均值</td><td>4</td></tr>"}},
        // Halves rule: 1..7 gives 2 and 6; 1..8 gives 2.5 and 6.5
        CellCase{"quartiles_odd", seq(1, 7), 2,
                 {"<tr><td>下四分位数</td><td>2</td></tr>", "<tr><td>上四分位数</td><td>6</td></tr>",
                  "<tr><td>四分位间距</td><td>4</td></tr>"}},
        CellCase{"quartiles_even", seq(1, 8), 2,
                 {"<tr><td>下四分位数</td><td>2.5</td></tr>",
                  "<tr><td>上四分位数</td><td>6.5</td></tr>"}},
        CellCase{"constant", {5, 5, 5}, 2,
                 {"<tr><td>方差</td><td>0</td></tr>", "<tr><td>标准差</td><td>0</td></tr>",
                  "<tr><td>平均数95%CI</td><td>(5,5)</td></tr>",
                  "<tr><td>变异系数</td><td>0</td></tr>", "<tr><td>极差</td><td>0</td></tr>",
                  "<tr><td>四分位间距</td><td>0</td></tr>",
                  "<tr><td>众数</td><td>5,个数3</td></tr>"}},
        CellCase{"zero_mean", {-1, 1, 0}, 2,
                 {"<tr><td>变异系数</td><td>-</td></tr>", "<tr><td>调和平均数</td><td>-</td></tr>",
                  "<tr><td>几何平均数</td><td>-</td></tr>"}},
        // Negative data without zero: harmonic mean 3/(-1/2-1/4-1/8) = -3.428571; cv negative:
        // sd(c(-2,-4,-8))*100/mean(c(-2,-4,-8)) = -65.46537
        CellCase{"negative", {-2, -4, -8}, 2,
                 {"<tr><td>几何平均数</td><td>-</td></tr>",
                  "<tr><td>调和平均数</td><td>-3.43</td></tr>",
                  "<tr><td>变异系数</td><td>-65.47</td></tr>"}},
        // The mean of -0.1, -0.2, 0.3 is 0 (R's double sum leaves -9.25e-18): no
        // coefficient of variation, not some 1E+18.
        CellCase{"mean_zero_in_binary", {-0.1, -0.2, 0.3}, 2,
                 {"<tr><td>平均数</td><td>0</td></tr>", "<tr><td>变异系数</td><td>-</td></tr>",
                  "<tr><td>标准差</td><td>0.26</td></tr>"}},
        // 1/2 + 1/3 - 1/1.2 = 0 exactly: no harmonic mean (R's binary sum gives
        // 3/sum(1/x) = -5.4e16).  cv: sd(x)*100/mean(x) = 173.2051
        CellCase{"reciprocals_cancel", {2, 3, -1.2}, 2,
                 {"<tr><td>调和平均数</td><td>-</td></tr>", "<tr><td>几何平均数</td><td>-</td></tr>",
                  "<tr><td>变异系数</td><td>173.21</td></tr>"}},
        // proc_dec 0: mean 4.35 -> 4, cv keeps 2 decimals, min/max/range unrounded
        CellCase{"proc_dec_zero", kA, 0,
                 {"<tr><td>平均数</td><td>4</td></tr>", "<tr><td>变异系数</td><td>23.76</td></tr>",
                  "<tr><td>最小值</td><td>2.3</td></tr>", "<tr><td>极差</td><td>3.9</td></tr>",
                  "<tr><td>平均数95%CI</td><td>(4,5)</td></tr>"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Descriptive, EveryBoxClearedLeavesTitleAndHeading) {
  ReportEnv env;
  DescriptiveOptions o{false, false, false, false, false, false, false, false, false, false};
  AnalysisResult r = descriptiveStats({col(1, kA)}, {""}, o, env);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.html, std::string(kHead) + kTable +
                        "<tr><td colspan=\"2\">描述性统计量</td></tr>"
                        "<tr><td>&nbsp;</td><td>C1</td></tr></table><br><br></table></body></html>");
}

TEST(Descriptive, SomeBoxesKeepTheirOrder) {
  ReportEnv env;
  DescriptiveOptions o{false, false, false, true, false, false, true, false, true, false};
  AnalysisResult r = descriptiveStats({col(1, kA)}, {"<x>"}, o, env);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.html, std::string(kHead) + kTable +
                        "<tr><td colspan=\"2\">描述性统计量</td></tr>"
                        "<tr><td>&nbsp;</td><td>&lt;x&gt;</td></tr>"
                        "<tr><td>极差</td><td>3.9</td></tr><tr><td>中位数</td><td>4.25</td></tr>"
                        "<tr><td>众数</td><td>4.1,个数2</td></tr>"
                        "</table><br><br></table></body></html>");
}

// A column without values (never read from the sheet, but the function must
// not fail on it) shows "-" and does not disturb its neighbour.
TEST(Descriptive, EmptyColumnShowsDashes) {
  ReportEnv env;
  AnalysisResult r = descriptiveStats({col(1, {}), col(2, {1, 3})}, {"", ""}, {}, env);
  ASSERT_TRUE(r.ok);
  EXPECT_NE(r.html.find("<tr><td>样本量</td><td>0</td><td>2</td></tr>"), std::string::npos);
  EXPECT_NE(r.html.find("<tr><td>中位数</td><td>-</td><td>2</td></tr>"), std::string::npos);
  EXPECT_NE(r.html.find("<tr><td>总平均数</td><td colspan=\"2\">2</td></tr>"), std::string::npos);
}

TEST(Descriptive, NoColumnRefused) {
  ReportEnv env;
  AnalysisResult r = descriptiveStats({}, {}, {}, env);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "请选择计算列");
}

// A large column: the geometric mean of values whose product overflows any
// floating type.  R: exp(mean(log(rep(c(1e300, 1e200), 500)))) = 1e250
TEST(Descriptive, GeometricMeanOfHugeProduct) {
  std::vector<double> v;
  for (int i = 0; i < 500; ++i) {
    v.push_back(1e300);
    v.push_back(1e200);
  }
  ReportEnv env;
  AnalysisResult r = descriptiveStats({col(1, v)}, {""}, {}, env);
  ASSERT_TRUE(r.ok);
  const std::string key = "<tr><td>几何平均数</td><td>";
  const size_t at = r.html.find(key);
  ASSERT_NE(at, std::string::npos);
  const double g = std::stod(r.html.substr(at + key.size()));
  EXPECT_NEAR(g / 1e250, 1.0, 1e-12);
}

// 100,000 values 2.345: every mean, the trimmed mean, the median and the
// quartiles are the half 2.345 itself, and a half rounds away from zero.
TEST(Descriptive, LongColumnOfAHalfRoundsUp) {
  ReportEnv env;
  AnalysisResult r = descriptiveStats({col(1, std::vector<double>(100000, 2.345))}, {""}, {}, env);
  ASSERT_TRUE(r.ok);
  expectRows(r.html, {"<tr><td>平均数</td><td>2.35</td></tr>",
                      "<tr><td>几何平均数</td><td>2.35</td></tr>",
                      "<tr><td>调和平均数</td><td>2.35</td></tr>",
                      "<tr><td>截尾均值</td><td>2.35(前后截5%)</td></tr>",
                      "<tr><td>中位数</td><td>2.35</td></tr>",
                      "<tr><td>下四分位数</td><td>2.35</td></tr>",
                      "<tr><td>上四分位数</td><td>2.35</td></tr>",
                      "<tr><td>众数</td><td>2.345,个数100000</td></tr>"});
}

// A trimmed mean of exactly 1.235 (100,000 values: 5,000 low ones cut, then
// 89,999 x 1.23 and 451.23, whose sum is 90,000 x 1.235, then 5,000 high ones
// cut) prints as the half rounded up, both for a column of a narrow range of
// cents (its digits are added as integers) and for one too wide for that.
TEST(Descriptive, TrimmedMeanAtAHalfOfALongColumn) {
  for (double high : {999.99, 1e9}) {
    std::vector<double> v(5000, 0.01);
    v.insert(v.end(), 89999, 1.23);
    v.push_back(451.23);
    v.insert(v.end(), 5000, high);
    std::mt19937_64 g(3);
    std::shuffle(v.begin(), v.end(), g);
    for (const auto& [pd, cell] : {std::pair{2, "1.24"}, std::pair{3, "1.235"}, std::pair{4, "1.235"}}) {
      ReportEnv env;
      env.dec.proc_dec = pd;
      AnalysisResult r = descriptiveStats({col(1, v)}, {""}, {}, env);
      ASSERT_TRUE(r.ok);
      expectRows(r.html, {std::string("<tr><td>截尾均值</td><td>") + cell + "(前后截5%)</td></tr>"});
    }
  }
}

// 100,000 two-decimal values (50.00 to 149.72, each about ten times):
// x = (5000 + (i*7919) % 9973) / 100.  References, Python (the typed
// decimals, exact fractions; mpmath with 50 digits for the logarithms):
//   geometric  exp(fsum(log(mpf(r)/100))/n)   95.456994318888186
//   harmonic   n / sum(Fraction(100, r))       90.922361717237342
//   trimmed    sum(sorted(r)[5000:95000]) / 100 / 90000 = 99.860748
//   median 99.86, quartiles (halves rule) 74.93 and 124.79
TEST(Descriptive, LongColumnAgainstExactReferences) {
  std::vector<double> v(100000);
  for (int i = 0; i < 100000; ++i)
    v[i] = (5000 + (static_cast<long long>(i) * 7919) % 9973) / 100.0;
  ReportEnv env;
  env.dec.proc_dec = 4;
  AnalysisResult r = descriptiveStats({col(1, v)}, {""}, {}, env);
  ASSERT_TRUE(r.ok);
  expectRows(r.html, {"<tr><td>几何平均数</td><td>95.457</td></tr>",
                      "<tr><td>调和平均数</td><td>90.9224</td></tr>",
                      "<tr><td>截尾均值</td><td>99.8607(前后截5%)</td></tr>",
                      "<tr><td>中位数</td><td>99.86</td></tr>",
                      "<tr><td>下四分位数</td><td>74.93</td></tr>",
                      "<tr><td>上四分位数</td><td>124.79</td></tr>",
                      "<tr><td>四分位间距</td><td>49.86</td></tr>"});
}

}  // namespace
