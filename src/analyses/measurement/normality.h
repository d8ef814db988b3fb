#pragma once
// Normality check by the moment method: skewness and kurtosis with their z
// tests.
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/colarr.h"

struct NormalityOptions {
  bool skewness = true;   // 偏度系数
  bool kurtosis = true;   // 峰度系数
  bool test = true;       // 矩法正态检验
};

// `arr` in column mode, `names` the name cells of its columns.  Refuses with
// "请选择计算列" (no column) or "请输入4行以上数据" (the longest column has
// fewer than 4 values).  A constant column, or one with fewer than 4 values,
// shows "-" from the skewness row on.
AnalysisResult normalityCheck(const Tcolarr& arr, const std::vector<std::string>& names,
                              const NormalityOptions& opt, ReportEnv& env);
