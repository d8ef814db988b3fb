#pragma once
// Descriptive statistics of the ticked data-sheet columns.
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/colarr.h"

// Which groups of rows the report shows (the option check boxes).
struct DescriptiveOptions {
  bool basic = true;      // 样本量, 合计, 最小值, 最大值, 平均数, 几何/调和平均数, 方差, 标准差
  bool ci = true;         // 平均数95%CI
  bool trimmed = true;    // 截尾均值
  bool range = true;      // 极差
  bool se = true;         // 标准误
  bool cv = true;         // 变异系数
  bool median = true;     // 中位数
  bool quartiles = true;  // 下/上四分位数, 四分位间距
  bool mode = true;       // 众数
  bool totals = true;     // 总样本量, 总合计, 总平均数
};

// `arr` in column mode, `names` the name cells (sheet row 1) of its columns.
// Refuses with "请选择计算列" when no column is given.
AnalysisResult descriptiveStats(const Tcolarr& arr, const std::vector<std::string>& names,
                                const DescriptiveOptions& opt, ReportEnv& env);

// Quartiles by the halves rule on values sorted ascending: the medians of the
// lower and of the upper half (the middle value of an odd count in neither).
void quartilesOfSorted(const std::vector<double>& sorted, long double& q1, long double& q3);
// Median of values sorted ascending (positions lo..hi).
long double medianOfSorted(const std::vector<double>& sorted, size_t lo, size_t hi);
