#include "analyses/measurement/frequency.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "analyses/measurement/column_summary.h"
#include "analyses/measurement/sorted_runs.h"
#include "app/core/sheet_numtest.h"
#include "numeric/arraystat.h"

namespace {

struct Params {
  int d = 0;
  bool byCount = true;
  int G = 0;
  long double w = 0;
  long double s0 = 0;
};

// Reads and checks the options shared by every column.
bool readParams(const FrequencyOptions& opt, Params& p, std::string& msg) {
  int d = 0;
  if (!readInteger(opt.decimalsText, d)) d = 0;
  p.d = std::clamp(d, 0, 10);
  long double s0 = 0;
  if (!readNumber(opt.startText, s0)) s0 = 0;
  p.s0 = s0;
  p.byCount = opt.byCount;
  if (opt.byCount) {
    int g = 0;
    if (!readInteger(opt.countText, g)) g = 0;
    if (g < 2) {
      msg = "请输入组数";
      return false;
    }
    if (g > kMaxFrequencyClasses) {
      msg = "组数不能超过" + std::to_string(kMaxFrequencyClasses);
      return false;
    }
    p.G = g;
  } else {
    long double w = 0;
    if (!readNumber(opt.widthText, w)) w = 0;
    if (w <= 0) {
      msg = "请输入组距";
      return false;
    }
    p.w = w;
  }
  return true;
}

// Limits of the classes are compared after rounding to 10 decimals, as the
// values are, so that a value on a limit goes to the class above it whatever
// the binary representation of i * w + s.
long double limit(long double x) { return RoundFloat(10, x); }

FrequencyTable classesOf(const std::vector<double>& v, const Params& p) {
  FrequencyTable t;
  const int n = static_cast<int>(v.size());
  if (n == 0) {
    t.message = "请选择计算列";
    return t;
  }
  const int d = p.d;
  const double vmin = MinOfRange(v, 0, n - 1), vmax = MaxOfRange(v, 0, n - 1);
  const long double mn = RoundFloat(d, vmin);
  long double mx = RoundFloat(d, vmax);
  const bool fromMin = !(p.s0 > 0);
  const long double s = fromMin ? mn : p.s0;
  // The range is a difference of decimal numbers: taken at 10 decimals so that
  // the binary error of large values (1000000.537 - 1000000.019) does not move
  // a width such as 0.518 / 4 = 0.1295 below the half.
  const long double R = limit(mx - s);
  if (R < 0) {
    t.message = "起始值不能大于最大值";
    return t;
  }
  int G = p.G;
  long double w = p.w;
  if (p.byCount && R == 0) {
    // Every value the same at the shown decimals: one class holds them all
    // (G classes of width 0 would repeat the same limit G times).
    G = 1;
    w = 0;
    mx = s;
  } else if (p.byCount) {
    w = RoundFloat(d, R / G);
    if (w == 0) {
      // The width rounds to nothing at d decimals: the limits would repeat.
      t.message = "组距按小数位数取整后为0，请增加小数位数或减少组数";
      return t;
    }
  } else if (R == 0) {
    // No spread: one class from the start value holds every value.
    G = 1;
    mx = w + s;
  } else {
    // The quotient is taken at 10 decimals so that 0.9 / 0.1 counts as 9 (and
    // 1 / 0.001 as 1000 classes, which are allowed).
    const long double q = RoundFloat(10, R / w);
    if (!(q <= kMaxFrequencyClasses)) {
      t.message = "组距过小，组数不能超过" + std::to_string(kMaxFrequencyClasses);
      return t;
    }
    G = std::max(1, static_cast<int>(std::ceil(q)));
    mx = G * w + s;
  }

  // Counting limits: B[i] = lower limit of class i; the last class is closed
  // at `top`.
  std::vector<long double> B(G);
  for (int i = 0; i < G; ++i) B[i] = limit(i * w + s);
  const long double top = limit(mx);
  std::vector<int> f(G, 0);

  auto classify = [&](long double x) -> int {
    // A value that the rounding of the limits moved outside the range (the
    // minimum when the classes start at it, the maximum always) is counted
    // at the nearest limit.
    if (fromMin && x < B[0]) x = B[0];
    if (x > top) x = top;
    if (x < B[0]) return -1;
    const int idx = static_cast<int>(std::upper_bound(B.begin(), B.end(), x) - B.begin()) - 1;
    if (idx < G - 1) return idx;
    return x <= top ? G - 1 : -1;
  };
  auto nearLimit = [&](double x) {
    const long double tol = 1e-9L + 1e-13L * std::fabs(static_cast<long double>(x));
    const auto it = std::upper_bound(B.begin(), B.end(), static_cast<long double>(x));
    if (it != B.end() && std::fabs(*it - x) <= tol) return true;
    if (it != B.begin() && std::fabs(*(it - 1) - x) <= tol) return true;
    return std::fabs(top - x) <= tol;
  };
  // Values near a limit are few distinct numbers repeated many times (whole
  // numbers on whole-number limits, say): their class is found once.
  std::unordered_map<double, int> nearClass;
  auto classOf = [&](double x) {
    int c;
    if (!nearLimit(x)) {
      // Far from every limit the rounding of the value cannot change its class.
      c = classify(x);
    } else if (std::fabs(x) < 1e15 && x == std::trunc(x)) {
      c = classify(x);   // a whole number is its own 10-decimal rounding
    } else {
      const auto it = nearClass.find(x);
      if (it != nearClass.end()) {
        c = it->second;
      } else {
        c = classify(RoundFloat(10, x));
        nearClass.emplace(x, c);
      }
    }
    return c;
  };
  // A long column of typed decimals is classed one distinct value at a time
  // (the runs of its counting sort): the class depends on the value only.
  meas::SortedRuns runs;
  if (v.size() >= 4096 && meas::sortedRunsOfDecimals(v, runs, vmin, vmax)) {
    for (size_t b = 0; b < runs.value.size(); ++b) {
      const int c = classOf(runs.value[b]);
      if (c >= 0) f[c] += static_cast<int>(runs.count[b]);
    }
  } else {
    for (double x : v) {
      const int c = classOf(x);
      if (c >= 0) ++f[c];
    }
  }

  int N = 0;
  for (int c : f) N += c;
  if (N == 0) {
    t.message = "没有数值落在组段内，请检查起始值";
    return t;
  }
  t.counted = N;
  t.classes.resize(G);
  int cum = 0;
  for (int i = 0; i < G; ++i) {
    FrequencyClass& c = t.classes[i];
    c.lower = RoundFloat(d, i * w + s);
    const long double upper = i < G - 1 ? (i + 1) * w + s : mx;
    c.x = RoundFloat(d, (upper + c.lower) * 0.5L);
    c.f = f[i];
    c.fx = RoundFloat(d, c.f * c.x);
    c.fx2 = RoundFloat(d, c.fx * c.x);
    cum += c.f;
    c.cum = cum;
    c.pct = RoundFloat(d, 100.0L * c.f / N);
    c.cumpct = RoundFloat(d, 100.0L * cum / N);
    c.label = numtext(c.lower) + "～";
    if (i == G - 1) c.label += numtext(mx);
  }
  t.ok = true;
  return t;
}

}  // namespace

