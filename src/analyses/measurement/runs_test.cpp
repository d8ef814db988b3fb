/*
 * Runs tests on one or more columns, giving one report table or a single message. The two public
 * functions reduce each column to the sizes of its two groups and the number of runs R: one splits
 * by the text of the cells, the other by a cut point. They then share the same path: finish turns
 * those counts into table verdicts and a z approximation, and report lays the columns side by
 * side. A column that can't be tested ends the whole call with a message, so no partial table is
 * returned.
 */
#include "analyses/measurement/runs_test.h"

#include <algorithm>
#include <cmath>

#include "analyses/measurement/rank_common.h"
#include "analyses/measurement/runs_table.h"
#include "app/core/sheet_numtest.h"
#include "numeric/arraystat.h"
#include "numeric/distrib.h"

namespace {

// What the report shows of one column.
struct RunsColumn {
  std::string heading;
  // Numeric columns put the name of the cut in catA and leave catB empty.
  std::string catA, catB;    // the two categories (texts) or the cut kind
  std::string cut;           // cut value text (numeric columns)
  long long n1 = 0, n2 = 0, R = 0;
  std::string one, two;      // table verdicts ("" when a size exceeds 20)
  bool zValid = false;
  std::string z, p;
  // Has meaning only when zValid is true; otherwise it keeps its initial 0, which is not a P
  // value.
  long double pRounded = 0;
};

// The name is escaped here, so callers can put the result into HTML as it stands.
std::string headingOf(int col, const std::vector<std::string>& names, size_t i) {
  if (i < names.size() && !names[i].empty()) return htmlEscape(names[i]);
  return "C" + std::to_string(col);
}

// Table verdicts and the normal approximation from n1, n2 and R.
void finish(RunsColumn& c, const ReportEnv& env) {
  if (c.n1 <= 20 && c.n2 <= 20) {
    // The table is indexed with the smaller size first, whichever group it belongs to.
    const int s = static_cast<int>(std::min(c.n1, c.n2));
    const int m = static_cast<int>(std::max(c.n1, c.n2));
    c.one = runs::cellVerdict(runs::criticalCell(s, m, false), c.R);
    c.two = runs::cellVerdict(runs::criticalCell(s, m, true), c.R);
  }
  // Converting before multiplying keeps n1 * n2 out of integer arithmetic.
  const long double n1 = static_cast<long double>(c.n1), n2 = static_cast<long double>(c.n2);
  const long double N = n1 + n2;
  const long double p2 = 2 * n1 * n2;
  // With n1 = n2 = 5 and R = 3: p2 = 50, mu = 6, var = 50 * 40 / (100 * 9) = 2.22, so z is about
  // -2.01.
  const long double mu = p2 / N + 1;
  const long double var = p2 * (p2 - n1 - n2) / (N * N * (N - 1));
  // One value of each kind gives p2 = 2 and a variance of 0, so z and P become "-" instead of a
  // division by zero.
  if (N > 1 && var > 0) {
    const long double z = (static_cast<long double>(c.R) - mu) / std::sqrt(var);
    c.zValid = true;
    c.z = fmtr(env.dec.test_dec, z);
    // The rounded P is kept because the decision rows compare it, so they agree with the P that is
    // printed.
    c.pRounded = RoundFloat(env.dec.p_dec, NormalTwoTailP(static_cast<double>(z)));
    c.p = numtext(c.pRounded);
  } else {
    c.z = c.p = "-";
  }
}

AnalysisResult message(const std::string& m) {
  AnalysisResult r;
  r.message = m;
  return r;
}

// Needs at least one column, since it reads front() and back(); both callers return earlier on an
// empty selection.
std::string report(const std::vector<RunsColumn>& cols, bool numeric, ReportEnv& env) {
  const int k = static_cast<int>(cols.size());
  std::vector<std::string> heads, cuts, n1, n2, R, one, two, z, p, d05, d01;
  // the labels name the categories when every column has the same ones
  bool same = true;
  // Order matters: catA is each column's first value, so a column starting with M and one starting
  // with F differ even if both hold M and F. The counts then carry their category in brackets.
  for (const auto& c : cols)
    if (c.catA != cols.front().catA || c.catB != cols.front().catB) same = false;
  for (const auto& c : cols) {
    heads.push_back(c.heading);
    cuts.push_back(c.cut);
    if (same) {
      n1.push_back(std::to_string(c.n1));
      n2.push_back(std::to_string(c.n2));
    } else {
      n1.push_back(std::to_string(c.n1) + "(" + c.catA + ")");
      n2.push_back(std::to_string(c.n2) + "(" + c.catB + ")");
    }
    R.push_back(std::to_string(c.R));
    one.push_back(c.one);
    two.push_back(c.two);
    z.push_back(c.z);
    p.push_back(c.p);
    d05.push_back(c.zValid ? rep::decision(c.pRounded, 0.05L) : "-");
    d01.push_back(c.zValid ? rep::decision(c.pRounded, 0.01L) : "-");
  }
  const RunsColumn& last = cols.back();
  std::string l1, l2;
  if (numeric) {
    l1 = "n1(≤" + last.catA + ")";
    l2 = "n2(>" + last.catA + ")";
  } else if (same) {
    l1 = "n1(" + last.catA + ")";
    l2 = "n2(" + last.catB + ")";
  } else {
    l1 = "n1";
    l2 = "n2";
  }
  // Titles span k + 1 cells: the label cell plus one for each column.
  std::string html = env.html_head() + ReportEnv::table_open_99() + rep::title("游程检验", k + 1) +
                     rep::title("H0:序列是随机的", k + 1) + rep::heading(heads);
  if (numeric) html += rep::row(last.catA, cuts);
  html += rep::row(l1, n1) + rep::row(l2, n2) + rep::row("游程个数R", R) +
          rep::title("查表法P值范围(n1,n2都小于等于20)", k + 1) + rep::row("P值范围(单侧)", one) +
          rep::row("P值范围(双侧)", two) + rep::title("近似Z检验", k + 1) + rep::row("z", z) +
          rep::row("P(双侧)", p) + rep::row("α=0.05", d05) + rep::row("α=0.01", d01);
  return html + rep::tail(env, true);
}

AnalysisResult done(std::string html) {
  AnalysisResult r;
  r.ok = true;
  r.html = std::move(html);
  return r;
}

}  // namespace

