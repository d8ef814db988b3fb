// Runs test: the critical-value grid against the exact distribution of the
// number of runs, and the reports on hand-counted sequences (z and P from
// the normal-approximation formula evaluated in R).
#include "analyses/measurement/runs_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/measurement/runs_table.h"

namespace {

// ---- the critical-value grid -------------------------------------------------

struct Cell {
  int s, m;
  bool two;
  const char* text;
};

// Every cell printed as an example, and the empty cells named there.
TEST(RunsGrid, PrintedCells) {
  std::vector<Cell> cells = {{3, 4, false, "0-7"},  {4, 4, false, "2-8"},  {4, 5, false, "2-9"},
                             {5, 5, false, "3-9"},  {10, 10, false, "6-16"}, {20, 20, false, "15-27"},
                             {5, 20, false, "5"},   {4, 5, true, "2-9"},   {5, 5, true, "2-10"},
                             {10, 10, true, "6-16"}, {20, 20, true, "14-28"}, {3, 3, false, ""},
                             {3, 5, true, ""}};
  for (int m = 8; m <= 20; ++m) cells.push_back({2, m, false, "2"});
  for (int m = 12; m <= 20; ++m) cells.push_back({2, m, true, "2"});
  for (const auto& c : cells)
    EXPECT_EQ(runs::criticalCell(c.s, c.m, c.two), c.text) << c.s << "," << c.m << "," << c.two;
  // cells left of the first entry of the rows above are empty
  for (int m = 2; m < 8; ++m) EXPECT_EQ(runs::criticalCell(2, m, false), "");
  for (int m = 2; m < 12; ++m) EXPECT_EQ(runs::criticalCell(2, m, true), "");
}

TEST(RunsGrid, Headings) {
  EXPECT_STREQ(runs::kCriticalGrid[0][0], "游程检验");
  EXPECT_STREQ(runs::kCriticalGrid[1][0], "1单侧0.05");
  EXPECT_STREQ(runs::kCriticalGrid[21][0], "1双侧0.05");
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(runs::kCriticalGrid[0][i], std::to_string(i));
    if (i >= 2) {
      EXPECT_EQ(runs::kCriticalGrid[i][0], std::to_string(i));
      EXPECT_EQ(runs::kCriticalGrid[i + 20][0], std::to_string(i));
    }
  }
}

// Independent check of every cell of both tables (1 <= s <= m <= 20): the
// number of arrangements of s items of one kind and m of the other with r
// runs, counted by walking the sequences item by item (state: items of each
// kind used, kind of the last item, runs so far), and the cells derived from
// those exact counts (lower: largest r with P(R <= r) <= alpha, upper:
// smallest r with P(R >= r) <= alpha; alpha 0.05 one-sided, 0.025 per tail
// two-sided; "a-b", "a", "0-b" or empty).  The sizes with s + m <= 20 are
// also counted by listing every arrangement, as a check of the walk.
std::vector<long long> runCountsByWalk(int s, int m) {
  const int N = s + m;
  // f[a][b][last][r]
  std::vector<long long> f(static_cast<size_t>((s + 1) * (m + 1) * 2 * (N + 1)), 0);
  auto at = [&](int a, int b, int last, int r) -> long long& {
    return f[((static_cast<size_t>(a) * (m + 1) + b) * 2 + last) * (N + 1) + r];
  };
  if (s > 0) at(1, 0, 0, 1) = 1;
  if (m > 0) at(0, 1, 1, 1) = 1;
  for (int a = 0; a <= s; ++a)
    for (int b = 0; b <= m; ++b)
      for (int last = 0; last < 2; ++last)
        for (int r = 1; r <= N; ++r) {
          const long long v = at(a, b, last, r);
          if (!v) continue;
          if (a < s) at(a + 1, b, 0, last == 0 ? r : r + 1) += v;
          if (b < m) at(a, b + 1, 1, last == 1 ? r : r + 1) += v;
        }
  std::vector<long long> cnt(N + 1, 0);
  for (int r = 1; r <= N; ++r) cnt[r] = at(s, m, 0, r) + at(s, m, 1, r);
  return cnt;
}

