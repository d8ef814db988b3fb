// The eight critical-value tables.  Expected rows are those of the standard
// printed tables (chi-square, t, F, Wilcoxon T, r and rs appendix tables of
// medical-statistics textbooks) and agree with R 4.x: qchisq(P, df,
// lower.tail = FALSE), qt(1 - P/2, df), qnorm, qf(0.95 / 0.99, df1, df2),
// psignrank, pwilcox, t / sqrt(t^2 + df), and for Spearman the exact
// permutation distribution (n <= 10) and cor.test's AS 89 series (n = 50).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/critical_value_tables.h"

namespace {

using cvt::Table;

// Collects the cells of grid row r from column from to column to, both included; a negative to
// means the last column. Note that cell() takes the column first and the row second.
std::vector<std::string> row(const Table& t, int r, int from = 0, int to = -1) {
  std::vector<std::string> v;
  if (to < 0) to = t.cols - 1;
  for (int c = from; c <= to; ++c) v.push_back(t.cell(c, r));
  return v;
}

// The grid row whose first cell is `label`, searched below the headings.
int rowOf(const Table& t, const std::string& label, int after = 0) {
  // Starting no higher than fixedRows keeps a heading cell from matching a label. The match is
  // exact text and the first hit wins; after can only move the start further down.
  for (int r = std::max(after, t.fixedRows); r < t.rows; ++r)
    if (label == t.cell(0, r)) return r;
  return -1;
}

using V = std::vector<std::string>;

}  // namespace

TEST(CriticalTables, SizesAndHeadings) {
  struct S {
    const Table& t;
    int cols, rows, fixed;
    V head0;
  } cases[] = {
      {cvt::chiSquareTable(), 14, 39, 1, {"n'\\p", "0.995", "0.99"}},
      {cvt::studentTTable(), 9, 53, 2, {"n＇P(2)", "0.5", "0.2"}},
      {cvt::f05Table(), 31, 51, 1, {"df小\\df大", "1", "2"}},
      {cvt::f01Table(), 31, 51, 1, {"df小\\df大", "1", "2"}},
      {cvt::signedRankTable(), 5, 48, 2, {"n\\单侧", "0.05", "0.025"}},
      {cvt::rankSumTable(), 13, 35, 1, {"n1\\n2-n1", "行号", "0"}},
      {cvt::pearsonTable(), 10, 52, 2, {"自由度", "0.25", "0.10"}},
      {cvt::spearmanTable(), 10, 49, 2, {"自由度", "0.25", "0.10"}},
  };
  // The sizes count label columns, heading rows and blank rows too, so the last valid row index is
  // rows - 1, for example 52 in the t grid.
  for (const auto& s : cases) {
    EXPECT_EQ(s.t.cols, s.cols);
    EXPECT_EQ(s.t.rows, s.rows);
    EXPECT_EQ(s.t.fixedRows, s.fixed);
    EXPECT_EQ(row(s.t, 0, 0, 2), s.head0);
  }
  // Cells are compared as exact text, so the leading spaces in this heading are part of the
  // expected value.
  EXPECT_EQ(row(cvt::studentTTable(), 1), (V{"   P(1)", "0.25", "0.1", "0.05", "0.025", "0.01",
                                            "0.005", "0.0025", "0.001"}));
  EXPECT_EQ(row(cvt::signedRankTable(), 1), (V{"n\\双侧", "0.10", "0.05", "0.02", "0.010"}));
  EXPECT_EQ(row(cvt::spearmanTable(), 1), row(cvt::pearsonTable(), 1));
  EXPECT_EQ(cvt::f05Table().cell(30, 0), std::string("∞"));
  // the last rows of the chi-square and t grids are empty
  EXPECT_EQ(row(cvt::chiSquareTable(), 38), V(14, ""));
  EXPECT_EQ(row(cvt::studentTTable(), 52), V(9, ""));
}

