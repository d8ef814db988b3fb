// Critical-value grids of the post-hoc comparisons and their lookup.
#include "analyses/measurement/critical_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using crit::Grid;

namespace {

double cell(const Grid& g, int r, int c) { return std::strtod(g[r][c].c_str(), nullptr); }

int rowOfLabel(const Grid& g, int lastRow, const std::string& label) {
  for (int r = 1; r <= lastRow; ++r)
    if (g[r][0] == label) return r;
  return -1;
}

}  // namespace

TEST(CriticalGrids, ShapeHeadingsAndNote) {
  const Grid& s = crit::snkGrid1();
  const Grid& d = crit::dunGrid1();
  ASSERT_EQ(s.size(), 18u);
  ASSERT_EQ(d.size(), 24u);
  EXPECT_EQ(s[0][0], "SNK-q df/a");
  EXPECT_EQ(d[0][0], "Dunnett");
  for (int c = 1; c <= 9; ++c) {
    EXPECT_EQ(s[0][c], std::to_string(c + 1));
    EXPECT_EQ(d[0][c], std::to_string(c));
  }
  EXPECT_EQ(s[17][1], "上一行为无穷大");
  EXPECT_EQ(d[23][1], "上一行为无穷大");
  const char* snkLabels[] = {"5",  "6",  "7",  "8",  "9",  "10", "12",  "14",
                             "16", "18", "20", "30", "40", "60", "120", "200"};
  for (int r = 1; r <= 16; ++r) EXPECT_EQ(s[r][0], snkLabels[r - 1]);
  const char* dunLabels[] = {"5",  "6",  "7",  "8",  "9",  "10", "11", "12",
                             "13", "14", "15", "16", "17", "18", "19", "20",
                             "24", "30", "40", "60", "120", "200"};
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(d[r][0], dunLabels[r - 1]);
  // every value cell holds at most two decimals and no trailing zero
  for (const Grid* g : {&s, &d})
    for (size_t r = 1; r + 1 < g->size(); ++r)
      for (int c = 1; c <= 9; ++c) {
        const std::string& t = (*g)[r][c];
        const auto dot = t.find('.');
        if (dot != std::string::npos) {
          EXPECT_LE(t.size() - dot - 1, 2u) << t;
          EXPECT_NE(t.back(), '0') << t;
        }
      }
}

// Studentized range: the rows printed in the program's table (df 5, 20 and
// infinity, labelled 200) in full, and further values of R's
// qtukey(0.95, a, df) (R 4.2) rounded to two decimals.
TEST(CriticalGrids, SnkValuesMatchStudentizedRange) {
  struct Row { const char* label; double q[9]; };
  const Row printed[] = {
      {"5", {3.64, 4.6, 5.22, 5.67, 6.03, 6.33, 6.58, 6.8, 6.99}},
      {"20", {2.95, 3.58, 3.96, 4.23, 4.45, 4.62, 4.77, 4.9, 5.01}},
      {"200", {2.77, 3.31, 3.63, 3.86, 4.03, 4.17, 4.29, 4.39, 4.47}},
  };
  const Grid& g = crit::snkGrid1();
  for (const auto& row : printed) {
    const int r = rowOfLabel(g, 16, row.label);
    ASSERT_GT(r, 0) << row.label;
    for (int a = 2; a <= 10; ++a)
      EXPECT_DOUBLE_EQ(cell(g, r, a - 1), row.q[a - 2]) << "df " << row.label << " a " << a;
  }
  struct Case { const char* label; int a; double q; };
  const Case cases[] = {
      // qtukey(0.95, a, df): (df 10, a 3) 3.8768, (12, 6) 4.7502, (40, 4) 3.7907,
      // (120, 8) 4.3630, (16, 9) 5.0310, (6, 10) 6.4931, (60, 7) 4.3141
      {"10", 3, 3.88}, {"12", 6, 4.75}, {"40", 4, 3.79}, {"120", 8, 4.36}, {"16", 9, 5.03},
      {"6", 10, 6.49}, {"60", 7, 4.31},
  };
  for (const auto& c : cases) {
    const int r = rowOfLabel(g, 16, c.label);
    ASSERT_GT(r, 0) << c.label;
    EXPECT_DOUBLE_EQ(cell(g, r, c.a - 1), c.q) << "df " << c.label << " a " << c.a;
  }
}

