// Clipboard text and the editing operations on selections.  The expected
// cells follow from the clipboard texts by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/core/sheet_clip.h"

namespace {

// A data sheet of 101 columns and 152 rows with the sheet rules on, wired to its own chooser. The
// store keeps a pointer to the chooser, so the chooser is declared first and outlives it, and a
// copied Sheet would still point at the original's chooser.
struct Sheet {
  ColumnChooser chooser;
  SheetStore s{101, 152, true};
  Sheet() { s.chooser = &chooser; }
};

TEST(ClipText, SelectionTextEndsEveryLine) {
  Sheet sh;
  sh.s.setCell(1, 2, "1");
  sh.s.setCell(2, 2, "2");
  sh.s.setCell(1, 3, "3");
  // A CellRect is left, top, right, bottom with both ends included, and cells are addressed column
  // first. Here rows 2 and 3 of columns 1 and 2 are copied; the empty cell (2,3) still gets its
  // tab, so the columns stay aligned when pasted back.
  EXPECT_EQ(selectionText(sh.s, {1, 2, 2, 3}), "1\t2\r\n3\t\r\n");
  EXPECT_EQ(selectionText(sh.s, {1, 2, 1, 2}), "1\r\n");
  EXPECT_EQ(selectionText(sh.s, CellRect{}), "");
}

TEST(ClipText, ParseTable) {
  using T = TextTable;
  const struct {
    const char* text;
    T want;
  } cases[] = {
      {"", {}},
      {"1\t2\r\n3\t\r\n", {{"1", "2"}, {"3", ""}}},
      {"\t5\n", {{"", "5"}}},
      {"a b\tc", {{"a b", "c"}}},
      {"1\r2\r3", {{"1"}, {"2"}, {"3"}}},
      {"x\n\ny\n", {{"x"}, {""}, {"y"}}},
      {"\"a\tb\"\t\"c\"\"d\"\r\n", {{"a\tb", "c\"d"}}},
      {"\"line1\nline2\"\tz\n", {{"line1\nline2", "z"}}},
      {"\"half\tq\n", {{"\"half", "q"}}},   // no closing quote: literal text
      {"\"a\" b\tc\n", {{"\"a\" b", "c"}}},  // quote not closing the field
      {"1\t", {{"1", ""}}},
  };
  // A final line break ends the last line without opening another, whereas a blank line in the
  // middle counts as a line with one empty field. A tab at the very end does open an empty field.
  for (const auto& c : cases) EXPECT_EQ(parseTabText(c.text), c.want) << "[" << c.text << "]";
}

TEST(MenuPaste, EmptyCellInTheMiddleKeepsColumns) {
  Sheet sh;
  sh.s.setCell(2, 11, "old");
  // The second line lands in row 11 and its empty field overwrites "old". Row 10 is then the last
  // filled row of column 2, so the emptied cell stays empty and gets no star.
  pasteTable(sh.s, 1, 10, parseTabText("1\t2\r\n3\t\r\n"), true);
  EXPECT_EQ(sh.s.cell(1, 10), "1");
  EXPECT_EQ(sh.s.cell(2, 10), "2");
  EXPECT_EQ(sh.s.cell(1, 11), "3");
  EXPECT_EQ(sh.s.cell(2, 11), "");   // the copied empty cell is pasted empty
  pasteTable(sh.s, 4, 3, parseTabText("7\t\t9\n"), true);
  EXPECT_EQ(sh.s.cell(4, 3), "7");
  EXPECT_EQ(sh.s.cell(5, 3), "");
  EXPECT_EQ(sh.s.cell(6, 3), "9");
  // The 5 lands in row 4 of column 8, leaving rows above it without data; the star in row 2 marks
  // such a gap.
  pasteTable(sh.s, 7, 4, parseTabText("\t5\n"), true);
  EXPECT_EQ(sh.s.cell(8, 4), "5");
  EXPECT_EQ(sh.s.cell(8, 2), "*");   // sheet rules after the paste
  EXPECT_TRUE(sh.chooser.isTicked(8));
}

TEST(MenuPaste, OtherGridsDoNotGrow) {
  SheetStore g(4, 3, false);
  // Counts are one past the last index, so from (2,1) there is room for columns 2 and 3 and rows 1
  // and 2. With growing off, a, b, d and e are written and the other five fields are dropped.
  pasteTable(g, 2, 1, parseTabText("a\tb\tc\nd\te\tf\ng\th\ti\n"), false);
  EXPECT_EQ(g.colCount(), 4);
  EXPECT_EQ(g.rowCount(), 3);
  EXPECT_EQ(g.cell(2, 1), "a");
  EXPECT_EQ(g.cell(3, 2), "e");
  EXPECT_EQ(g.cell(1, 2), "");
}

TEST(CtrlV, Cases) {
  const struct {
    const char* what;
    CellRect sel;
    const char* clip;
    std::vector<std::tuple<int, int, const char*>> cells;
    // Sizes expected after the paste. Three lines from row 151 need 151 + 3 = 154 rows, and four
    // fields from column 99 need 99 + 4 = 103 columns.
    int rows, cols;
  } cases[] = {
      {"single column cycled", {2, 2, 2, 7}, "A\r\nB\r\n",
       {{2, 2, "A"}, {2, 3, "B"}, {2, 4, "A"}, {2, 5, "B"}, {2, 6, "A"}, {2, 7, "B"}, {2, 8, ""}},
       152, 101},
      {"one field fills the selection", {1, 2, 3, 4}, "9",
       {{1, 2, "9"}, {2, 3, "9"}, {3, 4, "9"}, {3, 2, "9"}, {4, 2, ""}, {1, 5, ""}}, 152, 101},
      {"lines past the last row grow the sheet", {1, 151, 1, 151}, "1\t2\r\n3\t4\r\n5\t6\r\n",
       {{1, 151, "1"}, {2, 153, "6"}}, 154, 101},
      {"past the right edge grows the sheet", {99, 2, 99, 2}, "1\t2\t3\t4\r\n",
       {{99, 2, "1"}, {100, 2, "2"}, {101, 2, "3"}, {102, 2, "4"}}, 152, 103},
      {"empty cell in the middle", {1, 2, 1, 2}, "1\t\t3\r\n4\t\t6\r\n",
       {{1, 2, "1"}, {2, 2, ""}, {3, 2, "3"}, {2, 3, ""}, {3, 3, "6"}}, 152, 101},
      {"block selection starts at its top-left", {3, 5, 4, 6}, "a\tb\nc\td\n",
       {{3, 5, "a"}, {4, 6, "d"}}, 152, 101},
  };
  // the table kept by the caller, and handed over (its texts moved out)
  for (const bool handOver : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(handOver ? "handed over" : "kept");
      // Each case needs a new sheet, since a paste may leave cells behind and enlarge the sheet.
      Sheet sh;
      const TextTable kept = parseTabText(c.clip);
      if (handOver)
        ctrlVPaste(sh.s, c.sel, parseTabText(c.clip));
      else
        ctrlVPaste(sh.s, c.sel, kept);
      for (const auto& [col, row, text] : c.cells)
        EXPECT_EQ(sh.s.cell(col, row), text) << c.what << " (" << col << "," << row << ")";
      EXPECT_EQ(sh.s.rowCount(), c.rows) << c.what;
      EXPECT_EQ(sh.s.colCount(), c.cols) << c.what;
      // A table passed as an lvalue must come back unchanged; only the temporary of the other pass
      // may have its texts moved out.
      EXPECT_EQ(kept, parseTabText(c.clip)) << c.what;
    }
  }
}

