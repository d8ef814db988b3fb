// Frequency distribution.  The expected classes are worked out by hand from
// the class rule (class i holds lower_i <= v < upper_i, the last class is
// closed) in decimal arithmetic; each case notes its limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/measurement/frequency.h"
#include "analyses/measurement/report_fixture.h"

namespace {

std::vector<double> seq(int a, int b) {
  std::vector<double> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

FrequencyOptions byCount(const std::string& g, const std::string& d = "2",
                         const std::string& start = "") {
  FrequencyOptions o;
  o.byCount = true;
  o.countText = g;
  o.decimalsText = d;
  o.startText = start;
  return o;
}
FrequencyOptions byWidth(const std::string& w, const std::string& d = "2",
                         const std::string& start = "") {
  FrequencyOptions o;
  o.byCount = false;
  o.widthText = w;
  o.decimalsText = d;
  o.startText = start;
  return o;
}

struct ClassCase {
  const char* name;
  std::vector<double> values;
  FrequencyOptions opt;
  std::vector<std::string> labels;
  std::vector<int> freq;
};

class FrequencyClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(FrequencyClasses, LabelsAndCounts) {
  const ClassCase& c = GetParam();
  FrequencyTable t = frequencyClasses(c.values, c.opt);
  ASSERT_TRUE(t.ok) << t.message;
  std::vector<std::string> labels;
  std::vector<int> freq;
  for (const auto& k : t.classes) {
    labels.push_back(k.label);
    freq.push_back(k.f);
  }
  EXPECT_EQ(labels, c.labels);
  EXPECT_EQ(freq, c.freq);
}

INSTANTIATE_TEST_SUITE_P(
    Hand, FrequencyClasses,
    ::testing::Values(
        // 1..10, 5 classes: s = 1, w = 9/5 = 1.8; limits 1, 2.8, 4.6, 6.4, 8.2, last to 10.
        ClassCase{"count_five", seq(1, 10), byCount("5"),
                  {"1～", "2.8～", "4.6～", "6.4～", "8.2～10"}, {2, 2, 2, 2, 2}},
        // 0..10, width 2: limits 0, 2, 4, 6, 8, last closed at 10; 2 goes to "2～".
        ClassCase{"width_exact_limits", seq(0, 10), byWidth("2"),
                  {"0～", "2～", "4～", "6～", "8～10"}, {2, 2, 2, 2, 3}},
        // 0.1 .. 1.0 by 0.1, width 0.1: 9 classes from 0.1; each limit holds its own value,
        // so one value per class and two (0.9, 1.0) in the closed last class.
        ClassCase{"width_decimal_limits",
                  {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}, byWidth("0.1"),
                  {"0.1～", "0.2～", "0.3～", "0.4～", "0.5～", "0.6～", "0.7～", "0.8～",
                   "0.9～1"},
                  {1, 1, 1, 1, 1, 1, 1, 1, 2}},
        // The same values by count: 9 classes of width 0.9/9 = 0.1.
        ClassCase{"count_decimal_limits",
                  {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}, byCount("9"),
                  {"0.1～", "0.2～", "0.3～", "0.4～", "0.5～", "0.6～", "0.7～", "0.8～",
                   "0.9～1"},
                  {1, 1, 1, 1, 1, 1, 1, 1, 2}},
        // Width not dividing the range: 1..10 by 4 -> ceil(9/4) = 3 classes, last ends at 13.
        ClassCase{"width_not_dividing", seq(1, 10), byWidth("4"), {"1～", "5～", "9～13"},
                  {4, 4, 2}},
        // Start value 3: values 1 and 2 lie below it and are not counted.
        ClassCase{"start_value", seq(1, 10), byWidth("2", "2", "3"), {"3～", "5～", "7～", "9～11"},
                  {2, 2, 2, 2}},
        // Rounded limits: min 1.456 -> 1.46 and max 5.004 -> 5 at 2 decimals; w = 3.54/4 = 0.885
        // -> 0.89; limits 1.46, 2.35, 3.24, 4.13, last to 5.  The smallest and the largest
        // values, moved outside by the rounding, still count (first and last class).
        ClassCase{"rounding_keeps_extremes", {1.456, 2.3, 3.1, 4.9, 5.004}, byCount("4"),
                  {"1.46～", "2.35～", "3.24～", "4.13～5"}, {2, 1, 0, 2}},
        // A constant column by width: one class from the value, all values in it.
        ClassCase{"constant_by_width", {3, 3, 3}, byWidth("1"), {"3～4"}, {3}},
        // A constant column by count: one class holds every value, whatever the count
        // asked for (classes of width 0 would repeat the same limit).
        ClassCase{"constant_by_count", {3, 3, 3}, byCount("2"), {"3～3"}, {3}},
        ClassCase{"constant_by_count_ten", {5, 5, 5, 5, 5}, byCount("10"), {"5～5"}, {5}},
        // Equal once rounded to the shown decimals: 5.001 and 5.004 are 5 at 2 decimals.
        ClassCase{"equal_at_shown_decimals", {5.001, 5.004, 5.002}, byCount("10"), {"5～5"}, {3}},
        // Whole numbers repeated on whole-number limits: 1～ 2～ 3～ 4～5.
        ClassCase{"repeated_whole_numbers", {1, 1, 2, 2, 2, 3, 5, 5}, byWidth("1"),
                  {"1～", "2～", "3～", "4～5"}, {2, 3, 1, 2}},
        // Repeated decimals on a limit: the limit 0.2 + 0.1 is 0.30000000000000004
        // in binary, yet the three 0.3 belong to "0.3～".  0.6/0.2 gives 3 classes.
        ClassCase{"repeated_decimal_on_limit", {0.1, 0.3, 0.3, 0.3, 0.7}, byWidth("0.2"),
                  {"0.1～", "0.3～", "0.5～0.7"}, {1, 3, 1}},
        // Large values: the range 123457.0 - 123456.1 = 0.9 in 2 classes is 0.45, which rounds
        // to 0.5 at 1 decimal, not to 0.4 (the binary difference of the two large numbers lies
        // below 0.9).  Limits 123456.1, 123456.6, last to 123457; 123456.6 opens the second
        // class.  Reference: R, exact decimal arithmetic on the values scaled by 10^7.
        ClassCase{"large_values_width_half", {123456.135, 123456.5, 123456.6, 123456.951},
                  byCount("2", "1"), {"123456.1～", "123456.6～123457"}, {2, 2}},
        // The same at 1e6 and 3 decimals: 0.518 / 4 = 0.1295 -> 0.13 (limits .019, .149,
        // .279, .409, last to .537).  Reference: R, as above.
        ClassCase{"large_values_width_half_3_decimals",
                  {1000000.366, 1000000.477, 1000000.019, 1000000.537}, byCount("4", "3"),
                  {"1000000.019～", "1000000.149～", "1000000.279～", "1000000.409～1000000.537"},
                  {1, 0, 1, 2}},
        // Negative data: a start value of 0 counts as blank.
        ClassCase{"negative_start_zero", {-5, -3, -1, 1}, byWidth("2", "2", "0"),
                  {"-5～", "-3～", "-1～1"}, {1, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Mid-values, fx, fx², cumulative counts and percentages: 1..10, 5 classes, the
// whole report.  x: (2.8+1)/2 = 1.9, 3.7, 5.5, 7.3, (8.2+10)/2 = 9.1; fx = 2x;
// fx² = fx * x (3.8*1.9 = 7.22, 7.4*3.7 = 27.38, 11*5.5 = 60.5, 14.6*7.3 = 106.58,
// 18.2*9.1 = 165.62).
TEST(Frequency, FullReportWithSdTable) {
  ReportEnv env;
  env.example_note = "keep";
  FrequencyOptions o = byCount("5");
  o.sdTable = true;
  FrequencyResult r = frequencyDistribution({col(2, seq(1, 10))}, {"身高"}, o, env);
  ASSERT_TRUE(r.result.ok) << r.result.message;
  const std::string T =
      "<table style=\"width:99%\" cellpadding=\"4\" cellspacing=\"0\" class=\"table_style\" "
      "align=\"center\">";
  std::string expected = env.html_head() + T +
      "<tr><td colspan=\"6\">频数分布表(身高)</td></tr>"
      "<tr><td>组段</td><td>组中值</td><td>频数</td><td>累积频数</td><td>频率(%)</td>"
      "<td>累积频率(%)</td></tr>"
      "<tr><td>1～</td><td>1.9</td><td>2</td><td>2</td><td>20</td><td>20</td></tr>"
      "<tr><td>2.8～</td><td>3.7</td><td>2</td><td>4</td><td>20</td><td>40</td></tr>"
      "<tr><td>4.6～</td><td>5.5</td><td>2</td><td>6</td><td>20</td><td>60</td></tr>"
      "<tr><td>6.4～</td><td>7.3</td><td>2</td><td>8</td><td>20</td><td>80</td></tr>"
      "<tr><td>8.2～10</td><td>9.1</td><td>2</td><td>10</td><td>20</td><td>100</td></tr>"
      "</table><br>" + T +
      "<tr><td colspan=\"5\">标准差计算表(身高)</td></tr>"
      "<tr><td>组段</td><td>组中值(x)</td><td>频数(f)</td><td>fx</td><td>fx<sup>2</sup></td></tr>"
      "<tr><td>1～</td><td>1.9</td><td>2</td><td>3.8</td><td>7.22</td></tr>"
      "<tr><td>2.8～</td><td>3.7</td><td>2</td><td>7.4</td><td>27.38</td></tr>"
      "<tr><td>4.6～</td><td>5.5</td><td>2</td><td>11</td><td>60.5</td></tr>"
      "<tr><td>6.4～</td><td>7.3</td><td>2</td><td>14.6</td><td>106.58</td></tr>"
      "<tr><td>8.2～10</td><td>9.1</td><td>2</td><td>18.2</td><td>165.62</td></tr>"
      "</table><br>已生成统计图，可以从统计图-条形图修改颜色属性。<br><br></table></body></html>";
  EXPECT_EQ(r.result.html, expected);
  EXPECT_EQ(env.example_note, "keep");
  EXPECT_EQ(r.chart.title, "频数分布图");
  EXPECT_EQ(r.chart.labels,
            (std::vector<std::string>{"1～", "2.8～", "4.6～", "6.4～", "8.2～10"}));
  EXPECT_EQ(r.chart.values, (std::vector<double>{2, 2, 2, 2, 2}));
}

// Several columns: one table each, the chart from the last column, percentages.
// Last column 1,1,1,2: 2 classes of width 0.5: 1～ (3 values, 75 %), 1.5～2 (1, 25 %).
TEST(Frequency, SeveralColumnsChartFromLast) {
  ReportEnv env;
  FrequencyOptions o = byCount("2");
  o.percentChart = true;
  FrequencyResult r =
      frequencyDistribution({col(1, seq(1, 10)), col(5, {1, 1, 1, 2})}, {"", ""}, o, env);
  ASSERT_TRUE(r.result.ok) << r.result.message;
  EXPECT_NE(r.result.html.find("频数分布表(C1)"), std::string::npos);
  EXPECT_NE(r.result.html.find("频数分布表(C5)"), std::string::npos);
  EXPECT_EQ(r.result.html.find("标准差计算表"), std::string::npos);
  EXPECT_NE(r.result.html.find("</table><br>请选择一列生成统计图<br><br></table></body></html>"),
            std::string::npos);
  EXPECT_EQ(r.chart.title, "频率分布图");
  EXPECT_EQ(r.chart.labels, (std::vector<std::string>{"1～", "1.5～2"}));
  EXPECT_EQ(r.chart.values, (std::vector<double>{75, 25}));
}

// Percentages use the procedure's decimals: 1, 2, 3 in 2 classes at d = 1:
// 2/3 -> 66.7 and 1/3 -> 33.3; cumulative 66.7, 100.
TEST(Frequency, PercentagesRoundedToOwnDecimals) {
  FrequencyTable t = frequencyClasses({1, 2, 3}, byCount("2", "1"));
  ASSERT_TRUE(t.ok);
  ASSERT_EQ(t.classes.size(), 2u);
  EXPECT_EQ(t.classes[0].f, 1);   // 1～ (1 <= v < 2)
  EXPECT_EQ(t.classes[1].f, 2);   // 2～3
  EXPECT_DOUBLE_EQ(static_cast<double>(t.classes[0].pct), 33.3);
  EXPECT_DOUBLE_EQ(static_cast<double>(t.classes[1].pct), 66.7);
  EXPECT_DOUBLE_EQ(static_cast<double>(t.classes[1].cumpct), 100);
}

// The largest number of classes is allowed in both modes: 0..1 by 0.001 is
// 1 / 0.001 = 1000 classes (0～ .. 0.999～1), whatever the binary digits of 0.001.
// Reference: R, 1000 classes from the exact decimal quotient.
TEST(Frequency, WidthGivingTheLargestClassCount) {
  for (const char* start : {"", "37"}) {
    const double off = start[0] ? 37 : 0;
    FrequencyTable t = frequencyClasses({off, off + 0.5, off + 1}, byWidth("0.001", "3", start));
    ASSERT_TRUE(t.ok) << t.message;
    ASSERT_EQ(t.classes.size(), 1000u);
    EXPECT_EQ(t.classes[500].f, 1);   // off + 0.5 opens class 500
    EXPECT_EQ(t.classes[999].f, 1);
    EXPECT_EQ(t.counted, 3);
  }
  EXPECT_EQ(frequencyClasses({0, 1}, byWidth("0.001", "3")).classes.back().label, "0.999～1");
}

struct Refusal {
  const char* name;
  Tcolarr arr;
  FrequencyOptions opt;
  std::string message;
};
class FrequencyRefusals : public ::testing::TestWithParam<Refusal> {};
TEST_P(FrequencyRefusals, Message) {
  ReportEnv env;
  FrequencyResult r = frequencyDistribution(GetParam().arr, {}, GetParam().opt, env);
  EXPECT_FALSE(r.result.ok);
  EXPECT_EQ(r.result.message, GetParam().message);
  EXPECT_TRUE(r.chart.labels.empty());
}
INSTANTIATE_TEST_SUITE_P(
    All, FrequencyRefusals,
    ::testing::Values(
        Refusal{"no_column", {}, byCount("5"), "请选择计算列"},
        Refusal{"count_one", {col(1, seq(1, 10))}, byCount("1"), "请输入组数"},
        Refusal{"count_text", {col(1, seq(1, 10))}, byCount("abc"), "请输入组数"},
        Refusal{"count_fraction", {col(1, seq(1, 10))}, byCount("2.5"), "请输入组数"},
        Refusal{"width_zero", {col(1, seq(1, 10))}, byWidth("0"), "请输入组距"},
        Refusal{"width_negative", {col(1, seq(1, 10))}, byWidth("-1"), "请输入组距"},
        Refusal{"width_empty", {col(1, seq(1, 10))}, byWidth(""), "请输入组距"},
        Refusal{"count_too_many", {col(1, seq(1, 10))}, byCount("1000000000"), "组数不能超过1000"},
        Refusal{"width_tiny", {col(1, seq(1, 10))}, byWidth("1e-9"),
                "组距过小，组数不能超过1000"},
        // The width rounds to 0 at the shown decimals (d = 0, range 0..1 in 3 classes,
        // 1/3 -> 0; d = 1, range 0.1 in 10 classes, 0.01 -> 0): the limits would repeat.
        Refusal{"width_rounds_to_zero", {col(1, {0.2, 0.4, 0.6})}, byCount("3", "0"),
                "组距按小数位数取整后为0，请增加小数位数或减少组数"},
        Refusal{"width_rounds_to_zero_one_decimal", {col(1, {1.0, 1.1})}, byCount("10", "1"),
                "组距按小数位数取整后为0，请增加小数位数或减少组数"},
        Refusal{"start_above_max", {col(1, seq(1, 10))}, byWidth("1", "2", "11"),
                "起始值不能大于最大值"}),
    [](const auto& info) { return std::string(info.param.name); });

// Long columns (classed one distinct value at a time) with every class
// limit among the values: each value on a limit counts in the class above.
//   whole numbers 0..99, 1,000 times each, width 10: ten classes of 10,000
//   cents 0.00..99.99, 10 times each, width 12.5: eight classes of 1,250
//   distinct values, 12,500 values each (the last closed at 100)
TEST(Frequency, LongColumnsWithValuesOnTheLimits) {
  const struct {
    const char* name;
    double (*value)(int i);
    const char* width;
    const char* decimals;
    int classes, each;
  } cases[] = {
      {"ages", [](int i) { return static_cast<double>((i * 37) % 100); }, "10", "0", 10, 10000},
      {"cents", [](int i) { return ((i * 7919) % 10000) / 100.0; }, "12.5", "2", 8, 12500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> v(100000);
    for (int i = 0; i < 100000; ++i) v[i] = c.value(i);
    FrequencyOptions o;
    o.byCount = false;
    o.widthText = c.width;
    o.decimalsText = c.decimals;
    const FrequencyTable t = frequencyClasses(v, o);
    ASSERT_TRUE(t.ok) << t.message;
    ASSERT_EQ(static_cast<int>(t.classes.size()), c.classes);
    for (const FrequencyClass& k : t.classes) EXPECT_EQ(k.f, c.each) << k.label;
  }
}

}  // namespace
