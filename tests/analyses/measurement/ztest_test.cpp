// Z tests on the data sheet and on typed values.
// Reference values: R 4.x (pnorm, mean, sd) as noted per case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/measurement/ztest.h"
#include "analyses/measurement/report_fixture.h"

namespace {

// set.seed(3); round(rnorm(40, 50, 8), 1)
const std::vector<double> kU{42.3, 47.7, 52.1, 40.8, 51.6, 50.2, 50.7, 58.9, 40.2, 60.1,
                             44.0, 41.0, 44.3, 52.0, 51.2, 47.5, 42.4, 44.8, 59.8, 51.6,
                             45.4, 42.5, 48.4, 36.7, 46.1, 44.1, 59.3, 58.1, 49.4, 40.9,
                             57.2, 56.8, 55.8, 55.9, 47.2, 55.6, 60.4, 50.3, 42.2, 56.4};
// Twelve values with mean 13.6667 and standard deviation 1.8257, the small sample beside the 40
// values of kU.
const std::vector<double> kW{12, 15, 11, 14, 13, 16, 12, 15, 14, 13, 17, 12};

// Independent worked example, whole report.
// R: z = (3-7)/sqrt(var(1:5)/5 + var(c(2,4,6,8,10,12))/6) = -2.376354; 2*pnorm(-2.376354) = 0.017485
TEST(ZTestSheet, IndependentWorkedExampleFullReport) {
  // Variances 2.5 and 14 give a standard error of sqrt(0.5 + 2.3333) = 1.6833 and z = -4/1.6833.
  // The first name is empty, so that column is headed C1. With 11 values in all the small-sample
  // row appears, yet z and P are still given.
  ReportEnv env;
  Tcolarr arr{col(1, {1, 2, 3, 4, 5}), col(3, {2, 4, 6, 8, 10, 12})};
  AnalysisResult r = zTestSheet(kZIndependent, arr, {"", "乙"}, "", "", env);
  ASSERT_TRUE(r.ok) << r.message;
  const std::string expected =
      std::string(kHead) + kTable + "<tr><td colspan=\"3\">描述性统计量</td></tr>" +
      "<tr><td>&nbsp;</td><td>C1</td><td>乙</td></tr>" +
      "<tr><td>样本量</td><td>5</td><td>6</td></tr>" +
      "<tr><td>最小值</td><td>1</td><td>2</td></tr>" +
      "<tr><td>最大值</td><td>5</td><td>12</td></tr>" +
      "<tr><td>平均数</td><td>3</td><td>7</td></tr>" +
      "<tr><td>标准差</td><td>1.58</td><td>3.74</td></tr>" +
      "<tr><td colspan=\"3\">独立样本Z检验</td></tr>" +
      "<tr><td colspan=\"3\"><font color=\"red\"><b>样本数较少请参考t检验</b></font></td></tr>" +
      "<tr><td>z</td><td colspan=\"2\">-2.3764</td></tr>" +
      "<tr><td>P(双侧)</td><td colspan=\"2\">0.0175</td></tr>" +
      "<tr><td>α=0.05</td><td colspan=\"2\">P<0.05</td></tr>" +
      "<tr><td>α=0.01</td><td colspan=\"2\">P>0.01</td></tr>" +
      "</table><br><br></table></body></html>";
  EXPECT_EQ(r.html, expected);
}

// One sheet computation that must succeed. mu0 and sigma are the texts as typed, so empty and "0"
// can be told apart from a number. The strings in rows must occur in the report and those in
// absent must not.
struct SheetCase {
  const char* name;
  int mode;
  Tcolarr arr;
  std::string mu0, sigma;
  std::vector<std::string> rows;
  std::vector<std::string> absent;
};

// Carries no state of its own; each SheetCase becomes one test.
class ZTestSheetCases : public ::testing::TestWithParam<SheetCase> {};

// Success is asserted first, with the message printed on failure, since row checks on a refused
// result would say nothing useful. The names are left empty here.
TEST_P(ZTestSheetCases, ReportRows) {
  const SheetCase& c = GetParam();
  ReportEnv env;
  AnalysisResult r = zTestSheet(c.mode, c.arr, {}, c.mu0, c.sigma, env);
  ASSERT_TRUE(r.ok) << r.message;
  expectRows(r.html, c.rows);
  expectNoRows(r.html, c.absent);
}

// A given sigma yields z and the P rows. An empty or zero sigma counts as unknown: the z row then
// carries advice with a t value, and P and the verdict rows are left out. Typed numbers are
// printed afresh, so "0.40" shows as 0.4. A constant column is accepted when sigma is given,
// because its own deviation is not the divisor: (5-48)/(2/sqrt(3)) = -37.2391. For two samples the
// small-sample warning depends on the combined size, 14+15 = 29 against 15+15 = 30. The lambda
// makes name the test's suffix, so names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    R, ZTestSheetCases,
    ::testing::Values(
        // (mean(x)-5)/(0.4/sqrt(6)) = 2.857738; 2*pnorm(-2.857738) = 0.0042667
        SheetCase{"one_sample_sigma", kZOneSample, {col(1, {5.1, 4.9, 5.6, 5.8, 6.0, 5.4})}, "5",
                  "0.40",
                  {"<tr><td>最小值</td><td>4.9</td></tr>", "<tr><td>最大值</td><td>6</td></tr>",
                   "<tr><td>总体均数μ</td><td>5</td></tr>",
                   "<tr><td>总体标准差σ</td><td>0.4</td></tr>",
                   "<tr><td colspan=\"2\">总体均数和总体标准差已知</td></tr>",
                   "<tr><td>z</td><td>2.8577</td></tr>", "<tr><td>P(双侧)</td><td>0.0043</td></tr>",
                   "<tr><td>α=0.05</td><td>P<0.05</td></tr>",
                   "<tr><td>α=0.01</td><td>P<0.01</td></tr>"},
                  {"总体标准差未知"}},
        // sigma not given: t.test(x, mu=5)$statistic = 2.735126
        SheetCase{"one_sample_no_sigma", kZOneSample, {col(1, {5.1, 4.9, 5.6, 5.8, 6.0, 5.4})}, "5",
                  "",
                  {"<tr><td>总体标准差σ</td><td>-</td></tr>",
                   "<tr><td colspan=\"2\">总体均数已知，总体标准差未知</td></tr>",
                   "<tr><td>z</td><td>小样本建议使用t检验<br>t=2.7351</td></tr>"},
                  {"P(双侧)", "α=0.05"}},
        SheetCase{"one_sample_sigma_zero_typed", kZOneSample,
                  {col(1, {5.1, 4.9, 5.6, 5.8, 6.0, 5.4})}, "5", "0",
                  {"<tr><td>总体标准差σ</td><td>-</td></tr>",
                   "<tr><td>z</td><td>小样本建议使用t检验<br>t=2.7351</td></tr>"},
                  {"P(双侧)"}},
        // Two columns of 12 and 40 values, mu 48, no sigma.
        // (mean(w)-48)/(sd(w)/sqrt(12)) = -65.14292; (mean(u)-48)/(sd(u)/sqrt(40)) = 1.470224
        SheetCase{"advice_by_size", kZOneSample, {col(1, kW), col(2, kU)}, "48", "",
                  {"<tr><td>总体标准差σ</td><td>-</td><td>-</td></tr>",
                   "<tr><td>z</td><td>小样本建议使用t检验<br>t=-65.1429</td><td>参考t检验<br>t=1.4702</td></tr>"},
                  {}},
        // sigma 2: constant column tested too. (mean(w)-48)/(2/sqrt(12)) = -59.46708,
        // (mean(u)-48)/(2/sqrt(40)) = 4.893625, 2*pnorm(-4.893625) = 9.8996e-07; (5-48)/(2/sqrt(3))
        SheetCase{"sigma_given_constant_column", kZOneSample,
                  {col(1, kW), col(2, kU), col(5, {5, 5, 5})}, "48", "2",
                  {"<tr><td>z</td><td>-59.4671</td><td>4.8936</td><td>-37.2391</td></tr>",
                   "<tr><td>P(双侧)</td><td>0</td><td>0</td><td>0</td></tr>",
                   "<tr><td>α=0.01</td><td>P<0.01</td><td>P<0.01</td><td>P<0.01</td></tr>"},
                  {}},
        // 12 + 40 values: no small-sample row.  z = 30.48132 (R), P = 4.6e-204.
        SheetCase{"independent_large", kZIndependent, {col(1, kU), col(2, kW)}, "", "",
                  {"<tr><td>z</td><td colspan=\"2\">30.4813</td></tr>",
                   "<tr><td>P(双侧)</td><td colspan=\"2\">0</td></tr>"},
                  {"样本数较少请参考t检验"}},
        // 14 + 15 = 29 values: the warning row shows; 15 + 15 = 30: it does not.
        SheetCase{"warning_at_29", kZIndependent,
                  {col(1, std::vector<double>(kU.begin(), kU.begin() + 14)),
                   col(2, std::vector<double>(kU.begin() + 20, kU.begin() + 35))},
                  "", "", {"样本数较少请参考t检验"}, {}},
        SheetCase{"no_warning_at_30", kZIndependent,
                  {col(1, std::vector<double>(kU.begin(), kU.begin() + 15)),
                   col(2, std::vector<double>(kU.begin() + 20, kU.begin() + 35))},
                  "", "", {}, {"样本数较少请参考t检验"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Advice boundary: 29 values "小样本建议使用t检验", 30 values "参考t检验".
TEST(ZTestSheet, AdviceBoundary) {
  // Both sizes take the first n values of kU, so the samples differ by a single value.
  for (int n : {29, 30}) {
    ReportEnv env;
    Tcolarr arr{col(1, std::vector<double>(kU.begin(), kU.begin() + n))};
    AnalysisResult r = zTestSheet(kZOneSample, arr, {}, "48", "", env);
    ASSERT_TRUE(r.ok);
    // The wanted text stops at "t=", so this test fixes the choice of advice and leaves the figure
    // open. The leading <td> keeps the match at the start of the cell.
    const std::string want = n < 30 ? "<td>小样本建议使用t检验<br>t=" : "<td>参考t检验<br>t=";
    EXPECT_NE(r.html.find(want), std::string::npos) << n;
  }
}

// One sheet computation that must be refused. message is the full text, and an empty one stands
// for a refusal that says nothing.
struct RefusalCase {
  const char* name;
  int mode;
  Tcolarr arr;
  std::string mu0, sigma, message;
};

// Kept apart from ZTestSheetCases because the parameter type and the expected outcome differ.
class ZTestSheetRefusals : public ::testing::TestWithParam<RefusalCase> {};

// The message is compared whole, so a case also shows which check speaks when several could.
TEST_P(ZTestSheetRefusals, Message) {
  const RefusalCase& c = GetParam();
  ReportEnv env;
  AnalysisResult r = zTestSheet(c.mode, c.arr, {}, c.mu0, c.sigma, env);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, c.message);
}

// Sigma 1e-4940 is too small for a double. It must end in the range message and not pass for 0,
// which the sheet test reads as sigma unknown; sigma_tiny would then yield an ordinary t. Mu is
// held to the range of a double, so 1e4930 is refused as an invalid mean before any arithmetic.
// Two constant columns leave a standard error of 0 and nothing to divide by. The unknown mode 3 is
// refused with an empty message, even though its column and typed values are fine.
INSTANTIATE_TEST_SUITE_P(
    All, ZTestSheetRefusals,
    ::testing::Values(
        RefusalCase{"no_column", kZOneSample, {}, "5", "", "请选择计算列"},
        RefusalCase{"mu_empty", kZOneSample, {col(1, {1, 2})}, "", "", "请输入总体均数"},
        RefusalCase{"mu_text", kZOneSample, {col(1, {1, 2})}, "x", "", "请输入有效平均数"},
        RefusalCase{"sigma_text", kZOneSample, {col(1, {1, 2})}, "1", "s", "请输入有效标准差"},
        RefusalCase{"sigma_negative", kZOneSample, {col(1, {1, 2})}, "1", "-2", "标准差不能为负数"},
        // Typed values so extreme that z or t leaves every number range.
        RefusalCase{"sigma_tiny", kZOneSample, {col(1, {1, 2})}, "0", "1e-4940", "数值超出计算范围"},
        RefusalCase{"t_out_of_range", kZOneSample, {col(1, {0, 1e-300})}, "1e308", "1e-4940",
                    "数值超出计算范围"},
        RefusalCase{"mu_beyond_double", kZOneSample, {col(1, {0, 1e-300})}, "1e4930", "",
                    "请输入有效平均数"},
        RefusalCase{"independent_three", kZIndependent,
                    {col(1, {1, 2}), col(2, {1, 3}), col(3, {1, 4})}, "", "", "请选择两个计算列"},
        RefusalCase{"independent_both_constant", kZIndependent, {col(1, {2, 2}), col(2, {3, 3})},
                    "", "", "标准差=0,不能计算Z检验。"},
        RefusalCase{"other_mode", 3, {col(1, {1, 2})}, "1", "1", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Typed one-sample Z: whole report.  R: 2*pnorm(-2) = 0.0455003
TEST(ZTestTyped, OneSampleFullReport) {
  ReportEnv env;
  // The note is expected just before the closing tags of the report.
  env.example_note = "<b>n</b>";
  // The arguments are mu, sigma, n and the sample mean: z = (105-100)/(15/sqrt(36)) = 5/2.5 = 2.
  // The text "105.0" is printed as 105.
  AnalysisResult r = zTestTypedOne("100", "15", "36", "105.0", env);
  ASSERT_TRUE(r.ok) << r.message;
  // This report has a <br> between head and table, which the two-sample reports do not. P = 0.0455
  // lies between the two levels, so the verdicts differ: below 0.05 but above 0.01.
  const std::string expected =
      std::string(kHead) + "<br>" + kTable + "<tr><td colspan=\"2\">单样本Z检验</td></tr>" +
      "<tr><td>总体均数</td><td>100</td></tr><tr><td>总体标准差</td><td>15</td></tr>"
      "<tr><td>样本量</td><td>36</td></tr><tr><td>样本均数</td><td>105</td></tr>"
      "<tr><td>z</td><td>2</td></tr><tr><td>P(双侧)</td><td>0.0455</td></tr>"
      "<tr><td>α=0.05</td><td>P<0.05</td></tr><tr><td>α=0.01</td><td>P>0.01</td></tr>"
      "</table><br><br><b>n</b></table></body></html>";
  EXPECT_EQ(r.html, expected);
  // Writing the report uses the note up, so a second report from the same env would not repeat it.
  EXPECT_TRUE(env.example_note.empty());
}

// Typed two-sample Z: whole report.  z = (10-12)/sqrt(25/50+25/50) = -2; 2*pnorm(-2) = 0.0455
TEST(ZTestTyped, TwoSampleFullReport) {
  ReportEnv env;
  // Each sample is given as size, mean, standard deviation, in that order. All six are strings, so
  // a swap would compile without complaint.
  AnalysisResult r = zTestTypedTwo("50", "10.50", "5", "50", "12.5", "5", env);
  ASSERT_TRUE(r.ok) << r.message;
  // The typed table lists just size, mean and standard deviation, as there are no raw values to
  // take a minimum or maximum from. The headings are the fixed 样本1 and 样本2.
  const std::string expected =
      std::string(kHead) + kTable + "<tr><td colspan=\"3\">描述性统计量</td></tr>" +
      "<tr><td>&nbsp;</td><td>样本1</td><td>样本2</td></tr>"
      "<tr><td>样本量</td><td>50</td><td>50</td></tr>"
      "<tr><td>平均数</td><td>10.5</td><td>12.5</td></tr>"
      "<tr><td>标准差</td><td>5</td><td>5</td></tr>"
      "<tr><td colspan=\"3\">独立样本Z检验</td></tr>"
      "<tr><td>z</td><td colspan=\"2\">-2</td></tr>"
      "<tr><td>P(双侧)</td><td colspan=\"2\">0.0455</td></tr>"
      "<tr><td>α=0.05</td><td colspan=\"2\">P<0.05</td></tr>"
      "<tr><td>α=0.01</td><td colspan=\"2\">P>0.01</td></tr>"
      "</table><br><br></table></body></html>";
  EXPECT_EQ(r.html, expected);
}

// One zero SD is accepted: z = (10-12)/sqrt(0 + 16/20) = -2.236068, 2*pnorm(-2.236068) = 0.025347
TEST(ZTestTyped, TwoSampleOneZeroSd) {
  ReportEnv env;
  // The second sample alone supplies the standard error, sqrt(0.8) = 0.8944; the test needs a
  // variance sum above zero, not two positive deviations.
  AnalysisResult r = zTestTypedTwo("10", "10", "0", "20", "12", "4", env);
  ASSERT_TRUE(r.ok) << r.message;
  expectRows(r.html, {"<tr><td>z</td><td colspan=\"2\">-2.2361</td></tr>",
                      "<tr><td>P(双侧)</td><td colspan=\"2\">0.0253</td></tr>"});
}

// The four texts stand in the argument order of zTestTypedOne.
struct TypedOneRefusal {
  const char* name;
  std::string mu0, sigma, n, mean, message;
};
// Holds no state; the TypedOneRefusal parameter is all a test needs.
class ZTypedOneRefusals : public ::testing::TestWithParam<TypedOneRefusal> {};
// Passes the texts on untouched, so parsing and range checks are both under test.
TEST_P(ZTypedOneRefusals, Message) {
  const auto& c = GetParam();
  ReportEnv env;
  AnalysisResult r = zTestTypedOne(c.mu0, c.sigma, c.n, c.mean, env);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, c.message);
}
// Each row spoils one entry and keeps the others valid, so the message can come from that entry
// alone. The size must be a whole number: "5.5" is unreadable, 0 has a message of its own, and 1
// and -9 share the one for sizes below 2. A sigma of 0 is refused here, whereas the sheet test
// takes it as unknown and falls back to t.
INSTANTIATE_TEST_SUITE_P(
    All, ZTypedOneRefusals,
    ::testing::Values(TypedOneRefusal{"mu", "", "1", "5", "1", "请输入有效总体均数"},
                      TypedOneRefusal{"sigma", "1", "a", "5", "1", "请输入有效总体标准差"},
                      TypedOneRefusal{"n", "1", "1", "5.5", "1", "请输入有效样本量"},
                      TypedOneRefusal{"mean", "1", "1", "5", "", "请输入有效样本均数"},
                      TypedOneRefusal{"n_zero", "1", "1", "0", "1", "样本量不能为0"},
                      TypedOneRefusal{"n_one", "1", "1", "1", "1", "样本量不能小于2"},
                      TypedOneRefusal{"n_negative", "1", "1", "-9", "1", "样本量不能小于2"},
                      TypedOneRefusal{"sigma_zero", "1", "0", "5", "1", "标准差不能为0"},
                      TypedOneRefusal{"sigma_negative", "1", "-1", "5", "1", "标准差不能为负数"}),
    [](const auto& info) { return std::string(info.param.name); });

// The texts follow the argument order of zTestTypedTwo, first sample before second.
struct TypedTwoRefusal {
  const char* name;
  std::string n1, m1, s1, n2, m2, s2, message;
};
// Separate from the one-sample class because six texts are needed instead of four.
class ZTypedTwoRefusals : public ::testing::TestWithParam<TypedTwoRefusal> {};
// As above, both the refusal and its exact wording are required.
TEST_P(ZTypedTwoRefusals, Message) {
  const auto& c = GetParam();
  ReportEnv env;
  AnalysisResult r = zTestTypedTwo(c.n1, c.m1, c.s1, c.n2, c.m2, c.s2, env);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, c.message);
}
// The first six rows spoil one field each, and the message names the sample and the quantity. A
// size written "5.0" is refused although its value is whole, and "1e" is an unfinished exponent.
// Deviations are refused as zero only when both are zero. A negative one is refused even though
// its square would give a usable variance. In out_of_range the means fit a double, but their
// difference of 2e308 does not, and the deviations are tiny. In m1_beyond_double the first mean is
// itself too large, so its own message comes instead of the range message.
INSTANTIATE_TEST_SUITE_P(
    All, ZTypedTwoRefusals,
    ::testing::Values(
        TypedTwoRefusal{"n1", "x", "1", "1", "5", "1", "1", "请输入有效样本1样本量"},
        TypedTwoRefusal{"m1", "5", "", "1", "5", "1", "1", "请输入有效样本1平均数"},
        TypedTwoRefusal{"s1", "5", "1", "?", "5", "1", "1", "请输入有效样本1标准差"},
        TypedTwoRefusal{"n2", "5", "1", "1", "5.0", "1", "1", "请输入有效样本2样本量"},
        TypedTwoRefusal{"m2", "5", "1", "1", "5", "1e", "1", "请输入有效样本2平均数"},
        TypedTwoRefusal{"s2", "5", "1", "1", "5", "1", "", "请输入有效样本2标准差"},
        TypedTwoRefusal{"n_zero", "0", "1", "1", "5", "1", "1", "样本量不能为0"},
        TypedTwoRefusal{"n_one", "5", "1", "1", "1", "1", "1", "样本量不能小于2"},
        TypedTwoRefusal{"both_sd_zero", "5", "1", "0", "5", "1", "0", "标准差不能为0"},
        TypedTwoRefusal{"sd_negative", "5", "1", "-1", "5", "1", "2", "标准差不能为负数"},
        // Differences and variances beyond every floating range: no NaN verdict.
        TypedTwoRefusal{"out_of_range", "5", "1e308", "1e-4940", "5", "-1e308", "1e-4940",
                        "数值超出计算范围"},
        TypedTwoRefusal{"m1_beyond_double", "5", "1e4932", "1e3000", "5", "-1e4932", "1e3000",
                        "请输入有效样本1平均数"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