TEST(CtrlV, EmptyClipboardWritesNothing) {
  Sheet sh;
  sh.s.setCell(2, 2, "x");
  ctrlVPaste(sh.s, {2, 2, 2, 5}, parseTabText(""));
  EXPECT_EQ(sh.s.cell(2, 2), "x");
}

// The lines of a clipboard split into columns, read back line by line.
TextTable linesOf(const TabColumns& t) {
  TextTable out(t.lines());
  // The width of each line bounds the inner loop, so short lines stay short and missing fields are
  // not turned into empty ones.
  for (size_t i = 0; i < t.lines(); ++i)
    for (size_t j = 0; j < t.width[i]; ++j) out[i].emplace_back(t.cols[j].at(i));
  return out;
}

// Random clipboard texts of lines of uneven width, quotes and every kind of
// line break.
std::string randomClip(std::mt19937& g) {
  // The tab is listed twice to make lines with several fields more frequent. Lone quotes among the
  // bits produce unclosed and misplaced quoting, and zero pieces give an empty clipboard.
  static const std::vector<std::string> bits = {"1", "-2.5", "ab", "\t", "\t", "\r\n", "\n", "\r",
                                                "\"", "\"q\t\"\"x\"", "", "中文", "a long text of many bytes"};
  std::string t;
  const int n = static_cast<int>(g() % 30);
  for (int i = 0; i < n; ++i) t += bits[g() % bits.size()];
  return t;
}

