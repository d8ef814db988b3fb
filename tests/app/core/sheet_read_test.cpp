// Reading ticked columns as numbers and texts, the warning test and the
// distinct-value count.  Expected arrays are worked out by hand from the
// cell tables below; jsps counts agree with R's table().
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/core/sheet_numtest.h"
#include "app/core/sheet_read.h"

namespace {

using Col = std::vector<const char*>;

// Sheet with the given data columns (rows from 2 on); row 1 untouched.
SheetStore sheetOf(const std::vector<std::pair<int, Col>>& cols, ColumnChooser* ch = nullptr) {
  SheetStore s(101, 152, true);
  s.chooser = ch;
  for (const auto& [c, cells] : cols)
    for (size_t i = 0; i < cells.size(); ++i) s.setCell(c, 2 + static_cast<int>(i), cells[i]);
  return s;
}

struct Expect {
  int col, n, nonempty;
  std::vector<double> v;
};

void expectColumns(const Tcolarr& got, const std::vector<Expect>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].col, want[i].col) << what << " #" << i;
    EXPECT_EQ(got[i].n, want[i].n) << what << " #" << i;
    EXPECT_EQ(got[i].nonempty, want[i].nonempty) << what << " #" << i;
    EXPECT_EQ(got[i].v, want[i].v) << what << " #" << i;
  }
}

TEST(Grid3toarr, BothModesWithGapsStarsAndTexts) {
  // C1: 1, 2, *, 4   C2: 5, abc, 7   C3 (not ticked): 9, 9
  const auto s = sheetOf({{1, {"1", "2", "*", "4"}}, {2, {"5", "abc", "7"}}, {3, {"9", "9"}}});
  const struct {
    const char* what;
    std::vector<int> ticked;
    int mode, ex1, ex2, n;
    std::vector<Expect> want;
  } cases[] = {
      {"mode 1", {1, 2}, 1, 0, 0, 3, {{1, 3, 4, {1, 2, 4}}, {2, 2, 3, {5, 7}}}},
      {"mode 2", {1, 2}, 2, 0, 0, 1, {{1, 1, 4, {1}}, {2, 1, 3, {5}}}},
      {"chooser order kept", {3, 1}, 1, 0, 0, 3, {{3, 2, 2, {9, 9}}, {1, 3, 4, {1, 2, 4}}}},
      {"excluded column", {1, 2, 3}, 1, 2, 0, 3, {{1, 3, 4, {1, 2, 4}}, {3, 2, 2, {9, 9}}}},
      {"both excluded", {1, 2, 3}, 1, 3, 1, 2, {{2, 2, 3, {5, 7}}}},
      {"listed twice read once", {1, 1}, 1, 0, 0, 3, {{1, 3, 4, {1, 2, 4}}}},
      {"mode 2 three columns", {1, 2, 3}, 2, 0, 0, 1, {{1, 1, 4, {1}}, {2, 1, 3, {5}}, {3, 1, 2, {9}}}},
      {"beyond the sheet", {200}, 1, 0, 0, 0, {}},
      {"beyond the sheet row mode", {1, 200}, 2, 0, 0, 0, {}},
      {"unknown mode", {1, 2}, 3, 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    int n = -1;
    expectColumns(readTickedColumns(s, c.ticked, c.mode, c.ex1, c.ex2, &n), c.want, c.what);
    EXPECT_EQ(n, c.n) << c.what;
  }
}

TEST(Grid3toarr, SingleNumberColumn) {
  // C1 holds one number: dropped column-wise, but it still decides rows.
  const auto s = sheetOf({{1, {"3", "", "x"}}, {2, {"1", "2", "3"}}});
  int n = -1;
  expectColumns(readTickedColumns(s, {1, 2}, 1, 0, 0, &n), {{2, 3, 3, {1, 2, 3}}}, "mode 1");
  EXPECT_EQ(n, 3);
  expectColumns(readTickedColumns(s, {1, 2}, 2, 0, 0, &n), {{1, 1, 3, {3}}, {2, 1, 3, {1}}},
                "mode 2");
  EXPECT_EQ(n, 1);
}

TEST(Grid3toarr, NoTickedColumnRowMode) {
  const auto s = sheetOf({{1, {"1", "2"}}});
  int n = -1;
  EXPECT_TRUE(readTickedColumns(s, {}, 2, 0, 0, &n).empty());
  EXPECT_EQ(n, 150);   // every data row counts as complete
  EXPECT_TRUE(readTickedColumns(s, {}, 1, 0, 0, &n).empty());
  EXPECT_EQ(n, 0);
}

// Long columns are read on several threads: every column as it is, in the
// order ticked, whatever the threads.  Columns of about 60,000 rows with
// texts and missing values among the numbers, and one of a single number.
TEST(Grid3toarr, LongColumnsReadWhole) {
  constexpr int kRows = 60000;
  SheetStore s(12, kRows + 2, true);
  std::vector<Expect> want;
  int most = 0;
  for (int c : {7, 2, 9, 4}) {
    Expect e{c, 0, 0, {}};
    for (int r = 0; r < kRows - c; ++r) {
      const int k = (r * 7 + c) % 23;
      ++e.nonempty;
      if (k == 3 || k == 5) {
        s.setCell(c, 2 + r, k == 3 ? "x" + std::to_string(r) : std::string("*"));
      } else {
        s.setCell(c, 2 + r, std::to_string(r / 2) + (r % 2 ? ".5" : ""));
        e.v.push_back(r * 0.5);
      }
    }
    e.n = static_cast<int>(e.v.size());
    most = std::max(most, e.n);
    want.push_back(e);
  }
  s.setCell(5, 40000, "8");   // a single number: no column
  int n = 0;
  expectColumns(readTickedColumns(s, {7, 2, 5, 9, 4}, 1, 0, 0, &n), want, "long columns");
  EXPECT_EQ(n, most);
}

TEST(Grid3toarr, ValuesAreWhatTheCellsShow) {
  const auto s = sheetOf({{4, {" 1.5 ", "-2e1", "1,5", "0x10", ".25", "inf"}}});
  int n = 0;
  const auto a = readTickedColumns(s, {4}, 1, 0, 0, &n);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].v, (std::vector<double>{1.5, -20, 0.25}));
  EXPECT_EQ(a[0].nonempty, 6);
}