std::vector<long long> runCountsByListing(int s, int m) {
  const int N = s + m;
  std::vector<long long> cnt(N + 1, 0);
  for (unsigned mask = 0; mask < (1u << N); ++mask) {
    if (__builtin_popcount(mask) != s) continue;
    int runs = 1;
    for (int i = 1; i < N; ++i)
      if (((mask >> i) & 1u) != ((mask >> (i - 1)) & 1u)) ++runs;
    ++cnt[runs];
  }
  return cnt;
}

std::string cellFromCounts(const std::vector<long long>& cnt, bool two) {
  const int N = static_cast<int>(cnt.size()) - 1;
  long long total = 0;
  for (long long c : cnt) total += c;
  const long long div = two ? 40 : 20;   // alpha = 1/div, compared exactly
  int lo = 0, up = 0;
  long long acc = 0;
  for (int r = 1; r <= N; ++r) {
    if (!cnt[r]) continue;
    acc += cnt[r];
    if (div * acc <= total) lo = r;
  }
  acc = 0;
  for (int r = N; r >= 1; --r) {
    if (!cnt[r]) continue;
    acc += cnt[r];
    if (div * acc <= total) up = r;
  }
  if (up) return std::to_string(lo) + "-" + std::to_string(up);
  if (lo) return std::to_string(lo);
  return "";
}

TEST(RunsGrid, EveryCellFromExactDistribution) {
  for (int s = 1; s <= 20; ++s) {
    for (int m = s; m <= 20; ++m) {
      const auto cnt = runCountsByWalk(s, m);
      if (s + m <= 20) EXPECT_EQ(cnt, runCountsByListing(s, m)) << s << "," << m;
      for (int two = 0; two < 2; ++two)
        EXPECT_EQ(runs::criticalCell(s, m, two), cellFromCounts(cnt, two))
            << s << "," << m << "," << two;
    }
  }
  // every grid cell below the diagonal (s > m) is empty
  for (int r = 1; r <= 40; ++r)
    for (int m = 1; m <= 20; ++m)
      if ((r - 1) % 20 + 1 > m) EXPECT_STREQ(runs::kCriticalGrid[r][m], "") << r << "," << m;
}

TEST(RunsGrid, Verdicts) {
  struct V { const char* cell; long long R; const char* verdict; };
  const V cases[] = {{"", 3, "-"},          {"  ", 3, "-"},        {"2-9", 2, "p<=0.05"},
                     {"2-9", 3, "P>0.05"},  {"2-9", 9, "p<=0.05"}, {"2-9", 8, "P>0.05"},
                     {"0-7", 1, "P>0.05"},  {"0-7", 7, "p<=0.05"}, {"2", 2, "p<=0.05"},
                     {"2", 3, "P>0.05"},    {"5", 4, "p<=0.05"}};
  for (const auto& c : cases) EXPECT_EQ(runs::cellVerdict(c.cell, c.R), c.verdict) << c.cell << " " << c.R;
}

// ---- reports ---------------------------------------------------------------------

Tcolarrs textCols(const std::vector<std::vector<std::string>>& cols) {
  Tcolarrs a;
  int c = 1;
  for (const auto& v : cols) {
    TColumnS t;
    t.col = c++;
    t.n = t.nonempty = static_cast<int>(v.size());
    t.v = v;
    a.push_back(t);
  }
  return a;
}

Tcolarr numCols(const std::vector<std::vector<double>>& cols) {
  Tcolarr a;
  int c = 1;
  for (const auto& v : cols) {
    TColumn t;
    t.col = c++;
    t.n = t.nonempty = static_cast<int>(v.size());
    t.v = v;
    a.push_back(t);
  }
  return a;
}

std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> r;
  for (char ch : s) r.push_back(std::string(1, ch));
  return r;
}