TEST(ClipText, ColumnsSplitLikeTheTable) {
  std::mt19937 g(5);
  for (int k = 0; k < 3000; ++k) {
    const std::string text = randomClip(g);
    const TabColumns t = parseTabColumns(text);
    const TextTable want = parseTabText(text);
    ASSERT_EQ(linesOf(t), want) << "[" << text << "]";
    size_t fields = 0;
    for (const auto& l : want) fields += l.size();
    // The total matters beyond bookkeeping: a clipboard of exactly one field fills the whole
    // selection on Ctrl+V, so a wrong count would choose another kind of paste.
    ASSERT_EQ(t.fields, fields) << "[" << text << "]";
  }
}

// The paste as the sheet first did it, cell by cell from the table: the
// reference the column paste is held to.
void refPasteTable(SheetStore& s, int col, int row, const TextTable& t, bool grow) {
  if (t.empty()) return;
  size_t w = 0;
  for (const auto& l : t) w = std::max(w, l.size());
  // ensureSize is given counts, so column plus widest line is one past the last column written.
  if (grow) s.ensureSize(col + static_cast<int>(w), row + static_cast<int>(t.size()));
  int maxC = -1;
  for (size_t i = 0; i < t.size(); ++i) {
    const int r = row + static_cast<int>(i);
    if (r >= s.rowCount()) break;
    for (size_t j = 0; j < t[i].size(); ++j) {
      const int c = col + static_cast<int>(j);
      if (c >= s.colCount()) break;
      s.setCellRaw(c, r, t[i][j]);
      // Tracks the rightmost column really written. If nothing fits it stays -1 and the tidying
      // loop below does not run.
      maxC = std::max(maxC, c);
    }
  }
  // Raw writes skip the sheet rules, so stars and ticks are settled here once per column after its
  // last cell.
  for (int c = col; c <= maxC; ++c) s.tidyColumn(c);
}

void refCtrlVPaste(SheetStore& s, const CellRect& sel, const TextTable& t) {
  if (t.empty() || sel.empty()) return;
  const int L = static_cast<int>(t.size());
  const int left = std::max(sel.left, 0), top = std::max(sel.top, 0);
  const int w = sel.right - sel.left, h = sel.bottom - sel.top;
  // Rows are added for every clipboard line before the kind of paste is chosen, so a cycled paste
  // into two rows can still enlarge the sheet for five lines.
  if (s.rowCount() < top + L) s.setRowCount(top + L);
  // The edges are inclusive, so a difference of 0 means one column. This test comes before the
  // one-field test, and a tall single column therefore takes just the first field of each line.
  if (w == 0 && h > 0) {
    for (int i = 0; i <= h; ++i) {
      const int r = top + i;
      if (r >= s.rowCount()) break;
      // The lines repeat down the selection: with A and B over rows 2 to 7, row 6 has i = 4 and 4
      // % 2 = 0, which gives A.
      const auto& line = t[i % L];
      s.setCellRaw(left, r, line.empty() ? std::string() : line[0]);
    }
    s.tidyColumn(left);
    return;
  }
  size_t fields = 0;
  for (const auto& l : t) fields += l.size();
  if (fields == 1) {
    const std::string& v = t[0][0];
    for (int c = left; c <= sel.right; ++c) {
      for (int r = top; r <= sel.bottom && r < s.rowCount(); ++r) s.setCellRaw(c, r, v);
      s.tidyColumn(c);
    }
    return;
  }
  refPasteTable(s, left, top, t, true);
}