TEST(CriticalTables, ChiSquareAndTRows) {
  const Table& chi = cvt::chiSquareTable();
  // The dots fill the columns whose value would round to 0.00 at two decimals; the first one that
  // does not is 0.0158, printed 0.02. The trailing space belongs to the cell text.
  EXPECT_EQ(row(chi, rowOf(chi, "1")),
            (V{"1", "……", "……", "……", "……", "0.02 ", "0.10 ", "0.45 ", "1.32 ", "2.71 ", "3.84 ",
               "5.02 ", "6.63 ", "7.88 "}));
  EXPECT_EQ(row(chi, rowOf(chi, "2")),
            (V{"2", "0.01 ", "0.02 ", "0.05 ", "0.10 ", "0.21 ", "0.58 ", "1.39 ", "2.77 ", "4.61 ",
               "5.99 ", "7.38 ", "9.21 ", "10.60 "}));
  const int r100 = rowOf(chi, "100");
  EXPECT_EQ(chi.cell(1, r100), std::string("67.33 "));
  EXPECT_EQ(chi.cell(13, r100), std::string("140.17 "));
  // Single steps end at 30, so the row for 40 comes directly after it.
  EXPECT_EQ(rowOf(chi, "40"), rowOf(chi, "30") + 1);

  const Table& t = cvt::studentTTable();
  EXPECT_EQ(row(t, rowOf(t, "1")),
            (V{"1", "1", "3.078", "6.314", "12.706", "31.821", "63.657", "127.321", "318.309"}));
  // The t grid labels its infinite row with ∝, while the F grids use ∞, so a lookup must use the
  // right sign. Trailing zeros are dropped: 1.9600 prints as 1.96 and 2.8070 as 2.807.
  EXPECT_EQ(row(t, rowOf(t, "∝")),
            (V{"∝", "0.6745", "1.2816", "1.6449", "1.96", "2.3263", "2.5758", "2.807", "3.0902"}));
  // R: qt(0.975, 10) = 2.228139, qt(0.975, 1000) = 1.962339
  EXPECT_EQ(t.cell(4, rowOf(t, "10")), std::string("2.228"));
  EXPECT_EQ(t.cell(4, rowOf(t, "1000")), std::string("1.962"));
}

TEST(CriticalTables, FRowsWithRoundingHalves) {
  const Table& f5 = cvt::f05Table();
  const Table& f1 = cvt::f01Table();
  // qf(0.95, 2, 1) = 199.5 and qf(0.99, 2, 1) = 4999.5 print rounded up
  EXPECT_EQ(row(f5, rowOf(f5, "1"), 0, 6), (V{"1", "161", "200", "216", "225", "230", "234"}));
  EXPECT_EQ(row(f1, rowOf(f1, "1"), 0, 6), (V{"1", "4052", "5000", "5403", "5625", "5764", "5859"}));
  const int inf = rowOf(f5, "∞");
  EXPECT_EQ(row(f5, inf, 0, 5), (V{"∞", "3.84", "3", "2.6", "2.37", "2.21"}));
  // With both degrees of freedom infinite the F ratio is fixed at 1, whatever the probability.
  EXPECT_EQ(f5.cell(30, inf), std::string("1"));
  // one decimal from 10 to 100, two below 10: qf(0.99, 1, 5) = 16.26, qf(0.95, 4, 10) = 3.478
  EXPECT_EQ(f1.cell(1, rowOf(f1, "5")), std::string("16.3"));
  EXPECT_EQ(f5.cell(4, rowOf(f5, "10")), std::string("3.48"));
  EXPECT_EQ(f5.cell(0, rowOf(f5, "32")), std::string("32"));
  EXPECT_EQ(rowOf(f5, "60"), rowOf(f5, "50") + 1);
}

TEST(CriticalTables, RankSumRows) {
  const Table& sr = cvt::signedRankTable();
  // Both limits add up to n(n+1)/2, here 0 + 15 = 15, and 466 + 809 = 1275 for n = 50. At n = 5
  // the smallest one-sided P is 1/32 = 0.031, which meets 0.05 but not 0.025, hence the .-. cells.
  EXPECT_EQ(row(sr, rowOf(sr, "5")), (V{"5", "0-15", ".-.", ".-.", ".-."}));
  EXPECT_EQ(row(sr, rowOf(sr, "6")), (V{"6", "2-19", "0-21", ".-.", ".-."}));
  EXPECT_EQ(row(sr, rowOf(sr, "50")), (V{"50", "466-809", "434-841", "397-878", "373-902"}));

  const Table& rs = cvt::rankSumTable();
  const int n2 = rowOf(rs, "2");
  // Limits add up to n1(n1 + n2 + 1): the first filled cell has n2 = 5, and 3 + 13 = 2 * 8. It is
  // also the first where the smallest one-sided P, 1/21 = 0.048, falls below 0.05; n2 = 4 gives
  // 1/15, so its cell is blank.
  EXPECT_EQ(row(rs, n2), (V{"2", "1", "", "", "", "3-13", "3-15", "3-17", "4-18", "4-20", "4-22",
                            "4-24", "5-25"}));
  // Only the first row of a group carries n1, so rowOf finds that one and the others are reached
  // by offset.
  EXPECT_EQ(row(rs, n2 + 1, 0, 1), (V{"", "2"}));
  EXPECT_EQ(rowOf(rs, "3"), n2 + 2);   // two rows for n1 = 2, four from n1 = 3 on
  const int n10 = rowOf(rs, "10");
  EXPECT_EQ(n10 + 3, rs.rows - 1);
  const V last = row(rs, n10 + 3);
  EXPECT_EQ(last[1], "4");
  // Columns 2 to 12 hold n2 - n1 from 0 to 10, so this is n2 = 10, with 71 + 139 = 10 * 21.
  EXPECT_EQ(last[2], "71-139");
  EXPECT_EQ(last[3], "73-147");
  EXPECT_EQ(last[12], "97-213");
}