TEST(RunsReport, CategoriesFullText) {
  ReportEnv env;
  env.example_note = "NOTE";
  const auto r = RunsTestCategories(textCols({split("110010")}), {}, env);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.html, env.html_head() + ReportEnv::table_open_99() +
                        "<tr><td colspan=\"2\">游程检验</td></tr>"
                        "<tr><td colspan=\"2\">H0:序列是随机的</td></tr>"
                        "<tr><td>&nbsp;</td><td>C1</td></tr>"
                        "<tr><td>n1(1)</td><td>3</td></tr>"
                        "<tr><td>n2(0)</td><td>3</td></tr>"
                        "<tr><td>游程个数R</td><td>4</td></tr>"
                        "<tr><td colspan=\"2\">查表法P值范围(n1,n2都小于等于20)</td></tr>"
                        "<tr><td>P值范围(单侧)</td><td>-</td></tr>"
                        "<tr><td>P值范围(双侧)</td><td>-</td></tr>"
                        "<tr><td colspan=\"2\">近似Z检验</td></tr>"
                        "<tr><td>z</td><td>0</td></tr>"
                        "<tr><td>P(双侧)</td><td>1</td></tr>"
                        "<tr><td>α=0.05</td><td>P>0.05</td></tr>"
                        "<tr><td>α=0.01</td><td>P>0.01</td></tr>"
                        "</table><br><br>NOTE<br></table></body></html>");
  EXPECT_TRUE(env.example_note.empty());
}

struct CatCase {
  const char* name;
  std::vector<std::vector<std::string>> cols;
  std::vector<std::string> rows;
};

class RunsCategories : public ::testing::TestWithParam<CatCase> {};

TEST_P(RunsCategories, Rows) {
  ReportEnv env;
  const auto r = RunsTestCategories(textCols(GetParam().cols), {}, env);
  ASSERT_TRUE(r.ok) << r.message;
  for (const auto& row : GetParam().rows)
    EXPECT_NE(r.html.find(row), std::string::npos) << GetParam().name << ": " << row;
}

// z and P: R, mu = 2 n1 n2 / N + 1, v = 2 n1 n2 (2 n1 n2 - N) / (N^2 (N - 1)),
// z = (R - mu) / sqrt(v), P = 2 * pnorm(-abs(z)); runs counted by hand.
INSTANTIATE_TEST_SUITE_P(
    All, RunsCategories,
    ::testing::Values(
        CatCase{"blocks", {split("111100000")},
                {"<tr><td>n1(1)</td><td>4</td></tr>", "<tr><td>n2(0)</td><td>5</td></tr>",
                 "<tr><td>游程个数R</td><td>2</td></tr>",
                 "<tr><td>P值范围(单侧)</td><td>p<=0.05</td></tr>",
                 "<tr><td>P值范围(双侧)</td><td>p<=0.05</td></tr>",
                 "<tr><td>z</td><td>-2.49</td></tr>", "<tr><td>P(双侧)</td><td>0.0128</td></tr>",
                 "<tr><td>α=0.05</td><td>P<0.05</td></tr>",
                 "<tr><td>α=0.01</td><td>P>0.01</td></tr>"}},
        CatCase{"alternating", {split("101010")},
                {"<tr><td>游程个数R</td><td>6</td></tr>", "<tr><td>z</td><td>1.8257</td></tr>",
                 "<tr><td>P(双侧)</td><td>0.0679</td></tr>"}},
        CatCase{"two and ten", {split("110000000000")},
                {"<tr><td>游程个数R</td><td>2</td></tr>",
                 "<tr><td>P值范围(单侧)</td><td>p<=0.05</td></tr>",
                 "<tr><td>P值范围(双侧)</td><td>-</td></tr>",
                 "<tr><td>z</td><td>-2.7749</td></tr>", "<tr><td>P(双侧)</td><td>0.0055</td></tr>"}},
        CatCase{"texts", {{"男", "男", "女", "女", "男", "女"}},
                {"<tr><td>n1(男)</td><td>3</td></tr>", "<tr><td>n2(女)</td><td>3</td></tr>",
                 "<tr><td>游程个数R</td><td>4</td></tr>"}},
        // n1 = 23 > 20: no table verdicts; R: z = -4.1946, P = 2.7e-5 -> 0
        CatCase{"beyond table", {split("aaaaaaaaaaaaaaaaaaaaabbbbbaa")},
                {"<tr><td>P值范围(单侧)</td><td></td></tr>",
                 "<tr><td>P值范围(双侧)</td><td></td></tr>",
                 "<tr><td>z</td><td>-4.1946</td></tr>", "<tr><td>P(双侧)</td><td>0</td></tr>",
                 "<tr><td>α=0.01</td><td>P<0.01</td></tr>"}},
        // columns coded alike keep the categories in the labels
        CatCase{"two columns alike", {split("110010"), split("101010")},
                {"<tr><td>&nbsp;</td><td>C1</td><td>C2</td></tr>",
                 "<tr><td>n1(1)</td><td>3</td><td>3</td></tr>",
                 "<tr><td>游程个数R</td><td>4</td><td>6</td></tr>"}},
        // columns coded differently name their own categories in the cells
        CatCase{"two columns differ", {split("110010"), {"男", "女", "女", "男"}},
                {"<tr><td>n1</td><td>3(1)</td><td>2(男)</td></tr>",
                 "<tr><td>n2</td><td>3(0)</td><td>2(女)</td></tr>"}},
        // one and one: the variance is 0, no z
        CatCase{"one of each", {split("10")},
                {"<tr><td>z</td><td>-</td></tr>", "<tr><td>P(双侧)</td><td>-</td></tr>",
                 "<tr><td>α=0.05</td><td>-</td></tr>"}}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (auto& ch : s)
        if (ch == ' ') ch = '_';
      return s;
    });