// The numbers a column is read as follow every change of the sheet made
// after a first reading: each change below comes after C1 = 1, 2, 3 and C2 =
// 10, 20, 30 have been read once in both modes.
TEST(Grid3toarr, ReadingsFollowEveryChangeOfTheSheet) {
  const struct {
    const char* change;
    void (*apply)(SheetStore&);
    std::vector<double> c1;   // column 1 afterwards (by columns only from two values)
  } cases[] = {
      {"setCell", [](SheetStore& s) { s.setCell(1, 3, "7"); }, {1, 7, 3}},
      {"setCellRaw text", [](SheetStore& s) { s.setCellRaw(1, 2, "x"); }, {2, 3}},
      {"clearColumn", [](SheetStore& s) { s.clearColumn(1, 4); }, {1, 2}},
      {"clearFrom", [](SheetStore& s) { s.clearFrom(1, 3); }, {1}},   // one value: no column
      {"moveColumn", [](SheetStore& s) { s.moveColumn(2, 1); }, {10, 20, 30}},
      {"moveRow", [](SheetStore& s) { s.moveRow(2, 4); }, {2, 3, 1}},
      {"setRowCount", [](SheetStore& s) { s.setRowCount(4); }, {1, 2}},
      {"replaceColumn", [](SheetStore& s) { s.replaceColumn(1, {"", "", "5", "6"}); }, {5, 6}},
      {"setColCount", [](SheetStore& s) { s.setColCount(1); s.setColCount(5); s.setCell(1, 2, "8"); s.setCell(1, 3, "9"); }, {8, 9}},
  };
  for (const auto& c : cases) {
    SheetStore s = sheetOf({{1, {"1", "2", "3"}}, {2, {"10", "20", "30"}}});
    readTickedColumns(s, {1, 2}, kReadColumns);
    readTickedColumns(s, {1, 2}, kReadRows);
    c.apply(s);
    const Tcolarr byCols = readTickedColumns(s, {1}, kReadColumns);
    const std::vector<double> got = byCols.empty() ? std::vector<double>() : byCols[0].v;
    if (c.c1.size() >= 2) EXPECT_EQ(got, c.c1) << c.change;
    else EXPECT_TRUE(byCols.empty()) << c.change;
    const Tcolarr byRows = readTickedColumns(s, {1}, kReadRows);
    EXPECT_EQ(byRows.empty() ? std::vector<double>() : byRows[0].v, c.c1) << c.change;
  }
}