AnalysisResult RunsTestCategories(const Tcolarrs& arr, const std::vector<std::string>& names,
                                  ReportEnv& env) {
  size_t n = 0;
  for (const auto& c : arr) n = std::max(n, c.v.size());
  if (arr.empty() || n < 2) return message("请选择计算列");
  std::vector<RunsColumn> cols;
  for (size_t i = 0; i < arr.size(); ++i) {
    const auto& v = arr[i].v;
    RunsColumn c;
    c.heading = headingOf(arr[i].col, names, i);
    if (v.empty()) return message(c.heading + "列没有数据，无法进行游程检验");
    // A and B refer to elements of v, which must stay unchanged while they are in use.
    const std::string& A = v[0];
    const std::string* B = nullptr;
    for (const auto& x : v) {
      if (x == A) { ++c.n1; continue; }
      if (!B) B = &x;
      if (x == *B) ++c.n2;
      else return message("不是二分类变量，多于两个分类");
    }
    if (!B) return message(c.heading + "列只有一个分类，无法进行游程检验");
    c.catA = htmlEscape(A);
    c.catB = htmlEscape(*B);
    const std::string* prev = nullptr;
    for (const auto& x : v) {
      // A run starts at the first value and at each change: a, a, b, a gives n1 = 3, n2 = 1, R =
      // 3.
      if (!prev || x != *prev) ++c.R;
      prev = &x;
    }
    finish(c, env);
    cols.push_back(std::move(c));
  }
  return done(report(cols, false, env));
}

AnalysisResult RunsTestNumbers(const Tcolarr& arr, const std::vector<std::string>& names, int cut,
                               const std::string& cutText, ReportEnv& env) {
  size_t n = 0;
  for (const auto& c : arr) n = std::max(n, c.v.size());
  if (arr.empty() || n < 2) return message("请选择计算列");
  const int pd = env.dec.proc_dec;
  long double typed = 0;
  std::vector<RunsColumn> cols;
  for (size_t i = 0; i < arr.size(); ++i) {
    const auto& v = arr[i].v;
    RunsColumn c;
    c.heading = headingOf(arr[i].col, names, i);
    if (v.empty()) return message(c.heading + "列没有数据，无法进行游程检验");
    if (!rankc::allFinite(v)) return message("数据中含有无效数值");
    long double cv;
    if (cut == kRunsCutMean) {
      // summed in extended precision: a double sum of very large values
      // would overflow and put every value below the cut
      long double sum = 0;
      for (double x : v) sum += x;
      // The cut is rounded before the values are compared with it, so the split follows the cut
      // shown in the report, not the exact mean.
      cv = RoundFloat(pd, sum / static_cast<long double>(v.size()));
      c.catA = "平均数";
    } else if (cut == kRunsCutMedian) {
      cv = RoundFloat(pd, MedianOfArray(v));
      c.catA = "中位数";
    } else {
      std::string t = cutText;
      const auto a = t.find_first_not_of(' ');
      // Text that is empty or only spaces gets its own message, apart from text that doesn't read
      // as a number.
      if (a == std::string::npos) return message("请输入值");
      if (!readNumber(cutText, typed)) return message("分类值不是有效数字");
      cv = RoundFloat(pd, typed);
      c.catA = "分类值";
    }
    c.cut = numtext(cv);
    // the cells hold doubles: compare with the cut as a double, so that a
    // value typed exactly like the cut counts at the cut
    const double cd = static_cast<double>(cv);
    // -1 matches neither mark, so the first value always opens run 1.
    int prev = -1;
    for (double x : v) {
      const int mark = x <= cd ? 0 : 1;
      if (mark == 0) ++c.n1;
      else ++c.n2;
      if (mark != prev) ++c.R;
      prev = mark;
    }
    // Ties can cause this even at the median: 1, 2, 2, 2 has median 2, and no value lies above it.
    if (c.n1 == 0 || c.n2 == 0)
      return message(c.heading + "列的数值都在" + c.catA + "的同一侧，无法进行游程检验");
    finish(c, env);
    cols.push_back(std::move(c));
  }
  return done(report(cols, true, env));
}