struct NumCase {
  const char* name;
  std::vector<double> v;
  int cut;
  std::string cutText;
  int proc_dec;
  std::vector<std::string> rows;
};

class RunsNumbers : public ::testing::TestWithParam<NumCase> {};

TEST_P(RunsNumbers, Rows) {
  ReportEnv env;
  env.dec.proc_dec = GetParam().proc_dec;
  const auto r = RunsTestNumbers(numCols({GetParam().v}), {"身高"}, GetParam().cut,
                                 GetParam().cutText, env);
  ASSERT_TRUE(r.ok) << r.message;
  for (const auto& row : GetParam().rows)
    EXPECT_NE(r.html.find(row), std::string::npos) << GetParam().name << ": " << row;
}

const std::vector<double> kX = {3.1, 3.4, 2.9, 3.8, 4.2, 5.6, 5.9, 6.3,
                                5.1, 4.8, 6.0, 2.7, 3.0, 3.3, 5.5};

// R: round(mean(x), 2) = 4.37, round(median(x), 2) = 4.2; n1 = 8, n2 = 7,
// R = 4 (marks 00000111111 0000 1 by hand); z = -2.4052, P = 0.0162;
// table cells (7, 8): "4-13" in both tables.
INSTANTIATE_TEST_SUITE_P(
    All, RunsNumbers,
    ::testing::Values(
        NumCase{"mean", kX, kRunsCutMean, "", 2,
                {"<tr><td>&nbsp;</td><td>身高</td></tr>", "<tr><td>平均数</td><td>4.37</td></tr>",
                 "<tr><td>n1(≤平均数)</td><td>8</td></tr>", "<tr><td>n2(>平均数)</td><td>7</td></tr>",
                 "<tr><td>游程个数R</td><td>4</td></tr>",
                 "<tr><td>P值范围(单侧)</td><td>p<=0.05</td></tr>",
                 "<tr><td>z</td><td>-2.4052</td></tr>", "<tr><td>P(双侧)</td><td>0.0162</td></tr>"}},
        // the median value itself counts at or below the cut
        NumCase{"median", kX, kRunsCutMedian, "", 2,
                {"<tr><td>中位数</td><td>4.2</td></tr>", "<tr><td>n1(≤中位数)</td><td>8</td></tr>",
                 "<tr><td>游程个数R</td><td>4</td></tr>"}},
        // mean 4.6667 -> cut 4.67 with two decimals; the value 4.67 counts in n1:
        // marks 0 0 1 0 1 0: n1 = 4, n2 = 2, R = 5; R: z = 1.4142, P = 0.1573
        NumCase{"mean rounded", {4.67, 2, 7.33, 4, 6, 4}, kRunsCutMean, "", 2,
                {"<tr><td>平均数</td><td>4.67</td></tr>", "<tr><td>n1(≤平均数)</td><td>4</td></tr>",
                 "<tr><td>游程个数R</td><td>5</td></tr>", "<tr><td>z</td><td>1.4142</td></tr>",
                 "<tr><td>P(双侧)</td><td>0.1573</td></tr>"}},
        // a typed cut equal to cell values: 0.1 counts at or below 0.1
        // (marks 0 1 0 1 0 1: n1 = 3, R = 6; z = 1.8257)
        NumCase{"typed", {0.1, 0.3, 0.05, 0.2, 0.1, 0.4}, kRunsCutValue, " 0.1", 2,
                {"<tr><td>分类值</td><td>0.1</td></tr>", "<tr><td>n1(≤分类值)</td><td>3</td></tr>",
                 "<tr><td>游程个数R</td><td>6</td></tr>", "<tr><td>z</td><td>1.8257</td></tr>"}},
        // the mean of values near the largest double does not overflow:
        // (1e308 + 1e308 - 1e308 + 5) / 4 = 2.5e307; marks 1 1 0 0, R = 2;
        // n1 = n2 = 2: mu = 3, v = 2/3, z = -1.2247, P = 0.2207
        NumCase{"huge values", {1e308, 1e308, -1e308, 5}, kRunsCutMean, "", 2,
                {"<tr><td>平均数</td><td>2.5E+307</td></tr>",
                 "<tr><td>n1(≤平均数)</td><td>2</td></tr>", "<tr><td>游程个数R</td><td>2</td></tr>",
                 "<tr><td>z</td><td>-1.2247</td></tr>", "<tr><td>P(双侧)</td><td>0.2207</td></tr>"}}),
    [](const auto& info) {
      std::string s = info.param.name;
      for (auto& ch : s)
        if (ch == ' ') ch = '_';
      return s;
    });

