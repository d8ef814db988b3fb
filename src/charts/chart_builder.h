#pragma once
// The chart module's builder: from the ticked columns and the options of the
// chart page it fills the chart model with a bar, line, box, scatter (plain,
// XY, bubble) or pie chart, or gives the message that refuses the columns.
#include <functional>
#include <string>
#include <vector>

#include "charts/chart_model.h"
#include "numeric/colarr.h"

namespace chart {

// Chart kinds (the module's sub-procedure codes).
enum ChartKind : int { kBarChart = 1, kLineChart = 2, kBoxChart = 3, kScatterChart = 4, kPieChart = 5 };

enum class BarVariant { Raw, Frequency, Statistic };
enum class ScatterVariant { Plain, XY, Bubble };

// The chart page's shared settings every drawing starts from.
struct PageOptions {
  Rgb colour = kWhite;       // "图表区颜色"
  Rgb backColour = kWhite;   // "绘图区颜色"
  bool gridX = false;        // "X轴网格"
  bool gridY = false;        // "Y轴网格"
};

// Every drawing procedure's first step: colours and grid lines from the
// page, both axes visible, the bottom axis taking its marks from the label
// list and the left one showing values, the label list emptied, every
// series emptied and switched off.
void prepareChart(ChartModel& m, const PageOptions& page);

struct BarOptions {
  BarVariant variant = BarVariant::Raw;
  std::string labels = "序号";     // "X轴标签": "序号", "无" or "C" + column
  bool sortByValue = true;         // "按数据排序"
  std::string statistic = "平均数";
  std::string widthText = "70";    // "系列宽度" box; a bad text keeps the width
  Rgb colour1 = fromColourValue(16748574), colour2 = fromColourValue(9803263);
  bool outline = true;             // "条边框"
};

struct LineOptions {
  std::string labels = "序号";
  std::string widthText = "1";     // "线宽" box; a bad text keeps the width
  Rgb colour1 = fromColourValue(16748574), colour2 = fromColourValue(9803263);
  bool pointers = true;            // "标记"
  bool marks = true;               // "标签"
};

struct BoxOptions {
  Rgb line = kBlack, median = kBlack, fill = kWhite;
};

struct ScatterOptions {
  ScatterVariant variant = ScatterVariant::Plain;
  double radius = 0.25;            // "点大小"
  std::string sizeColumn = "C3";   // "气泡半径"
  bool swap = false;               // "系列互换"
  Rgb colour1 = fromColourValue(16748574), colour2 = fromColourValue(9803263);
};

struct PieOptions {
  bool marks = true;               // "标签"
  std::string markKind = "数值";    // "标签类型"
  std::string labels = "序号";      // "标签名称"
};

struct BuildInput {
  int kind = kBarChart;
  Tcolarr columns;                    // ticked columns with two numbers or more
  std::vector<std::string> titles;    // their titles (name cell, or "C" + column)
  // Text of a sheet cell (column 1.., sheet row 1..); "" outside the sheet.
  std::function<std::string(int col, int row)> cell;
  int procDec = 2;                    // decimals of the statistics
  PageOptions page;
  BarOptions bar;
  LineOptions line;
  BoxOptions box;
  ScatterOptions scatter;
  PieOptions pie;
};

// Builds the chart into `m`.  Returns "" when drawn, else the message to
// show.  With no column the model is left as it was; any other refusal comes
// after the preparation, so the refused chart is empty.
std::string buildChart(const BuildInput& in, ChartModel& m);

// Quartiles and whiskers of one column as the box chart draws them: the
// values sorted, Q1 the median of the lower half and Q3 that of the upper
// half (an odd count leaves the middle value out of both), whiskers at the
// 1.5 IQR fences clipped to the smallest and largest value.
struct BoxStats {
  long double min = 0, q1 = 0, median = 0, q3 = 0, max = 0, iqr = 0;
  long double low = 0, high = 0;   // whisker ends
};
// `values` is reordered.  An empty column gives all zeros.
BoxStats boxStats(std::vector<double>& values);

// A width box's text as a whole number in lo..hi; false for an empty text,
// a text that is not a whole number, or a number out of range.
bool parseWidth(const std::string& text, int lo, int hi, int& out);

// "C" + number -> the column number; 0 when the text names no column.
int columnOfName(const std::string& text);

}  // namespace chart
