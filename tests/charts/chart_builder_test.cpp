// The chart module's builder on plain columns: the box rule's quartiles and
// whiskers, the frequency and statistic bars, the scatter variants, the pie,
// every refusal and limit, and what a refusal leaves on the chart.
#include <gtest/gtest.h>

#include <map>

#include "charts/chart_builder.h"
#include "support/columns.h"

using namespace chart;

namespace {

// A build of the given kind over columns C1, C2, ... with a small sheet
// behind them (cells by column and sheet row).
struct Build {
  BuildInput in;
  ChartModel m;
  std::map<std::pair<int, int>, std::string> sheet;
  explicit Build(int kind, std::vector<std::vector<double>> cols = {}) {
    in.kind = kind;
    int c = 1;
    for (auto& v : cols) in.columns.push_back(dataColumn(c++, std::move(v)));
    in.cell = [this](int col, int row) {
      auto it = sheet.find({col, row});
      return it == sheet.end() ? std::string() : it->second;
    };
  }
  std::string run() { return buildChart(in, m); }
};

std::vector<double> ys(const Series& s) {
  std::vector<double> out;
  for (const ChartPoint& p : s.points) out.push_back(p.y);
  return out;
}

}  // namespace

// Quartiles: the median of each half, the middle value of an odd count in
// neither half; whiskers at the 1.5 IQR fences, clipped to the data range.
// Reference: medians of the halves by hand (R: median(1:4) = 2.5,
// median(6:9) = 7.5; median(c(10,11,12,13)) = 11.5, median(c(15,16,17,60)) = 16.5).
TEST(BoxStats, QuartilesAndWhiskersOfTheBoxRule) {
  struct Case {
    std::vector<double> v;
    double q1, median, q3, low, high;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 2.5, 5, 7.5, 1, 9},
      {{9, 1, 8, 2, 7, 3, 6, 4, 5}, 2.5, 5, 7.5, 1, 9},            // order does not matter
      {{1, 2, 3, 4, 100}, 1.5, 3, 52, 1, 100},                       // fence beyond the maximum
      {{10, 11, 12, 13, 14, 15, 16, 17, 60}, 11.5, 14, 16.5, 10, 24},  // fence 16.5 + 7.5, not a value
      {{4, 1, 3, 2}, 1.5, 2.5, 3.5, 1, 4},
      {{2, 5}, 2, 3.5, 5, 2, 5},
      {{7, 7, 7}, 7, 7, 7, 7, 7},
      {{-3, -1}, -3, -2, -1, -3, -1},
      {{42}, 42, 42, 42, 42, 42},                                    // one value
  };
  for (const Case& c : cases) {
    std::vector<double> v = c.v;
    const BoxStats b = boxStats(v);
    EXPECT_DOUBLE_EQ(static_cast<double>(b.q1), c.q1);
    EXPECT_DOUBLE_EQ(static_cast<double>(b.median), c.median);
    EXPECT_DOUBLE_EQ(static_cast<double>(b.q3), c.q3);
    EXPECT_DOUBLE_EQ(static_cast<double>(b.iqr), c.q3 - c.q1);
    EXPECT_DOUBLE_EQ(static_cast<double>(b.low), c.low);
    EXPECT_DOUBLE_EQ(static_cast<double>(b.high), c.high);
  }
  std::vector<double> none;
  EXPECT_EQ(boxStats(none).median, 0);
}

TEST(BoxChart, OneBoxPerColumnWithItsTitle) {
  Build b(kBoxChart, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 100}});
  b.in.titles = {"甲", ""};
  b.in.box.median = kRed;
  ASSERT_EQ(b.run(), "");
  const Series& s = b.m[kBox1];
  ASSERT_TRUE(s.active);
  ASSERT_EQ(s.points.size(), 2u);
  EXPECT_EQ(s.points[1].box.q3, 52);
  EXPECT_EQ(s.points[1].box.high, 100);
  EXPECT_EQ(s.style.medianColour, kRed);
  EXPECT_EQ(b.m.title, "箱式统计图");
  ASSERT_EQ(b.m.labels.size(), 2u);
  EXPECT_EQ(b.m.labels[0].text, "甲");
  EXPECT_EQ(b.m.labels[1].text, "C2");   // an empty name cell: "C" + column
}

