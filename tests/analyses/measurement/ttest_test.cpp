// t tests on the data sheet, on typed values and the t-to-P calculator.
// Reference values: R 4.x, t.test(...) as noted per case; P values that the
// procedure takes from the rounded t: 2*pt(-abs(round(t, 4)), df).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/measurement/ttest.h"
#include "analyses/measurement/report_fixture.h"

namespace {

// The worked two-sample example: the whole report text.
// R: t.test(1:5, c(2,4,6,8,10,12), var.equal=TRUE) -> t=-2.21565, df 9, P=0.053946;
//    t.test(1:5, c(2,4,6,8,10,12)) -> t=-2.37635, df=6.97226; 2*pt(-2.37635,7)=0.04914.
TEST(TTestSheet, IndependentWorkedExampleFullReport) {
  ReportEnv env;
  // The note is filled in so the test can see both its effects: the text lands just before the
  // closing tags of the report, and a successful run takes it out of env.
  env.example_note = "<p>例</p>";
  // With empty titles the headings fall back to C1 and C2, from the number given to col and not
  // from the position. A later case passes col(4, ...) as its third column and expects C4.
  Tcolarr arr{col(1, {1, 2, 3, 4, 5}), col(2, {2, 4, 6, 8, 10, 12})};
  AnalysisResult r = tTestSheet(kTIndependent, arr, {"", ""}, "", env);
  ASSERT_TRUE(r.ok) << r.message;
  // The means are 3 and 7, the variances 2.5 and 14. Pooled variance is (4*2.5 + 5*14)/9 = 8.889,
  // so t = -4/sqrt(8.889*(1/5 + 1/6)) = -2.2156 with 9 degrees of freedom. For t' the squared
  // error is 2.5/5 + 14/6 = 2.8333, so t' = -4/1.6833 = -2.3764, and its 6.97 degrees of freedom
  // are rounded to 7 before P is taken. The two procedures disagree at 0.05 here, so a mix-up of
  // their P values would show.
  const std::string expected =
      std::string(kHead) + kTable + "<tr><td colspan=\"3\">描述性统计量</td></tr>" +
      "<tr><td>&nbsp;</td><td>C1</td><td>C2</td></tr>" +
      "<tr><td>样本量</td><td>5</td><td>6</td></tr>" +
      "<tr><td>最小值</td><td>1</td><td>2</td></tr>" +
      "<tr><td>最大值</td><td>5</td><td>12</td></tr>" +
      "<tr><td>平均数</td><td>3</td><td>7</td></tr>" +
      "<tr><td>标准差</td><td>1.58</td><td>3.74</td></tr>" +
      "<tr><td colspan=\"3\">独立样本t检验</td></tr>" +
      "<tr><td>自由度</td><td colspan=\"2\">9</td></tr>" +
      "<tr><td>t</td><td colspan=\"2\">-2.2156</td></tr>" +
      "<tr><td>P(双侧)</td><td colspan=\"2\">0.0539</td></tr>" +
      "<tr><td>α=0.05</td><td colspan=\"2\">P>0.05</td></tr>" +
      "<tr><td>α=0.01</td><td colspan=\"2\">P>0.01</td></tr>" +
      "<tr><td colspan=\"3\">t'检验(Satterthwaite近似法)</td></tr>" +
      "<tr><td>自由度</td><td colspan=\"2\">7</td></tr>" +
      "<tr><td>t'</td><td colspan=\"2\">-2.3764</td></tr>" +
      "<tr><td>P(双侧)</td><td colspan=\"2\">0.0491</td></tr>" +
      "<tr><td>α=0.05</td><td colspan=\"2\">P<0.05</td></tr>" +
      "<tr><td>α=0.01</td><td colspan=\"2\">P>0.01</td></tr>" +
      "</table><br><br><p>例</p></table></body></html>";
  // The comparison is of the whole string, so a change in markup, row order, rounding or dropped
  // trailing zeros fails here, while the table-driven cases below look only at chosen rows.
  EXPECT_EQ(r.html, expected);
  // A finished report uses the note up. The refusal tests check the opposite: a refused run must
  // leave it in place.
  EXPECT_TRUE(env.example_note.empty());
}

// One successful run of tTestSheet: its arguments, followed by the table rows its report has to
// contain. Rows left out of a case are not checked, so each case lists just those that its data
// makes interesting.
struct SheetCase {
  const char* name;
  int mode;
  Tcolarr arr;
  // One title for each column, in the order of arr. An empty title asks for the fallback heading,
  // such as C2.
  std::vector<std::string> names;
  // The population mean as typed text, since parsing is part of what tTestSheet does. The
  // two-sample modes leave it empty and must not ask for it.
  std::string mu0;
  std::vector<std::string> rows;
};

// The fixture holds no state. Each case builds its own ReportEnv in the test body, so a note or a
// decimal setting cannot pass from one case to the next.
class TTestSheetCases : public ::testing::TestWithParam<SheetCase> {};

TEST_P(TTestSheetCases, ReportRows) {
  const SheetCase& c = GetParam();
  ReportEnv env;
  AnalysisResult r = tTestSheet(c.mode, c.arr, c.names, c.mu0, env);
  // ASSERT ends the case here on a refusal and prints the message. Going on would only add a
  // misleading failure for every expected row.
  ASSERT_TRUE(r.ok) << r.message;
  expectRows(r.html, c.rows);
}

// Degrees of freedom of t' go to the nearest whole number: 6.97 gives 7 in the worked example and
// 21.47 gives 21 here. A constant column shows "-" in the one-sample report without stopping the
// others, and in the independent test one constant column is still allowed: the other variance is
// 3.7, so t' = 1.8/sqrt(3.7/5) = 2.0925. For paired_worked the differences 2, 1, 0, 4, -1 have
// mean 1.2 and variance 3.7, so t = 1.2/sqrt(3.7/5) = 1.39497, printed as 1.395. Case names become
// test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    R, TTestSheetCases,
    ::testing::Values(
        // t.test(c(5.1,4.9,5.6,5.8,6.0,5.4), mu=5): t=2.73513; 2*pt(-2.7351,5)=0.04103
        SheetCase{"one_sample_worked", kTOneSample,
                  {col(1, {5.1, 4.9, 5.6, 5.8, 6.0, 5.4})}, {""}, "5",
                  {"<tr><td>样本量</td><td>6</td></tr>", "<tr><td>最小值</td><td>4.9</td></tr>",
                   "<tr><td>平均数</td><td>5.47</td></tr>", "<tr><td>标准差</td><td>0.42</td></tr>",
                   "<tr><td>自由度</td><td>5</td></tr>", "<tr><td>总体均数μ</td><td>5</td></tr>",
                   "<tr><td>t</td><td>2.7351</td></tr>", "<tr><td>P(双侧)</td><td>0.041</td></tr>",
                   "<tr><td>α=0.05</td><td>P<0.05</td></tr>",
                   "<tr><td>α=0.01</td><td>P>0.01</td></tr>"}},
        // Three columns, the middle one constant, mu = 12.
        // t.test(c(12.1,11.8,12.6,13.0,12.2,11.9,12.4), mu=12): t=1.80825;
        //   2*pt(-1.8082,6)=0.12058.  t.test(c(9.5,10.2,10.8,9.9), mu=12): t=-6.93782;
        //   2*pt(-6.9378,3)=0.00614.
        SheetCase{"one_sample_constant_column", kTOneSample,
                  {col(1, {12.1, 11.8, 12.6, 13.0, 12.2, 11.9, 12.4}), col(2, {4, 4, 4}),
                   col(4, {9.5, 10.2, 10.8, 9.9})},
                  {"体重", "", ""}, "12",
                  {"<tr><td>&nbsp;</td><td>体重</td><td>C2</td><td>C4</td></tr>",
                   "<tr><td>标准差</td><td>0.42</td><td>0</td><td>0.55</td></tr>",
                   "<tr><td>自由度</td><td>6</td><td>2</td><td>3</td></tr>",
                   "<tr><td>总体均数μ</td><td>12</td><td>12</td><td>12</td></tr>",
                   "<tr><td>t</td><td>1.8082</td><td>-</td><td>-6.9378</td></tr>",
                   "<tr><td>P(双侧)</td><td>0.1206</td><td>-</td><td>0.0061</td></tr>",
                   "<tr><td>α=0.05</td><td>P>0.05</td><td>-</td><td>P<0.05</td></tr>",
                   "<tr><td>α=0.01</td><td>P>0.01</td><td>-</td><td>P<0.01</td></tr>"}},
        // t.test(c(10,12,9,14,11), c(8,11,9,10,12), paired=TRUE): t=1.39497, df 4, P=0.2355
        SheetCase{"paired_worked", kTPaired,
                  {col(1, {10, 12, 9, 14, 11}), col(2, {8, 11, 9, 10, 12})}, {"", ""}, "",
                  {"<tr><td colspan=\"3\">配对样本t检验</td></tr>",
                   "<tr><td>自由度</td><td colspan=\"2\">4</td></tr>",
                   "<tr><td>t</td><td colspan=\"2\">1.395</td></tr>",
                   "<tr><td>P(双侧)</td><td colspan=\"2\">0.2355</td></tr>"}},
        // t.test(p1, p2, paired=TRUE): t=4.61936, df 9, P=0.0012555
        SheetCase{"paired_ten", kTPaired,
                  {col(1, {120, 135, 118, 142, 130, 125, 138, 128, 133, 140}),
                   col(3, {115, 130, 120, 135, 126, 122, 131, 127, 128, 134})},
                  {"前", "后"}, "",
                  {"<tr><td>&nbsp;</td><td>前</td><td>后</td></tr>",
                   "<tr><td>平均数</td><td>130.9</td><td>126.8</td></tr>",
                   "<tr><td>标准差</td><td>8.21</td><td>6.3</td></tr>",
                   "<tr><td>t</td><td colspan=\"2\">4.6194</td></tr>",
                   "<tr><td>P(双侧)</td><td colspan=\"2\">0.0013</td></tr>",
                   "<tr><td>α=0.01</td><td colspan=\"2\">P<0.01</td></tr>"}},
        // Differences 1e12+1, 1e12+2, 1e12+3: sd of the differences is exactly 1.
        // R: mean(d)/(sd(d)/sqrt(3)) = 1732050807572.34 (15 digits); P = 3.3e-25.
        SheetCase{"paired_large_offset", kTPaired,
                  {col(1, {2e12 + 1, 2e12 + 2, 2e12 + 3}), col(2, {1e12, 1e12, 1e12})}, {"", ""},
                  "",
                  {"<tr><td>t</td><td colspan=\"2\">1732050807572.34</td></tr>",
                   "<tr><td>P(双侧)</td><td colspan=\"2\">0</td></tr>"}},
        // Decimal data: differences 0.1, 0.1, 0.1, 0.2.
        // t.test(c(1.1,2.2,3.3,4.5), c(1.0,2.1,3.2,4.3), paired=TRUE): t=5, P=0.015392
        SheetCase{"paired_decimal", kTPaired,
                  {col(1, {1.1, 2.2, 3.3, 4.5}), col(2, {1.0, 2.1, 3.2, 4.3})}, {"", ""}, "",
                  {"<tr><td>t</td><td colspan=\"2\">5</td></tr>",
                   "<tr><td>P(双侧)</td><td colspan=\"2\">0.0154</td></tr>",
                   "<tr><td>α=0.05</td><td colspan=\"2\">P<0.05</td></tr>"}},
        // set.seed(1); u <- round(rnorm(15,10,2),2); v <- round(rnorm(12,12,3),2)
        // t.test(u,v,var.equal=TRUE): t=-2.81651, df 25, P=0.0093405
        // t.test(u,v): t=-2.75940, df=21.4687 -> 21; 2*pt(-2.75940,21)=0.011750
        SheetCase{"independent_r_sample", kTIndependent,
                  {col(1, {8.75, 10.37, 8.33, 13.19, 10.66, 8.36, 10.97, 11.48, 11.15, 9.39, 13.02,
                           10.78, 8.76, 5.57, 12.25}),
                   col(2, {11.87, 11.95, 14.83, 14.46, 13.78, 14.76, 14.35, 12.22, 6.03, 13.86,
                           11.83, 11.53})},
                  {"", ""}, "",
                  {"<tr><td>自由度</td><td colspan=\"2\">25</td></tr>",
                   "<tr><td>t</td><td colspan=\"2\">-2.8165</td></tr>",
                   "<tr><td>P(双侧)</td><td colspan=\"2\">0.0093</td></tr>",
                   "<tr><td>自由度</td><td colspan=\"2\">21</td></tr>",
                   "<tr><td>t'</td><td colspan=\"2\">-2.7594</td></tr>",
                   "<tr><td>P(双侧)</td><td colspan=\"2\">0.0117</td></tr>"}},
        // One constant column: t.test(c(5,5,5), c(1,2,3,4,6)): t'=2.09246, df=4 exactly,
        // P=0.10454; var.equal=TRUE: t=1.56934, df 6, P=0.16762.
        SheetCase{"independent_one_constant", kTIndependent,
                  {col(1, {5, 5, 5}), col(2, {1, 2, 3, 4, 6})}, {"", ""}, "",
                  {"<tr><td>t</td><td colspan=\"2\">1.5693</td></tr>",
                   "<tr><td>P(双侧)</td><td colspan=\"2\">0.1676</td></tr>",
                   "<tr><td>自由度</td><td colspan=\"2\">4</td></tr>",
                   "<tr><td>t'</td><td colspan=\"2\">2.0925</td></tr>",
                   "<tr><td>P(双侧)</td><td colspan=\"2\">0.1045</td></tr>"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The one-sample P follows the printed t: with test_dec 1, t = 2.04 prints as 2
// and P is 2*pt(-2, df).  Data: mean 12.04... chosen so that t is about 2.04.
TEST(TTestSheet, OneSamplePFromPrintedT) {
  ReportEnv env;
  // Only the decimals of t are cut to one. P keeps its four, which is why the expected value below
  // is 0.0766.
  env.dec.test_dec = 1;
  // x = c(1,2,3,4,5,6,7,8,9,10); mu chosen so t = (5.5-mu)/(sd/sqrt(10)) = 2.04
  // sd = 3.02765035409749; mu = 5.5 - 2.04*sd/sqrt(10) = 3.546831...
  // R: 2*pt(-2, 9) = 0.0765528 -> 0.0766 (the unrounded t would give 0.0717)
  Tcolarr arr{col(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})};
  // The mean is passed as text with six decimals. That is close enough: t only has to round to
  // 2.0, which any value from 1.95 up to 2.05 does.
  AnalysisResult r = tTestSheet(kTOneSample, arr, {""}, "3.546831", env);
  ASSERT_TRUE(r.ok);
  // The first row would look the same whichever t the P value came from. The second row tells them
  // apart.
  expectRows(r.html, {"<tr><td>t</td><td>2</td></tr>", "<tr><td>P(双侧)</td><td>0.0766</td></tr>"});
}

// One call that tTestSheet must refuse. There is no field for titles, because the refusals are
// expected to work with an empty title list.
struct RefusalCase {
  const char* name;
  int mode;
  Tcolarr arr;
  std::string mu0;
  // The exact text shown to the user. It may be empty: an unknown mode is refused without any
  // message.
  std::string message;
};

class TTestSheetRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TTestSheetRefusals, Message) {
  const RefusalCase& c = GetParam();
  ReportEnv env;
  // A note is set beforehand so that the last check can prove that a refused run did not consume
  // it.
  env.example_note = "note";
  AnalysisResult r = tTestSheet(c.mode, c.arr, {}, c.mu0, env);
  EXPECT_FALSE(r.ok);
  // The message is compared in full, because several refusals differ only in wording, such as
  // "请选择计算列" for no usable column and "请选择两个计算列" for the wrong number of them.
  EXPECT_EQ(r.message, c.message);
  // A refusal must not leave a half-built report behind next to its message.
  EXPECT_TRUE(r.html.empty());
  EXPECT_EQ(env.example_note, "note");
}

// Some cases fix the order of the checks. Columns of one value each are refused as unusable even
// in paired mode, before the count of columns matters. Two constant columns, 3 and 4, also have
// equal differences of -1, yet the standard deviation message wins. The message about identical
// columns covers any pair with equal differences: in paired_equal_differences all three are 1e9 +
// 0.25 although the columns differ. The mean 1e4900 is refused as input, not carried on as
// infinity, and "5kg" is refused whole, not read as 5.
INSTANTIATE_TEST_SUITE_P(
    All, TTestSheetRefusals,
    ::testing::Values(
        RefusalCase{"no_column", kTIndependent, {}, "", "请选择计算列"},
        RefusalCase{"rows_too_few", kTPaired, {col(1, {1}), col(2, {2})}, "", "请选择计算列"},
        RefusalCase{"mu_empty", kTOneSample, {col(1, {1, 2})}, "", "请输入检验值"},
        RefusalCase{"mu_text", kTOneSample, {col(1, {1, 2})}, "5kg", "请输入有效检验值"},
        RefusalCase{"paired_three", kTPaired, {col(1, {1, 2}), col(2, {1, 3}), col(3, {2, 5})}, "",
                    "请选择两个计算列"},
        RefusalCase{"independent_one", kTIndependent, {col(1, {1, 2})}, "", "请选择两个计算列"},
        RefusalCase{"independent_both_constant", kTIndependent,
                    {col(1, {3, 3, 3}), col(2, {4, 4})}, "", "标准差=0,不能计算t检验。"},
        RefusalCase{"paired_both_constant", kTPaired, {col(1, {3, 3, 3}), col(2, {4, 4, 4})}, "",
                    "标准差=0,不能计算t检验。"},
        RefusalCase{"paired_identical", kTPaired, {col(1, {1, 5, 2}), col(2, {1, 5, 2})}, "",
                    "两列不能完全相同。"},
        // Equal differences with a large offset: a one-pass sum leaves a
        // remainder under the root; there is no spread at all.
        RefusalCase{"paired_equal_differences", kTPaired,
                    {col(1, {1e9 + 0.5, 2e9 + 0.5, 3e9 + 0.5}), col(2, {0.25, 1e9 + 0.25, 2e9 + 0.25})},
                    "", "两列不能完全相同。"},
        // Every difference is 0.1 in the sheet; in binary they differ by 4e-16,
        // which a plain computation turns into t = 6.8e14 and "P<0.01".
        RefusalCase{"paired_equal_decimal_differences", kTPaired,
                    {col(1, {1.1, 2.2, 3.3}), col(2, {1.0, 2.1, 3.2})}, "", "两列不能完全相同。"},
        // A typed population mean beyond the double range is no number.
        RefusalCase{"one_sample_mu_beyond_double", kTOneSample, {col(1, {0, 1e-300})}, "1e4900",
                    "请输入有效检验值"},
        RefusalCase{"other_mode", 7, {col(1, {1, 2}), col(2, {1, 3})}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Typed one-sample t.  R: 2*pt(-2, 24) = 0.0569398 -> 0.0569.
TEST(TTestTyped, FullReport) {
  ReportEnv env;
  // The arguments are population mean, sample size, sample mean and standard deviation, all as
  // text. Here t = (12 - 10)/(5/sqrt(25)) = 2 with 24 degrees of freedom, and "12.00" is printed
  // back as 12, so the report shows the parsed number and not the typed text.
  AnalysisResult r = tTestTyped("10", "25", "12.00", "5", env);
  ASSERT_TRUE(r.ok) << r.message;
  // Unlike the sheet report, this one has a line break before the table and two columns
  // throughout. No example note was set, so nothing stands between the final breaks and the
  // closing tags.
  const std::string expected =
      std::string(kHead) + "<br>" + kTable + "<tr><td colspan=\"2\">单样本t检验</td></tr>" +
      "<tr><td>自由度</td><td>24</td></tr><tr><td>总体均数</td><td>10</td></tr>"
      "<tr><td>样本量</td><td>25</td></tr><tr><td>样本均数</td><td>12</td></tr>"
      "<tr><td>样本标准差</td><td>5</td></tr><tr><td>t</td><td>2</td></tr>"
      "<tr><td>P(双侧)</td><td>0.0569</td></tr><tr><td>α=0.05</td><td>P>0.05</td></tr>"
      "<tr><td>α=0.01</td><td>P>0.01</td></tr></table><br><br></table></body></html>";
  EXPECT_EQ(r.html, expected);
}

// Typed input that tTestTyped must refuse. The fields follow the order of its arguments, with the
// expected message last; as all are strings, a swapped pair would compile without complaint.
struct TypedRefusal {
  const char* name;
  std::string mu0, n, mean, sd, message;
};

class TTestTypedRefusals : public ::testing::TestWithParam<TypedRefusal> {};

// Every case spoils one input or one combination of inputs and checks which message names it, so
// the user is sent to the right box.
TEST_P(TTestTypedRefusals, Message) {
  const TypedRefusal& c = GetParam();
  ReportEnv env;
  AnalysisResult r = tTestTyped(c.mu0, c.n, c.mean, c.sd, env);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, c.message);
}

// Syntax is checked apart from range: "10.5" is not cut to 10 and "1.2.3" is not read as 1.2. Zero
// has its own message for the sample size and for the standard deviation, while a size of 1 or -4
// shares the one about fewer than 2. In out_of_range the deviation 1e-4940 must not be taken for
// zero, although it would be zero as a double; the refusal comes from the quotient. In the last
// case both means are too large, and the population mean is reported first.
INSTANTIATE_TEST_SUITE_P(
    All, TTestTypedRefusals,
    ::testing::Values(TypedRefusal{"mu_empty", "", "10", "1", "1", "请输入有效总体均数"},
                      TypedRefusal{"n_fraction", "1", "10.5", "1", "1", "请输入有效样本量"},
                      TypedRefusal{"n_text", "1", "abc", "1", "1", "请输入有效样本量"},
                      TypedRefusal{"mean_bad", "1", "10", "1.2.3", "1", "请输入有效样本均数"},
                      TypedRefusal{"sd_empty", "1", "10", "1", "", "请输入有效样本标准差"},
                      TypedRefusal{"n_zero", "1", "0", "1", "1", "样本量不能为0"},
                      TypedRefusal{"n_one", "1", "1", "2", "1", "样本量不能小于2"},
                      TypedRefusal{"n_negative", "1", "-4", "2", "1", "样本量不能小于2"},
                      TypedRefusal{"sd_zero", "1", "10", "2", "0", "标准差不能为0"},
                      TypedRefusal{"sd_negative", "1", "10", "2", "-1.5", "标准差不能为负数"},
                      // (1e308 - (-1e308)) / 1e-4940 leaves every floating range.
                      TypedRefusal{"out_of_range", "-1e308", "10", "1e308", "1e-4940",
                                   "数值超出计算范围"},
                      // values beyond the double range are no numbers
                      TypedRefusal{"mu_beyond_double", "-1e4000", "10", "1e4000", "1e-4000",
                                   "请输入有效总体均数"}),
    [](const auto& info) { return std::string(info.param.name); });

// One conversion from t to P. Both inputs are text, as in the calculator's boxes.
struct TtoPCase {
  const char* name;
  std::string t, df;
  // Decimals kept in P before trailing zeros are dropped: 0.04998961 becomes "0.05" with 4 and
  // "0.04999" with 6.
  int p_dec;
  bool ok;
  // The P text when ok is true, otherwise the refusal message.
  std::string out;
};

class TtoPCases : public ::testing::TestWithParam<TtoPCase> {};

// P is two-sided, so 2.064 and -2.064 give the same result and t = 0 gives 1. Blanks around a
// number are accepted, as " 3.5 " shows, but a fraction as degrees of freedom is refused.
TEST_P(TtoPCases, Output) {
  const TtoPCase& c = GetParam();
  TtoPResult r = tToP(c.t, c.df, c.p_dec);
  EXPECT_EQ(r.ok, c.ok);
  // Result and message share one expected field, so the case's own ok flag picks the side. If r.ok
  // is wrong, the check above reports it and this one usually fails as well.
  EXPECT_EQ(c.ok ? r.text : r.message, c.out);
}

// R: 2*pt(-2.064, 24) = 0.04998961; 2*pt(-1, 1) = 0.5; 2*pt(-3.5, 120) = 0.000653808
INSTANTIATE_TEST_SUITE_P(
    All, TtoPCases,
    ::testing::Values(TtoPCase{"negative_t", "-2.064", "24", 4, true, "0.05"},
                      TtoPCase{"positive_t", "2.064", "24", 4, true, "0.05"},
                      TtoPCase{"six_decimals", "2.064", "24", 6, true, "0.04999"},
                      TtoPCase{"one_df", "1", "1", 4, true, "0.5"},
                      TtoPCase{"large_df", " 3.5 ", "120", 6, true, "0.000654"},
                      TtoPCase{"zero_t", "0", "5", 4, true, "1"},
                      TtoPCase{"t_empty", "", "24", 4, false, "请输入t值"},
                      TtoPCase{"df_fraction", "2", "2.5", 4, false, "请输入自由度"},
                      TtoPCase{"df_zero", "2", "0", 4, false, "自由度不能小于1"},
                      TtoPCase{"df_negative", "2", "-3", 4, false, "自由度不能小于1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