// The paste from columns leaves the sheet exactly as the paste of the table:
// the same cells, size and ticks, on the data sheet and on plain grids,
// over random cells, clipboards, places and selections.
TEST(CtrlV, ColumnsPasteLikeTheTable) {
  std::mt19937 g(9);
  auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(g() % static_cast<unsigned>(n)); };
  static const std::vector<std::string> texts = {"", "*", "5", "x", "a long text of many bytes"};
  for (int k = 0; k < 3000; ++k) {
    const bool rules = k % 3 != 0;
    ColumnChooser ca, cb;
    // Sheet b copies its size from a instead of drawing again, so both start equal. The sheets are
    // kept small so that pastes often cross an edge.
    SheetStore a(6 + pick(4), 8 + pick(6), rules), b(a.colCount(), a.rowCount(), rules);
    a.chooser = &ca;
    b.chooser = &cb;
    for (int i = pick(25); i > 0; --i) {
      const int c = pick(a.colCount()), r = pick(a.rowCount());
      const std::string& t = texts[static_cast<size_t>(pick(static_cast<int>(texts.size())))];
      a.setCell(c, r, t);
      b.setCell(c, r, t);
    }
    const std::string clip = randomClip(g);
    const int how = pick(3);
    if (how == 0) {
      // the menu paste at a cell, growing the grid or not
      const int c = pick(a.colCount() + 1), r = 1 + pick(a.rowCount());
      const bool grow = pick(2) == 0;
      refPasteTable(a, c, r, parseTabText(clip), grow);
      pasteColumns(b, c, r, parseTabColumns(clip), grow);
    } else {
      CellRect sel;
      sel.left = pick(a.colCount());
      sel.top = 1 + pick(a.rowCount());
      // One variant forces a single column to exercise cycling; the other spans one to three
      // columns and may run over the right edge.
      sel.right = how == 1 ? sel.left : sel.left + pick(3);
      sel.bottom = sel.top + pick(4);
      refCtrlVPaste(a, sel, parseTabText(clip));
      ctrlVPaste(b, sel, parseTabColumns(clip));
    }
    ASSERT_EQ(a.colCount(), b.colCount()) << k << " [" << clip << "]";
    ASSERT_EQ(a.rowCount(), b.rowCount()) << k << " [" << clip << "]";
    for (int c = 0; c < a.colCount(); ++c) {
      // The last filled row is compared separately, because a stale value could go unnoticed while
      // the cell texts agree.
      ASSERT_EQ(a.lastRowOf(c), b.lastRowOf(c)) << k << " column " << c;
      for (int r = 0; r < a.rowCount(); ++r)
        ASSERT_EQ(a.cell(c, r), b.cell(c, r)) << k << " cell " << c << "," << r << " [" << clip << "]";
    }
    ASSERT_EQ(ca.items(), cb.items()) << k << " [" << clip << "]";
  }
}

TEST(DeleteSelection, TidiesStarsAndTicks) {
  const struct {
    const char* what;
    int col;
    bool tickedAfter;
  } cases[] = {{"C5 loses its only value", 5, false}, {"C2 stays ticked", 2, true}};
  for (const auto& c : cases) {
    Sheet sh;
    // A lone value in row 4 puts stars in rows 2 and 3. Deleting it must remove those stars too,
    // since no value is left below them.
    sh.s.setCell(c.col, 4, "7");
    ASSERT_EQ(sh.s.cell(c.col, 2), "*");
    ASSERT_TRUE(sh.chooser.isTicked(c.col));
    deleteSelection(sh.s, {c.col, 4, c.col, 4}, &sh.chooser);
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(sh.s.cell(c.col, r), "") << c.what << r;
    EXPECT_EQ(sh.chooser.isTicked(c.col), c.tickedAfter) << c.what;
  }
}

TEST(DeleteSelection, MiddleCellBecomesGapAndOtherGridsLeaveChooser) {
  Sheet sh;
  for (int r = 2; r <= 5; ++r) sh.s.setCell(4, r, "1");
  deleteSelection(sh.s, {4, 3, 4, 3}, &sh.chooser);
  // Rows 4 and 5 still hold values, so the deleted cell is a gap and gets a star instead of
  // staying empty.
  EXPECT_EQ(sh.s.cell(4, 3), "*");
  EXPECT_TRUE(sh.chooser.isTicked(4));
  // Another grid: cells emptied, no chooser involved, no marks.
  SheetStore g(5, 5, false);
  g.setCell(3, 2, "x");
  g.setCell(3, 4, "y");
  deleteSelection(g, {3, 4, 3, 4}, nullptr);
  EXPECT_EQ(g.cell(3, 4), "");
  EXPECT_EQ(g.cell(3, 3), "");
  EXPECT_EQ(g.cell(3, 2), "x");
}

}  // namespace