// Distinct values with their frequencies, in order of first appearance or
// sorted by value; labels are the values.
TEST(BarChart, FrequencyBarsSortedOrInOrderOfAppearance) {
  struct Case {
    bool sorted;
    std::vector<std::string> labels;
    std::vector<double> heights;
  };
  const Case cases[] = {{true, {"1", "2", "3"}, {1, 1, 2}}, {false, {"3", "1", "2"}, {2, 1, 1}}};
  for (const Case& c : cases) {
    Build b(kBarChart, {{3, 1, 3, 2}});
    b.in.bar.variant = BarVariant::Frequency;
    b.in.bar.sortByValue = c.sorted;
    ASSERT_EQ(b.run(), "");
    EXPECT_EQ(ys(b.m[kBar1]), c.heights);
    std::vector<std::string> labels;
    for (const AxisLabel& l : b.m.labels) labels.push_back(l.text);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(b.m.title, "条形图(频数)");
    EXPECT_FALSE(b.m[kBar2].active);
  }
  // A value's label is rounded to ten decimals.
  Build b(kBarChart, {{0.1 + 0.2, 0.3, 1.0 / 3}});
  b.in.bar.variant = BarVariant::Frequency;
  ASSERT_EQ(b.run(), "");
  EXPECT_EQ(b.m.labels[2].text, "0.3333333333");
}

// One statistic per column, rounded to the descriptive decimals.
// R: sd(c(1,2,4)) = 1.527525; median 2; mean 2.333333; sum 7.
TEST(BarChart, StatisticBars) {
  const std::pair<const char*, double> cases[] = {{"平均数", 2.33}, {"中位数", 2}, {"合计", 7},
                                                  {"标准差", 1.53}, {"最大值", 4}, {"最小值", 1}};
  for (auto [stat, expected] : cases) {
    Build b(kBarChart, {{1, 2, 4}, {5, 5}});
    b.in.bar.variant = BarVariant::Statistic;
    b.in.bar.statistic = stat;
    b.in.titles = {"身高", "体重"};
    ASSERT_EQ(b.run(), "");
    EXPECT_DOUBLE_EQ(b.m[kBar1].points[0].y, expected) << stat;
    EXPECT_EQ(b.m.title, std::string("条形图(") + stat + ")");
    EXPECT_EQ(b.m.labels[1].text, "体重");
    // the one bar series holds a statistic of every column: the legend
    // names the statistic, not the first column
    EXPECT_EQ(b.m[kBar1].title, stat);
  }
}

// Raw bars: two columns of unequal length plot 0 past the shorter one and
// share each slot at 40 percent.
TEST(BarChart, RawBarsOfUnequalColumns) {
  Build b(kBarChart, {{1, 2, 3}, {4, 5}});
  b.in.bar.widthText = "70";
  ASSERT_EQ(b.run(), "");
  EXPECT_EQ(ys(b.m[kBar1]), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ys(b.m[kBar2]), (std::vector<double>{4, 5, 0}));
  EXPECT_EQ(b.m[kBar1].style.barWidth, 40);
  EXPECT_EQ(b.m[kBar1].style.barOffset, -20);
  EXPECT_EQ(b.m[kBar2].style.barOffset, 20);
  EXPECT_TRUE(b.m[kBar1].style.marks);
  EXPECT_EQ(b.m.labels.size(), 3u);
  EXPECT_EQ(b.m.labels[2].text, "3");
  // One column: one series at the width of the box.
  Build one(kBarChart, {{1, 2}});
  one.in.bar.widthText = "55";
  ASSERT_EQ(one.run(), "");
  EXPECT_FALSE(one.m[kBar2].active);
  EXPECT_EQ(one.m[kBar1].style.barWidth, 55);
}

// Axis labels: "序号" the position, "无" nothing, "C" + c the sheet cell of
// that column in the position's sheet row.
TEST(BarChart, AxisLabelSources) {
  for (const char* choice : {"序号", "无", "C3"}) {
    Build b(kLineChart, {{1, 2}});
    b.sheet[{3, 2}] = "一月";
    b.sheet[{3, 3}] = "二月";
    b.in.line.labels = choice;
    ASSERT_EQ(b.run(), "");
    ASSERT_EQ(b.m.labels.size(), 2u);
    const std::string want = std::string(choice) == "序号" ? "2" : std::string(choice) == "无" ? "" : "二月";
    EXPECT_EQ(b.m.labels[1].text, want) << choice;
    EXPECT_EQ(b.m.labels[1].x, 2);
  }
}