// Dunnett two-sided 0.05 for equal groups: the printed rows for one and two
// comparisons (one comparison is Student's t, qt(0.975, df)), and exact
// multivariate-t values (R mvtnorm::qmvt(0.95, tail = "both.tails", df,
// corr = 0.5 off the diagonal)): df 5 m 9 3.970, df 10 m 3 2.759, df 20 m 5
// 2.735, df 60 m 4 2.51, df Inf m 9 2.69; pmvt at df 5, m 5 gives 0.949994 at
// c = 3.6150, so that cell rounds up to 3.62.
TEST(CriticalGrids, DunnettExactValues) {
  struct Case { const char* label; int m; double v; };
  const Case cases[] = {
      {"5", 1, 2.57},   {"5", 2, 3.03},   {"10", 1, 2.23},  {"10", 2, 2.57},
      {"30", 1, 2.04},  {"30", 2, 2.32},  {"200", 1, 1.96}, {"200", 2, 2.21},
      {"5", 9, 3.97},   {"10", 3, 2.76},  {"20", 5, 2.73},  {"200", 9, 2.69},
      {"60", 4, 2.51},  {"15", 1, 2.13},  {"24", 1, 2.06},  {"120", 1, 1.98},
  };
  const Grid& g = crit::dunGrid1();
  for (const auto& c : cases) {
    const int r = rowOfLabel(g, 22, c.label);
    ASSERT_GT(r, 0) << c.label;
    EXPECT_DOUBLE_EQ(cell(g, r, c.m), c.v) << "df " << c.label << " m " << c.m;
  }
  // the exact values rise with the number of comparisons and fall with df
  for (int r = 1; r <= 22; ++r)
    for (int c = 2; c <= 9; ++c) EXPECT_GT(cell(g, r, c), cell(g, r, c - 1));
  for (int c = 1; c <= 9; ++c)
    for (int r = 2; r <= 22; ++r) EXPECT_LE(cell(g, r, c), cell(g, r - 1, c));
}

TEST(CriticalTableLookup, RowChoice) {
  struct Case { bool snk; int df; const char* label; };
  const Case cases[] = {
      {true, 5, "5"},     {true, 11, "10"},   {true, 13, "12"},  {true, 25, "20"},
      {true, 26, "30"},   {true, 90, "60"},   {true, 91, "120"}, {true, 160, "120"},
      {true, 161, "200"}, {true, 250, "200"}, {true, 100000, "200"},
      {false, 5, "5"},    {false, 20, "20"},  {false, 22, "20"}, {false, 23, "24"},
      {false, 150, "120"}, {false, 160, "120"}, {false, 170, "200"}, {false, 27, "24"},
      {false, 28, "30"},
  };
  for (const auto& c : cases) {
    const Grid& g = c.snk ? crit::snkGrid1() : crit::dunGrid1();
    const int L = c.snk ? crit::kSnkLastRow : crit::kDunLastRow;
    const int r = crit::criticalRow(g, L, c.df);
    ASSERT_GT(r, 0);
    EXPECT_EQ(g[r][0], c.label) << (c.snk ? "snk" : "dun") << " df " << c.df;
  }
  EXPECT_EQ(crit::criticalRow(crit::snkGrid1(), 16, 4), 0);
}

TEST(CriticalTableLookup, Verdicts) {
  const Grid& s = crit::snkGrid1();
  const Grid& d = crit::dunGrid1();
  struct Case { const Grid* g; int L; int df; int c; long double x; const char* want; };
  const Case cases[] = {
      {&s, 16, 4, 1, 100.0L, "-"},          // too few degrees of freedom
      {&s, 16, 5, 0, 100.0L, "-"},          // span 1
      {&s, 16, 5, 10, 100.0L, "-"},         // span 11
      {&d, 22, 20, 10, 9.0L, "-"},          // ten comparisons
      {&s, 16, 5, 1, 3.64L, "P>0.05"},      // equal to the critical value
      {&s, 16, 5, 1, 3.6401L, "P<0.05"},
      {&s, 16, 5, 1, -3.64L, "P>0.05"},     // the absolute value is judged
      {&s, 16, 5, 1, -3.65L, "P<0.05"},
      {&d, 22, 5, 9, 4.2L, "P<0.05"},       // exact 3.97, not the old 4.49
      {&d, 22, 5, 9, 3.97L, "P>0.05"},
      {&d, 22, 250, 1, 1.96L, "P>0.05"},
      {&d, 22, 250, 1, 1.97L, "P<0.05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CriticalTableLookup(*c.g, c.L, c.df, c.c, c.x), c.want)
        << "df " << c.df << " c " << c.c << " x " << static_cast<double>(c.x);
}