FrequencyTable frequencyClasses(const std::vector<double>& values, const FrequencyOptions& opt) {
  Params p;
  FrequencyTable t;
  if (!readParams(opt, p, t.message)) return t;
  return classesOf(values, p);
}

FrequencyResult frequencyDistribution(const Tcolarr& arr, const std::vector<std::string>& names,
                                      const FrequencyOptions& opt, ReportEnv& env) {
  FrequencyResult res;
  if (arr.empty()) {
    res.result.message = "请选择计算列";
    return res;
  }
  Params p;
  if (!readParams(opt, p, res.result.message)) return res;
  const std::vector<std::string> titles = meas::titlesFor(arr, names);
  std::string html = env.html_head();
  FrequencyTable last;
  for (size_t g = 0; g < arr.size(); ++g) {
    FrequencyTable t = classesOf(arr[g].v, p);
    if (!t.ok) {
      res.result.message = t.message;
      if (arr.size() > 1) res.result.message += "(" + meas::colTitle(g < names.size() ? names[g] : std::string(), arr[g].col) + ")";
      return res;
    }
    html += ReportEnv::table_open_99() + rep::title("频数分布表(" + titles[g] + ")", 6) +
            "<tr><td>组段</td><td>组中值</td><td>频数</td><td>累积频数</td><td>频率(%)</td>"
            "<td>累积频率(%)</td></tr>";
    for (const FrequencyClass& c : t.classes)
      html += "<tr><td>" + c.label + "</td><td>" + numtext(c.x) + "</td><td>" +
              std::to_string(c.f) + "</td><td>" + std::to_string(c.cum) + "</td><td>" +
              numtext(c.pct) + "</td><td>" + numtext(c.cumpct) + "</td></tr>";
    html += "</table><br>";
    if (opt.sdTable) {
      html += ReportEnv::table_open_99() + rep::title("标准差计算表(" + titles[g] + ")", 5) +
              "<tr><td>组段</td><td>组中值(x)</td><td>频数(f)</td><td>fx</td>"
              "<td>fx<sup>2</sup></td></tr>";
      for (const FrequencyClass& c : t.classes)
        html += "<tr><td>" + c.label + "</td><td>" + numtext(c.x) + "</td><td>" +
                std::to_string(c.f) + "</td><td>" + numtext(c.fx) + "</td><td>" +
                numtext(c.fx2) + "</td></tr>";
      html += "</table><br>";
    }
    last = std::move(t);
  }
  html += arr.size() > 1 ? "请选择一列生成统计图" : "已生成统计图，可以从统计图-条形图修改颜色属性。";
  html += "<br><br></table></body></html>";

  res.chart.title = opt.percentChart ? "频率分布图" : "频数分布图";
  for (const FrequencyClass& c : last.classes) {
    res.chart.labels.push_back(c.label);
    res.chart.values.push_back(opt.percentChart ? static_cast<double>(c.pct) : c.f);
  }
  res.result.ok = true;
  res.result.html = html;
  return res;
}