// A width text outside its range, empty or not a number keeps the width the
// chart had; it never reaches the chart.
TEST(ChartWidths, BadTextsKeepTheWidth) {
  for (const char* text : {"0", "150", "", "abc", "-5", "99999999999"}) {
    Build b(kBarChart, {{1, 2}});
    b.m[kBar1].style.barWidth = 63;
    b.in.bar.widthText = text;
    ASSERT_EQ(b.run(), "");
    EXPECT_EQ(b.m[kBar1].style.barWidth, 63) << text;
    Build l(kLineChart, {{1, 2}});
    l.m[kLine1].style.penWidth = 3;
    l.in.line.widthText = text;
    ASSERT_EQ(l.run(), "");
    EXPECT_EQ(l.m[kLine1].style.penWidth, 3) << text;
  }
  int v = 0;
  EXPECT_TRUE(parseWidth("100", 1, 100, v));
  EXPECT_EQ(v, 100);
  EXPECT_TRUE(parseWidth(" 1 ", 1, 100, v));
  EXPECT_EQ(v, 1);
  EXPECT_FALSE(parseWidth("11", 1, 10, v));
}

TEST(LineChart, TwoLinesWithThePagesStyle) {
  Build b(kLineChart, {{1, 2, 3}, {3}});
  b.in.line.widthText = "4";
  b.in.line.pointers = false;
  b.in.line.marks = false;
  b.in.titles = {"A", "B"};
  ASSERT_EQ(b.run(), "");
  EXPECT_EQ(ys(b.m[kLine2]), (std::vector<double>{3, 0, 0}));
  EXPECT_EQ(b.m[kLine2].style.penWidth, 4);
  EXPECT_FALSE(b.m[kLine1].style.pointers);
  EXPECT_FALSE(b.m[kLine1].style.marks);
  EXPECT_EQ(b.m[kLine2].title, "B");
  EXPECT_EQ(b.m.title, "折线图");
}