// Both modes against the plain reading of every cell with isNumberText, on
// random sheets of numbers, texts, stars and gaps of uneven lengths, with
// repeated and excluded columns.
TEST(Grid3toarr, RandomSheetsReadAsCellByCell) {
  std::mt19937 g(41);
  const char* texts[] = {"", "*", "x", "1", "-2.5", " 7 ", "1e3", "0", "3.25"};
  for (int round = 0; round < 400; ++round) {
    SheetStore s(9, 40, true);
    for (int c = 1; c <= 8; ++c) {
      const int len = static_cast<int>(g() % 30);
      for (int r = 2; r < 2 + len; ++r) s.setCell(c, r, texts[g() % 9]);
    }
    std::vector<int> ticked;
    for (int k = static_cast<int>(g() % 6); k > 0; --k) ticked.push_back(1 + static_cast<int>(g() % 8));
    const int ex = static_cast<int>(g() % 4);
    std::vector<int> cols;
    for (int c : ticked)
      if (c != ex && std::find(cols.begin(), cols.end(), c) == cols.end()) cols.push_back(c);
    auto numberAt = [&](int c, int r, double* v) { return isNumberText(s.cell(c, r), v); };
    // column-wise
    {
      int n = -1;
      const Tcolarr a = readTickedColumns(s, ticked, kReadColumns, ex, 0, &n);
      Tcolarr want;
      int wn = 0;
      for (int c : cols) {
        TColumn col;
        col.col = c;
        for (int r = 2; r <= s.lastRowOf(c); ++r) {
          if (s.cell(c, r).empty()) continue;
          ++col.nonempty;
          double v = 0;
          if (numberAt(c, r, &v)) col.v.push_back(v);
        }
        col.n = static_cast<int>(col.v.size());
        if (col.n >= 2) {
          wn = std::max(wn, col.n);
          want.push_back(col);
        }
      }
      ASSERT_EQ(n, wn) << round;
      ASSERT_EQ(a.size(), want.size()) << round;
      for (size_t j = 0; j < a.size(); ++j) {
        EXPECT_EQ(a[j].col, want[j].col) << round;
        EXPECT_EQ(a[j].n, want[j].n) << round;
        EXPECT_EQ(a[j].nonempty, want[j].nonempty) << round;
        EXPECT_EQ(a[j].v, want[j].v) << round;
      }
    }
    // row-wise
    if (!cols.empty()) {
      int n = -1;
      const Tcolarr a = readTickedColumns(s, ticked, kReadRows, ex, 0, &n);
      std::vector<int> rows;
      for (int r = 2; r < s.rowCount(); ++r) {
        bool all = true;
        for (int c : cols) all = all && numberAt(c, r, nullptr);
        if (all) rows.push_back(r);
      }
      ASSERT_EQ(n, static_cast<int>(rows.size())) << round;
      ASSERT_EQ(a.size(), rows.empty() ? 0u : cols.size()) << round;
      for (size_t j = 0; j < a.size(); ++j) {
        std::vector<double> v;
        for (int r : rows) {
          double x = 0;
          numberAt(cols[j], r, &x);
          v.push_back(x);
        }
        EXPECT_EQ(a[j].col, cols[j]) << round;
        EXPECT_EQ(a[j].n, n) << round;
        EXPECT_EQ(a[j].v, v) << round;
      }
    }
  }
}

TEST(Grid3toarrs, TextsBothModes) {
  const auto s = sheetOf({{1, {" a ", "", "b"}}, {2, {"x"}}, {3, {}}});
  // The gap in C1 row 3 is "*": a value for the text reader.
  int n = -1;
  auto t = readTickedColumnTexts(s, {1, 2, 3}, 1, 0, 0, &n);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].v, (std::vector<std::string>{"a", "*", "b"}));
  EXPECT_EQ(t[1].v, (std::vector<std::string>{"x"}));
  EXPECT_EQ(n, 3);
  t = readTickedColumnTexts(s, {1, 2}, 2, 0, 0, &n);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(t[0].v, (std::vector<std::string>{"a"}));
  EXPECT_EQ(t[1].v, (std::vector<std::string>{"x"}));
  // A column holding only "*" is kept with that value.
  SheetStore s2(101, 152, false);
  s2.setCell(5, 2, "*");
  t = readTickedColumnTexts(s2, {5}, 1);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].v, (std::vector<std::string>{"*"}));
}

TEST(Checkcheck, MoreNumericColumnsThanTicked) {
  const struct {
    std::vector<std::pair<int, Col>> cols;
    int ticked;
    bool warn;
  } cases[] = {
      {{{1, {"1"}}, {2, {"2"}}, {3, {"3"}}}, 2, true},
      {{{1, {"1"}}, {2, {"2"}}, {3, {"3"}}}, 3, false},
      {{{1, {"1"}}, {2, {"2"}}, {3, {"", "4", "5"}}}, 2, false},   // row 2 of C3 is "*"
      {{{1, {"a"}}, {2, {"2"}}}, 1, false},
  };
  for (const auto& c : cases) {
    const auto s = sheetOf(c.cols);
    EXPECT_EQ(moreDataColumnsThanTicked(s, c.ticked), c.warn);
  }
}

TEST(Jsps, DistinctValuesWithFrequencies) {
  // R: x <- c(3,1,3,2,1); unique(x) -> 3 1 2; tabulate by first appearance 2 2 1;
  //    table(x) -> 1:2 2:1 3:2
  Tcolarr a(1);
  a[0].v = {3, 1, 3, 2, 1};
  a[0].n = 5;
  std::vector<double> vals, freqs;
  EXPECT_EQ(jsps(a, 0, 0, 4, vals, freqs, false), 3);
  EXPECT_EQ(vals, (std::vector<double>{3, 1, 2}));
  EXPECT_EQ(freqs, (std::vector<double>{2, 2, 1}));
  EXPECT_EQ(jsps(a, 0, 0, 4, vals, freqs, true), 3);
  EXPECT_EQ(vals, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(freqs, (std::vector<double>{2, 1, 2}));
  // a sub-range, and values that differ in the last bit stay apart
  a[0].v = {0.1, 0.1, 0.30000000000000004, 0.3, 5};
  EXPECT_EQ(jsps(a, 0, 2, 3, vals, freqs, true), 2);
  EXPECT_EQ(vals, (std::vector<double>{0.3, 0.30000000000000004}));
  EXPECT_EQ(jsps(a, 0, 0, 1, vals, freqs, false), 1);
  EXPECT_EQ(freqs, (std::vector<double>{2}));
}

}  // namespace