TEST(CriticalTables, CorrelationRows) {
  const Table& pr = cvt::pearsonTable();
  // For one degree of freedom and one-sided 0.25, t = 1 gives 1 / sqrt(1 + 1) = 0.707. The 1.000
  // cells are rounded values just under one, and zeros are kept here, unlike in the t grid.
  EXPECT_EQ(row(pr, rowOf(pr, "1")),
            (V{"1", "0.707", "0.951", "0.988", "0.997", "1.000", "1.000", "1.000", "1.000", "1.000"}));
  EXPECT_EQ(row(pr, rowOf(pr, "50")),
            (V{"50", "0.096", "0.181", "0.231", "0.273", "0.322", "0.354", "0.384", "0.419", "0.443"}));
  const Table& sp = cvt::spearmanTable();
  // The row label acts as the sample size n. Perfect agreement has P = 1/24 = 0.042 for n = 4, so
  // 1.000 still serves one-sided 0.05 and the stricter columns stay blank.
  EXPECT_EQ(row(sp, rowOf(sp, "4")), (V{"4", "0.600", "1.000", "1.000", "", "", "", "", "", ""}));
  EXPECT_EQ(row(sp, rowOf(sp, "5")),
            (V{"5", "0.500", "0.800", "0.900", "1.000", "1.000", "", "", "", ""}));
  EXPECT_EQ(row(sp, rowOf(sp, "6")),
            (V{"6", "0.371", "0.657", "0.829", "0.886", "0.943", "1.000", "1.000", "", ""}));
  EXPECT_EQ(row(sp, rowOf(sp, "7")),
            (V{"7", "0.321", "0.571", "0.714", "0.786", "0.893", "0.929", "0.964", "1.000", "1.000"}));
  EXPECT_EQ(row(sp, rowOf(sp, "50")),
            (V{"50", "0.097", "0.184", "0.235", "0.279", "0.329", "0.363", "0.393", "0.430", "0.456"}));
  // Zar's table of rs (Biostatistical Analysis, table B.20), n = 12, one-sided 0.05: 0.503
  EXPECT_EQ(sp.cell(3, rowOf(sp, "12")), std::string("0.503"));
}

TEST(CriticalTables, CopiedRowsAsTextAndHtml) {
  const Table& t = cvt::studentTTable();
  const int r1 = rowOf(t, "1"), r2 = rowOf(t, "2");
  // The label column is left out of the copied text; cells are joined by tabs and the row ends
  // with CRLF.
  EXPECT_EQ(cvt::rowsText(t, {r1}), "1\t3.078\t6.314\t12.706\t31.821\t63.657\t127.321\t318.309\r\n");
  const std::string two = cvt::rowsText(t, {r1, r2});
  // Skipping the two CRLF characters lands on the second row, whose first nine characters show
  // that its label is dropped as well.
  EXPECT_EQ(two.substr(two.find("\r\n") + 2, 9), "0.816\t1.8");
  const Table& rs = cvt::rankSumTable();
  // Only column 0 is dropped, so the row number 1 leads the HTML row. Blank cells still produce an
  // empty td, which keeps later values in their columns.
  EXPECT_EQ(cvt::rowsHtml(rs, {rowOf(rs, "2")}),
            "<table><tr><td>1</td><td></td><td></td><td></td><td>3-13</td><td>3-15</td>"
            "<td>3-17</td><td>4-18</td><td>4-20</td><td>4-22</td><td>4-24</td><td>5-25</td></tr>"
            "</table>");
}