TEST(ScatterChart, PlainXyAndSwapped) {
  Build plain(kScatterChart, {{1, 2, 3}, {7, 8}});
  plain.in.scatter.radius = 0.5;
  plain.in.scatter.swap = true;
  ASSERT_EQ(plain.run(), "");
  EXPECT_EQ(ys(plain.m[kBubble1]), (std::vector<double>{7, 8, 0}));   // column 2 on series 1
  EXPECT_EQ(ys(plain.m[kBubble2]), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(plain.m[kBubble1].points[0].size, 0.5);
  EXPECT_FALSE(plain.m.bottom.labelsFromList);
  EXPECT_TRUE(plain.m[kBubble2].active);

  Build xy(kScatterChart, {{1, 2, 3}, {7, 8, 9}});
  xy.in.scatter.variant = ScatterVariant::XY;
  ASSERT_EQ(xy.run(), "");
  ASSERT_EQ(xy.m[kBubble1].points.size(), 3u);
  EXPECT_EQ(xy.m[kBubble1].points[2].x, 3);
  EXPECT_EQ(xy.m[kBubble1].points[2].y, 9);
  EXPECT_TRUE(xy.m[kBubble2].points.empty());
}

// Bubble sizes from the size column's cells; a cell that is not a number
// leaves its point out.
TEST(ScatterChart, BubblesSkipPositionsWithoutASize) {
  Build b(kScatterChart, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  b.in.scatter.variant = ScatterVariant::Bubble;
  b.in.scatter.sizeColumn = "C3";
  b.sheet[{3, 2}] = "0.5";
  b.sheet[{3, 4}] = "abc";
  b.sheet[{3, 5}] = " 2 ";
  ASSERT_EQ(b.run(), "");
  const Series& s = b.m[kBubble1];
  ASSERT_EQ(s.points.size(), 2u);
  EXPECT_EQ(s.points[0].x, 1);
  EXPECT_EQ(s.points[0].size, 0.5);
  EXPECT_EQ(s.points[1].x, 4);
  EXPECT_EQ(s.points[1].y, 8);
  EXPECT_EQ(s.points[1].size, 2);
}

TEST(PieChart, SlicesWithTheirLabelsAndMarkKind) {
  Build b(kPieChart, {{1, 0, 3}});
  b.in.pie.labels = "C2";
  b.in.pie.markKind = "名称和百分数";
  b.sheet[{2, 2}] = "甲";
  b.sheet[{2, 4}] = "丙";
  ASSERT_EQ(b.run(), "");
  const Series& s = b.m[kPie1];
  ASSERT_EQ(s.points.size(), 3u);
  EXPECT_EQ(s.points[0].label, "甲");
  EXPECT_EQ(s.points[1].label, "");
  EXPECT_EQ(s.points[2].label, "丙");
  EXPECT_EQ(s.style.pieMark, PieMark::LabelPercent);
  EXPECT_EQ(b.m.title, "饼图");
}

// Every refusal: its message, and the chart emptied by the preparation
// (a chart of an earlier build does not stay behind).
TEST(ChartRefusals, MessagesAndAnEmptiedChart) {
  auto cols = [](int k) {
    std::vector<std::vector<double>> c;
    for (int i = 0; i < k; ++i) c.push_back({1.0 + i, 2.0, 3.0});
    return c;
  };
  struct Case {
    int kind;
    int k;
    BarVariant bar;
    ScatterVariant scatter;
    const char* message;
  };
  const Case cases[] = {
      {kBarChart, 3, BarVariant::Raw, ScatterVariant::Plain, "最多选择两个计算列"},
      {kBarChart, 2, BarVariant::Frequency, ScatterVariant::Plain, "请选择1个计算列"},
      {kBarChart, 51, BarVariant::Statistic, ScatterVariant::Plain, "请选择少于50个计算列"},
      {kBarChart, 50, BarVariant::Statistic, ScatterVariant::Plain, ""},
      {kLineChart, 3, BarVariant::Raw, ScatterVariant::Plain, "最多选择两个计算列"},
      {kBoxChart, 51, BarVariant::Raw, ScatterVariant::Plain, "请选择50个以下"},
      {kBoxChart, 50, BarVariant::Raw, ScatterVariant::Plain, ""},
      {kScatterChart, 3, BarVariant::Raw, ScatterVariant::Plain, "请选择不超过2个计算列"},
      {kScatterChart, 1, BarVariant::Raw, ScatterVariant::XY, "请选择2个计算列"},
      {kScatterChart, 3, BarVariant::Raw, ScatterVariant::Bubble, "请选择2个计算列"},
      {kPieChart, 2, BarVariant::Raw, ScatterVariant::Plain, "请选择1个计算列"},
  };
  for (const Case& c : cases) {
    Build b(c.kind, cols(c.k));
    b.in.bar.variant = c.bar;
    b.in.scatter.variant = c.scatter;
    b.m[kLine1].active = true;   // left from an earlier drawing
    b.m[kLine1].add(1, 1);
    b.m.addLabel(1, "old");
    b.m.title = "上一张图";
    EXPECT_EQ(b.run(), c.message) << c.kind << " " << c.k;
    if (*c.message) {
      for (const Series& s : b.m.series) EXPECT_TRUE(s.points.empty());
      EXPECT_TRUE(b.m.labels.empty());
      // no title of an earlier chart over the empty one
      EXPECT_EQ(b.m.title, " ") << c.message;
    } else {
      EXPECT_TRUE(b.m.anyActive());
      EXPECT_EQ(b.m.labels.size(), 50u);
    }
  }
  // No column: the message, and the chart is left as it was.
  Build none(kBoxChart);
  none.m[kLine1].add(1, 1);
  EXPECT_EQ(none.run(), "请选择计算列");
  EXPECT_EQ(none.m[kLine1].points.size(), 1u);
}

// A pie of a negative value or of a zero total has no shares to draw.
TEST(ChartRefusals, PieWithoutShares) {
  Build neg(kPieChart, {{3, -1, 2}});
  EXPECT_EQ(neg.run(), "饼图的数据不能为负数");
  EXPECT_FALSE(neg.m[kPie1].active);
  Build zero(kPieChart, {{0, 0}});
  EXPECT_EQ(zero.run(), "饼图的数据合计为0，无法生成饼图");
  EXPECT_TRUE(zero.m[kPie1].points.empty());
  EXPECT_EQ(zero.m.title, " ");
}

// Preparation takes the page's colours and grids and keeps the user's options.
TEST(ChartPreparation, PageOptionsAndKeptSettings) {
  ChartModel m;
  m.bottom.setTitle("X");
  m.legend.visible = true;
  PageOptions p;
  p.colour = kRed;
  p.gridX = true;
  prepareChart(m, p);
  EXPECT_EQ(m.colour, kRed);
  EXPECT_TRUE(m.bottom.grid);
  EXPECT_FALSE(m.left.grid);
  EXPECT_TRUE(m.bottom.labelsFromList);
  EXPECT_FALSE(m.left.labelsFromList);
  EXPECT_EQ(m.bottom.title, "X");
  EXPECT_TRUE(m.legend.visible);
  EXPECT_FALSE(m[kBubble1].active);
}

TEST(ChartColumns, ColumnNames) {
  EXPECT_EQ(columnOfName("C3"), 3);
  EXPECT_EQ(columnOfName(" C50 "), 50);
  EXPECT_EQ(columnOfName("C"), 0);
  EXPECT_EQ(columnOfName("序号"), 0);
  EXPECT_EQ(columnOfName("C3x"), 0);
}