struct Refusal {
  const char* name;
  bool numeric;
  std::vector<std::vector<std::string>> text;
  std::vector<std::vector<double>> nums;
  int cut;
  std::string cutText;
  std::string message;
};

class RunsRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(RunsRefusals, Message) {
  const auto& c = GetParam();
  ReportEnv env;
  env.example_note = "keep";
  const auto r = c.numeric ? RunsTestNumbers(numCols(c.nums), {}, c.cut, c.cutText, env)
                           : RunsTestCategories(textCols(c.text), {}, env);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.html.empty());
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(env.example_note, "keep");
}

INSTANTIATE_TEST_SUITE_P(
    All, RunsRefusals,
    ::testing::Values(
        Refusal{"noColumn", false, {}, {}, 0, "", "请选择计算列"},
        Refusal{"oneValue", false, {{"1"}}, {}, 0, "", "请选择计算列"},
        Refusal{"noNumbers", true, {}, {{5}}, kRunsCutMean, "", "请选择计算列"},
        Refusal{"third", false, {split("1100"), {"男", "女", "未知", "男"}}, {}, 0, "",
                "不是二分类变量，多于两个分类"},
        Refusal{"oneCategory", false, {split("1111")}, {}, 0, "",
                "C1列只有一个分类，无法进行游程检验"},
        Refusal{"emptyCut", true, {}, {{1, 2, 3}}, kRunsCutValue, "  ", "请输入值"},
        Refusal{"letterCut", true, {}, {{1, 2, 3}}, kRunsCutValue, "abc", "分类值不是有效数字"},
        Refusal{"allBelowCut", true, {}, {{1, 2, 3}}, kRunsCutValue, "10",
                "C1列的数值都在分类值的同一侧，无法进行游程检验"},
        Refusal{"allEqual", true, {}, {{2, 2, 2}}, kRunsCutMean, "",
                "C1列的数值都在平均数的同一侧，无法进行游程检验"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
