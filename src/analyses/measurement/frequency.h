#pragma once
// Frequency distribution: equal-width classes of every ticked column, the
// frequency table, the optional table for the SD from grouped data, and the
// bar chart data of the last column.
#include <string>
#include <vector>

#include "app/core/analysis.h"
#include "app/core/report.h"
#include "numeric/colarr.h"

// Largest number of classes a request may create.
inline constexpr int kMaxFrequencyClasses = 1000;

struct FrequencyOptions {
  bool byCount = true;          // classes by count (else by width)
  std::string countText = "10"; // number of classes
  std::string widthText;        // class width
  std::string decimalsText = "2";
  std::string startText;        // start of the first class; blank: the minimum
  bool percentChart = false;    // chart of percentages instead of frequencies
  bool sdTable = false;         // add the x, f, fx, fx² table
};

// The bars of the last analysed column.
struct FrequencyChart {
  std::string title;                 // "频数分布图" or "频率分布图"
  std::vector<std::string> labels;   // class labels, bar i at x = i + 1
  std::vector<double> values;        // frequencies or percentages
};

struct FrequencyResult {
  AnalysisResult result;
  FrequencyChart chart;   // filled when result.ok
};

// One class of a column.
struct FrequencyClass {
  long double lower = 0;   // printed lower bound (rounded to d)
  long double x = 0;       // mid-value
  int f = 0;
  long double fx = 0, fx2 = 0;
  int cum = 0;
  long double pct = 0, cumpct = 0;
  std::string label;
};

// Classes of one column (exposed for tests); ok == false with a message when
// the options or the data give no classes.
struct FrequencyTable {
  bool ok = false;
  std::string message;
  std::vector<FrequencyClass> classes;
  int counted = 0;   // values that fell into some class
};
FrequencyTable frequencyClasses(const std::vector<double>& values, const FrequencyOptions& opt);

// `arr` in column mode, `names` the name cells of its columns.
FrequencyResult frequencyDistribution(const Tcolarr& arr, const std::vector<std::string>& names,
                                      const FrequencyOptions& opt, ReportEnv& env);
