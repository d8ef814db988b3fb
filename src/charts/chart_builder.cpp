/*
 * Turns the selected data columns and page options into a chart model. buildChart resets the model
 * through prepareChart, then hands it to the builder for the chosen kind, which fills series,
 * labels and titles. A builder returns an empty string on success or a message for the user on
 * refusal, after which buildChart empties the chart again. Raw bars, lines and scatter points run
 * to the longest column, with 0 for values a shorter one lacks. prepareChart has to come first,
 * since it clears the series and the scatter builder changes one of its axis settings.
 */
#include "charts/chart_builder.h"

#include <algorithm>
#include <cmath>

#include "app/core/report.h"
#include "app/core/sheet_numtest.h"
#include "app/core/sheet_read.h"
#include "numeric/arraystat.h"
#include "numeric/calcarr.h"

namespace chart {

void prepareChart(ChartModel& m, const PageOptions& page) {
  m.colour = page.colour;
  m.backColour = page.backColour;
  m.left.grid = page.gridY;
  m.left.visible = true;
  m.left.labelsFromList = false;
  m.bottom.grid = page.gridX;
  m.bottom.visible = true;
  m.bottom.labelsFromList = true;
  m.clearSeries();
}

// Accepts only digits: "12" gives 12 if lo..hi allows it, while "-3", "1.5" and an empty text are
// refused. Nine digits at most keep the number within an int. out is written only on success, so
// callers preload it with the value to keep.
bool parseWidth(const std::string& text, int lo, int hi, int& out) {
  const std::string t = trim32s(text);
  if (t.empty() || t.size() > 9) return false;
  for (char ch : t)
    if (ch < '0' || ch > '9') return false;
  int v = 0;
  if (!readInteger(t, v)) return false;
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// 0 means no column. "C12" and "c12" give 12; "C", "C1x" and "C0" give 0. At most six digits
// follow the letter, so c cannot overflow.
int columnOfName(const std::string& text) {
  const std::string t = trim32s(text);
  if (t.size() < 2 || (t[0] != 'C' && t[0] != 'c') || t.size() > 7) return 0;
  int c = 0;
  for (size_t i = 1; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return 0;
    c = c * 10 + (t[i] - '0');
  }
  return c;
}

namespace {

// The k-th smallest (0-based) of `v`, given that every element before `from`
// is already no larger than the ones from `from` on.
double select(std::vector<double>& v, size_t from, size_t k) {
  // Reorders v so that nothing before k is larger than v[k] and nothing after it is smaller, which
  // sets up the next call with from = k + 1.
  std::nth_element(v.begin() + static_cast<std::ptrdiff_t>(from),
                   v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

}  // namespace

// Reorders values, so pass a copy if the order matters. Quartiles are medians of the lower and
// upper half, with the middle value of an odd count in neither. For 1..5, h = 2 and up = 3: q1 =
// (1 + 2) / 2 = 1.5, the median is 3 and q3 = (4 + 5) / 2 = 4.5. An empty column returns the
// default BoxStats.
BoxStats boxStats(std::vector<double>& values) {
  BoxStats b;
  const size_t m = values.size();
  if (m == 0) return b;
  // The median and quartiles are averages of order statistics of the whole
  // column; picking those ranks (in rising order) costs linear time, where
  // sorting a large column would not.
  const size_t h = m / 2;                    // size of each half
  const size_t up = (m % 2 == 0) ? h : h + 1;  // first rank of the upper half
  std::vector<size_t> ranks;
  auto want = [&ranks](size_t r) { ranks.push_back(r); };
  want(0);
  want(m - 1);
  want((m - 1) / 2);
  want(m / 2);
  if (h > 0) {
    want((h - 1) / 2);
    want(h / 2);
    want(up + (h - 1) / 2);
    want(up + h / 2);
  }
  std::sort(ranks.begin(), ranks.end());
  // Small columns ask for a rank more than once; a repeat would make select start past the rank it
  // wants.
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  std::vector<std::pair<size_t, double>> at;
  size_t from = 0;
  for (size_t r : ranks) {
    at.emplace_back(r, select(values, from, r));
    from = r + 1;
  }
  // A rank that was not picked reads as 0, so each rank mid can ask for must be among the want
  // calls above.
  auto v = [&at](size_t r) -> long double {
    for (const auto& [rank, x] : at)
      if (rank == r) return x;
    return 0;
  };
  auto mid = [&v](size_t lo, size_t n) -> long double {   // median of ranks lo..lo+n-1
    return (n % 2) ? v(lo + n / 2) : (v(lo + n / 2 - 1) + v(lo + n / 2)) / 2;
  };
  b.min = v(0);
  b.max = v(m - 1);
  b.median = mid(0, m);
  if (h == 0) {   // one value: every quartile is that value
    b.q1 = b.q3 = b.median;
  } else {
    b.q1 = mid(0, h);
    b.q3 = mid(up, h);
  }
  b.iqr = b.q3 - b.q1;
  const long double k = 1.5L;
  // Whiskers end at the 1.5 iqr fence or at the extreme value, whichever is nearer the box. For
  // 1..7 and 100, q1 = 2.5, q3 = 6.5 and iqr = 4, so high = min(12.5, 100) = 12.5 and low =
  // max(-3.5, 1) = 1.
  b.low = std::max(b.q1 - k * b.iqr, b.min);
  b.high = std::min(b.q3 + k * b.iqr, b.max);
  return b;
}

namespace {

// Value i (from 1) of a column; 0 past its end.
double valueAt(const TColumn& c, size_t i) { return i >= 1 && i <= c.v.size() ? c.v[i - 1] : 0.0; }

size_t longest(const Tcolarr& cols) {
  size_t n = 0;
  for (const TColumn& c : cols) n = std::max(n, c.v.size());
  return n;
}

std::string titleOf(const BuildInput& in, size_t g) {
  if (g < in.titles.size() && !in.titles[g].empty()) return in.titles[g];
  return g < in.columns.size() ? "C" + std::to_string(in.columns[g].col) : std::string();
}

std::string cellText(const BuildInput& in, int col, int row) {
  return in.cell ? in.cell(col, row) : std::string();
}

// The label of data position i for an axis-label choice ("序号", "无", "C" + c).
std::string positionLabel(const BuildInput& in, const std::string& choice, size_t i) {
  const std::string t = trim32s(choice);
  if (t == "无") return {};
  // Position i reads sheet row i + 1, so "C3" at position 1 takes column 3, row 2. Text that names
  // no column falls through to the position number.
  if (const int c = columnOfName(t); c > 0) return cellText(in, c, static_cast<int>(i) + 1);
  return std::to_string(i);
}

void labelPositions(const BuildInput& in, ChartModel& m, const std::string& choice, size_t n) {
  m.labels.reserve(n);
  for (size_t i = 1; i <= n; ++i) m.addLabel(static_cast<double>(i), positionLabel(in, choice, i));
}

std::string buildBars(const BuildInput& in, ChartModel& m) {
  const BarOptions& o = in.bar;
  const size_t k = in.columns.size();
  Series& s1 = m[kBar1];
  Series& s2 = m[kBar2];
  // What every bar chart takes from the page.
  int width = s1.style.barWidth;
  parseWidth(o.widthText, kMinBarWidth, kMaxBarWidth, width);   // a bad text keeps it
  for (Series* s : {&s1, &s2}) {
    s->style.marks = true;
    s->style.barWidth = width;
    s->style.barOffset = 0;
    s->style.outline = o.outline;
  }
  s1.style.colour = o.colour1;
  s2.style.colour = o.colour2;
  s1.title = titleOf(in, 0);
  s2.title = k > 1 ? titleOf(in, 1) : std::string();

  switch (o.variant) {
    case BarVariant::Raw: {
      if (k > 2) return "最多选择两个计算列";
      m.title = "条形图(原始数据比较)";
      const size_t n = longest(in.columns);
      labelPositions(in, m, o.labels, n);
      s1.active = true;
      s1.points.reserve(n);
      for (size_t i = 1; i <= n; ++i) s1.add(static_cast<double>(i), valueAt(in.columns[0], i));
      if (k == 2) {
        s2.active = true;
        // A pair of columns gets a fixed width of 40 in place of the width set above, with
        // opposite offsets so the bars stand apart at each position.
        s1.style.barOffset = -20;
        s2.style.barOffset = 20;
        s1.style.barWidth = s2.style.barWidth = 40;
        s2.points.reserve(n);
        for (size_t i = 1; i <= n; ++i) s2.add(static_cast<double>(i), valueAt(in.columns[1], i));
      }
      return {};
    }
    case BarVariant::Frequency: {
      if (k != 1) return "请选择1个计算列";
      m.title = "条形图(频数)";
      std::vector<double> values, freqs;
      const TColumn& c = in.columns[0];
      const int d = jsps(in.columns, 0, 0, static_cast<int>(c.v.size()) - 1, values, freqs,
                         o.sortByValue);
      s1.active = true;
      for (int j = 0; j < d; ++j) {
        // Bars stand at 1, 2, 3 and so on, whatever the values: 10 and 500 become neighbours at 1
        // and 2, with the value as the label.
        const double x = j + 1;
        s1.add(x, freqs[static_cast<size_t>(j)]);
        m.addLabel(x, numtext(RoundFloat(10, values[static_cast<size_t>(j)])));
      }
      return {};
    }
    case BarVariant::Statistic: {
      if (k > 50) return "请选择少于50个计算列";
      m.title = "条形图(" + o.statistic + ")";
      // One bar per column, all of them one statistic: the legend names the
      // statistic, not the first column.
      s1.title = o.statistic;
      Tcalcarr st;
      Tcalctotal tot;
      calcarr1(in.columns, static_cast<int>(k), st, tot);
      s1.active = true;
      for (size_t g = 0; g < k; ++g) {
        // The result arrays count columns from 1, so column g is at g + 1. A name matched below
        // replaces the mean, which any other name keeps.
        const size_t e = g + 1;
        long double v = st.mean[e];
        if (o.statistic == "中位数") v = MedianOfArray(in.columns[g].v);
        else if (o.statistic == "合计") v = st.sum[e];
        else if (o.statistic == "标准差") v = st.sd[e];
        else if (o.statistic == "最大值") v = st.maxval[e];
        else if (o.statistic == "最小值") v = st.minval[e];
        const double x = static_cast<double>(g + 1);
        s1.add(x, static_cast<double>(RoundFloat(in.procDec, v)));
        m.addLabel(x, titleOf(in, g));
      }
      return {};
    }
  }
  return {};
}

std::string buildLines(const BuildInput& in, ChartModel& m) {
  const LineOptions& o = in.line;
  const size_t k = in.columns.size();
  if (k > 2) return "最多选择两个计算列";
  Series& s1 = m[kLine1];
  Series& s2 = m[kLine2];
  int width = s1.style.penWidth;
  parseWidth(o.widthText, kMinPenWidth, kMaxPenWidth, width);
  for (Series* s : {&s1, &s2}) {
    s->style.marks = o.marks;
    s->style.pointers = o.pointers;
    s->style.penWidth = width;
  }
  s1.style.colour = o.colour1;
  s2.style.colour = o.colour2;
  s1.title = titleOf(in, 0);
  s2.title = k > 1 ? titleOf(in, 1) : std::string();
  m.title = "折线图";
  // With columns of 5 and 3 values, n is 5 and the shorter line has 0 at positions 4 and 5.
  const size_t n = longest(in.columns);
  labelPositions(in, m, o.labels, n);
  for (size_t g = 0; g < k; ++g) {
    Series& s = g == 0 ? s1 : s2;
    s.active = true;
    s.points.reserve(n);
    for (size_t i = 1; i <= n; ++i) s.add(static_cast<double>(i), valueAt(in.columns[g], i));
  }
  return {};
}

std::string buildBoxes(const BuildInput& in, ChartModel& m) {
  const size_t k = in.columns.size();
  if (k > 50) return "请选择50个以下";
  Series& s = m[kBox1];
  s.title = "箱式图";
  s.style.marks = false;
  s.style.colour = in.box.line;
  s.style.medianColour = in.box.median;
  s.style.boxFill = in.box.fill;
  m.title = "箱式统计图";
  std::vector<double> work;
  for (size_t g = 0; g < k; ++g) {
    // boxStats reorders its argument, so it works on a copy and the input columns keep their
    // order; work is declared outside the loop to reuse its memory.
    work = in.columns[g].v;
    const BoxStats b = boxStats(work);
    const double x = static_cast<double>(g + 1);
    s.addBox(x, BoxValues{static_cast<double>(b.low), static_cast<double>(b.q1),
                          static_cast<double>(b.median), static_cast<double>(b.q3),
                          static_cast<double>(b.high)});
    m.addLabel(x, titleOf(in, g));
  }
  s.active = true;   // made active last
  return {};
}

std::string buildScatter(const BuildInput& in, ChartModel& m) {
  const ScatterOptions& o = in.scatter;
  const size_t k = in.columns.size();
  Series& s1 = m[kBubble1];
  Series& s2 = m[kBubble2];
  s1.title = titleOf(in, 0);
  s2.title = k > 1 ? titleOf(in, 1) : std::string();
  s1.style.colour = o.colour1;
  s2.style.colour = o.colour2;
  s1.active = s2.active = true;
  m.title = "散点图";
  // Here x may be a data value, so the axis leaves the label list that prepareChart switched on.
  m.bottom.labelsFromList = false;
  const double r = o.radius;
  const size_t n = longest(in.columns);
  switch (o.variant) {
    case ScatterVariant::Plain: {
      if (k > 2) return "请选择不超过2个计算列";
      if (k == 1) {
        s1.points.reserve(n);
        for (size_t i = 1; i <= n; ++i) s1.addBubble(static_cast<double>(i), valueAt(in.columns[0], i), r);
        return {};
      }
      const TColumn& a = in.columns[o.swap ? 1 : 0];
      const TColumn& b = in.columns[o.swap ? 0 : 1];
      s1.points.reserve(n);
      s2.points.reserve(n);
      for (size_t i = 1; i <= n; ++i) {
        s1.addBubble(static_cast<double>(i), valueAt(a, i), r);
        s2.addBubble(static_cast<double>(i), valueAt(b, i), r);
      }
      return {};
    }
    case ScatterVariant::XY:
    case ScatterVariant::Bubble: {
      if (k != 2) return "请选择2个计算列";
      // a gives x and b gives y; swap exchanges the two columns.
      const TColumn& a = in.columns[o.swap ? 1 : 0];
      const TColumn& b = in.columns[o.swap ? 0 : 1];
      const bool bubble = o.variant == ScatterVariant::Bubble;
      const int sizeCol = bubble ? columnOfName(o.sizeColumn) : 0;
      s1.points.reserve(n);
      for (size_t i = 1; i <= n; ++i) {
        // In the XY variant r is the size of each point; for bubbles the cell's number replaces
        // it. With "C3", point 1 reads column 3, row 2.
        double size = r;
        if (bubble) {
          // A size cell that is not a number leaves the point out.
          if (sizeCol <= 0 || !isNumberText(cellText(in, sizeCol, static_cast<int>(i) + 1), &size))
            continue;
        }
        s1.addBubble(valueAt(a, i), valueAt(b, i), size);
      }
      // Also reached when sizeColumn names no column, since a sizeCol of 0 skips each point.
      if (bubble && s1.points.empty()) {
        s1.active = s2.active = false;
        return "气泡半径列" + trim32s(o.sizeColumn) + "没有数值";
      }
      return {};
    }
  }
  return {};
}

std::string buildPie(const BuildInput& in, ChartModel& m) {
  const PieOptions& o = in.pie;
  if (in.columns.size() != 1) return "请选择1个计算列";
  const TColumn& c = in.columns[0];
  // Slices are shares of the total: a negative value or a zero total has no
  // pie to show.
  long double total = 0;
  for (double v : c.v) {
    if (v < 0) return "饼图的数据不能为负数";
    total += v;
  }
  // Written as not greater than 0 so that an empty column and a total that is not a number are
  // refused too.
  if (!(total > 0)) return "饼图的数据合计为0，无法生成饼图";
  Series& s = m[kPie1];
  s.title = titleOf(in, 0);
  s.style.marks = o.marks;
  const std::string kind = trim32s(o.markKind);
  // A text not listed here gives PieMark::Value.
  s.style.pieMark = kind == "百分数"       ? PieMark::Percent
                    : kind == "名称"       ? PieMark::Label
                    : kind == "名称和数值"   ? PieMark::LabelValue
                    : kind == "名称和百分数" ? PieMark::LabelPercent
                                             : PieMark::Value;
  m.title = "饼图";
  s.active = true;
  for (size_t i = 1; i <= c.v.size(); ++i)
    s.add(static_cast<double>(i), c.v[i - 1], positionLabel(in, o.labels, i));
  return {};
}

}  // namespace

std::string buildChart(const BuildInput& in, ChartModel& m) {
  // Returns before prepareChart, so the model keeps the chart it had; a refusal by a builder
  // empties it instead.
  if (in.columns.empty()) return "请选择计算列";
  prepareChart(m, in.page);
  std::string message;
  switch (in.kind) {
    case kBarChart: message = buildBars(in, m); break;
    case kLineChart: message = buildLines(in, m); break;
    case kBoxChart: message = buildBoxes(in, m); break;
    case kScatterChart: message = buildScatter(in, m); break;
    case kPieChart: message = buildPie(in, m); break;
    default: break;
  }
  // A refused chart is empty: no series and no title of an earlier chart
  // over it.
  if (!message.empty()) {
    m.clearSeries();
    m.title = " ";
  }
  return message;
}

}  // namespace chart
