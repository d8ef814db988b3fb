// The data sheet's cells against a plain model: a grid of std::string per
// cell with the same sheet rules.  Random writes, tidying, clearing, moves,
// size changes and whole-column replacements must leave both with the same
// cells, sizes, ticks, repaint rectangles and column numbers after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/core/sheet_numtest.h"
#include "app/core/sheet_store.h"

namespace {

// The model: every column a vector of strings without empty rows at its end.
class PlainSheet {
 public:
  PlainSheet(int cols, int rows, bool rules) : colCount(cols), rowCount(rows), rules(rules) {
    cols_.resize(cols);
  }
  // cols_ holds exactly colCount vectors, so a change of colCount has to go through setColCount;
  // writing it directly would let cell() or lastUsedRow() index past cols_. rowCount is a bound
  // alone: the vectors may be shorter, and the rows they lack read as empty.
  int colCount, rowCount;
  bool rules;
  ColumnChooser* chooser = nullptr;
  CellRect dirty;

  std::string cell(int c, int r) const {
    if (c < 0 || c >= colCount || r < 0 || r >= rowCount) return {};
    const auto& v = cols_[c];
    return r < static_cast<int>(v.size()) ? v[r] : std::string();
  }
  // Because each vector ends in a non-empty text, its size alone gives the answer; an empty column
  // and a column outside the sheet both give -1.
  int lastRowOf(int c) const {
    return c < 0 || c >= colCount ? -1 : static_cast<int>(cols_[c].size()) - 1;
  }
  // Writes without gap marks or ticks. The sheet grows before the text is looked at, so an empty
  // text at column 7, row 12 of a 6 by 10 sheet still makes it 8 by 13, with nothing to repaint.
  // Emptying a row inside the stored part reports that row, even if it was empty already, and
  // trimming may then drop several rows at once.
  void setCellRaw(int c, int r, const std::string& text) {
    if (c < 0 || r < 0) return;
    ensureSize(c + 1, r + 1);
    auto& v = cols_[c];
    if (text.empty()) {
      if (r < static_cast<int>(v.size())) {
        v[r].clear();
        trim(v);
        touch(c, r);
      }
      return;
    }
    if (r >= static_cast<int>(v.size())) v.resize(r + 1);
    v[r] = text;
    touch(c, r);
  }
  // Applies the sheet rules from column 1 and row 2 on; other cells, and every cell of a sheet
  // without rules, take the raw path. A value below the column's end fills the gap with "*", and
  // an emptied cell above the end becomes "*". Emptying a cell below the end changes no text,
  // though the sheet may have grown.
  void setCell(int c, int r, const std::string& text) {
    if (c < 0 || r < 0) return;
    if (!rules || c < 1 || r < 2) return setCellRaw(c, r, text);
    ensureSize(c + 1, r + 1);
    auto& v = cols_[c];
    const int last = static_cast<int>(v.size()) - 1;
    // Counting a column without data as ending at row 1 makes the gap start at row 2. A first
    // value at row 10 therefore marks rows 2 to 9 and leaves rows 0 and 1 alone.
    const int lastData = last >= 2 ? last : 1;
    if (!text.empty()) {
      if (r > lastData) {
        v.resize(r + 1);
        for (int rr = lastData + 1; rr < r; ++rr) v[rr] = "*";
        // The first marked row is enough here: the rectangle grows to row r just below and so
        // covers the marks between.
        if (lastData + 1 < r) touch(c, lastData + 1);
      }
      v[r] = text;
      touch(c, r);
      if (chooser) chooser->tick(c);
      return;
    }
    if (r < lastData) {
      v[r] = "*";
      touch(c, r);
    } else if (r == lastData) {
      // Only this cell goes. Marks directly above it stay and become the column's end: with "1",
      // "*", "5" in rows 2 to 4, emptying row 4 leaves row 3 as the last row.
      setCellRaw(c, r, "");
    }
  }
  // Marks holes that raw writes, replaced columns or moves left above the last text. A column
  // whose last text lies above row 2 is left unticked, while one with data is ticked even if no
  // hole was found.
  void tidyColumn(int c) {
    if (!rules || c < 1 || c >= colCount) return;
    auto& v = cols_[c];
    const int last = static_cast<int>(v.size()) - 1;
    if (last < 2) return;
    for (int r = 2; r < last; ++r)
      if (v[r].empty()) {
        v[r] = "*";
        touch(c, r);
      }
    if (chooser) chooser->tick(c);
  }
  // Cut columns lose their cells for good, and neither this nor setRowCount adds to the repaint
  // rectangle.
  void setColCount(int n) {
    n = std::max(n, 0);
    cols_.resize(n);
    colCount = n;
  }
  void setRowCount(int n) {
    n = std::max(n, 0);
    if (n < rowCount)
      for (auto& v : cols_) {
        if (static_cast<int>(v.size()) > n) v.resize(n);
        // The cut may leave an empty text at the end, so each column is trimmed again to keep
        // lastRowOf exact.
        trim(v);
      }
    rowCount = n;
  }
  void ensureSize(int c, int r) {
    if (c > colCount) setColCount(c);
    if (r > rowCount) setRowCount(r);
  }
  // Column 0 does not count. The result 0 stands both for no texts at all and for texts in row 0
  // alone.
  int lastUsedRow() const {
    int best = 0;
    for (int c = 1; c < colCount; ++c) best = std::max(best, static_cast<int>(cols_[c].size()) - 1);
    return best >= 1 ? best : 0;
  }
  int lastUsedCol() const {
    // A size above 1 means a text in row 1 or below, so a column with nothing but a row 0 text is
    // passed over.
    for (int c = colCount - 1; c >= 1; --c)
      if (cols_[c].size() > 1) return c;
    return 0;
  }
  // Two rows are added for those above the data: 50 gives 52 rows. If row 300 is in use, the
  // result is 301 instead, so columns from 1 on lose no text.
  void setDataRowCount(int rowNum) { setRowCount(std::max(std::max(rowNum, 0) + 2, lastUsedRow() + 1)); }
  void replaceColumn(int c, std::vector<std::string> cells) {
    if (c < 1) return;
    // Trimming comes before the size check, so empty texts at the end do not make the sheet grow.
    trim(cells);
    ensureSize(c + 1, static_cast<int>(cells.size()));
    // The repaint has to reach the end of the longer of the old and new columns, or old texts
    // below a shorter replacement would stay on screen. It must be worked out before the old cells
    // are overwritten.
    const int rows = static_cast<int>(std::max(cols_[c].size(), cells.size()));
    cols_[c] = std::move(cells);
    if (rows > 0) {
      touch(c, 0);
      touch(c, rows - 1);
    }
  }
  void clearColumn(int c, int firstRow) {
    if (c < 0 || c >= colCount) return;
    auto& v = cols_[c];
    firstRow = std::max(firstRow, 0);
    if (static_cast<int>(v.size()) > firstRow) {
      // The rectangle is taken before the cut, while the old end is still known. The trim
      // afterwards is needed because the row above firstRow may be empty.
      touch(c, firstRow);
      touch(c, static_cast<int>(v.size()) - 1);
      v.resize(firstRow);
      trim(v);
    }
  }
  void clearFrom(int firstCol, int firstRow) {
    for (int c = std::max(firstCol, 0); c < colCount; ++c) clearColumn(c, firstRow);
  }
  void moveColumn(int from, int to) {
    if (from < 0 || to < 0 || from >= colCount || to >= colCount || from == to) return;
    auto tmp = std::move(cols_[from]);
    // After the erase, to is the index in the finished order: moving 1 to 4 turns 0 1 2 3 4 5 into
    // 0 2 3 4 1 5.
    cols_.erase(cols_.begin() + from);
    cols_.insert(cols_.begin() + to, std::move(tmp));
    touch(std::min(from, to), 0);
    touch(std::max(from, to), std::max(rowCount - 1, 0));
    // Columns have changed places, so each one in the moved range is tidied and ticked under its
    // new number. This matters for a former column 0, which was exempt from the marks.
    if (rules)
      for (int c = std::min(from, to); c <= std::max(from, to); ++c) tidyColumn(c);
  }
  void moveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= rowCount || to >= rowCount || from == to) return;
    for (auto& v : cols_) {
      const int need = std::max(from, to) + 1;
      if (static_cast<int>(v.size()) < need) {
        // A column that ends above both rows has nothing but empty cells in the moved range and
        // can be skipped. Any other short column is padded first, so that the erase and the insert
        // stay within the vector.
        if (static_cast<int>(v.size()) <= std::min(from, to)) continue;
        v.resize(need);
      }
      auto tmp = std::move(v[from]);
      v.erase(v.begin() + from);
      v.insert(v.begin() + to, std::move(tmp));
      trim(v);
    }
    touch(1, std::min(from, to));
    touch(std::max(colCount - 1, 1), std::max(from, to));
    if (rules)
      for (int c = 1; c < colCount; ++c) tidyColumn(c);
  }
  // Resets the rectangle, so each comparison in the random test covers the changes of one step.
  CellRect takeDirty() {
    CellRect d = dirty;
    dirty = CellRect{};
    return d;
  }

 private:
  static void trim(std::vector<std::string>& v) {
    while (!v.empty() && v.back().empty()) v.pop_back();
  }
  void touch(int c, int r) {
    // An empty rectangle is replaced rather than widened, since its coordinates mean nothing and
    // would stretch the union.
    if (dirty.empty()) {
      dirty = {c, r, c, r};
      return;
    }
    dirty.left = std::min(dirty.left, c);
    dirty.right = std::max(dirty.right, c);
    dirty.top = std::min(dirty.top, r);
    dirty.bottom = std::max(dirty.bottom, r);
  }
  std::vector<std::vector<std::string>> cols_;
};

bool sameRect(const CellRect& a, const CellRect& b) {
  // Two empty rectangles are equal whatever their coordinates, so the store and the model may
  // write "nothing" differently.
  if (a.empty() || b.empty()) return a.empty() == b.empty();
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A failed ASSERT leaves only this helper, so the caller has to check HasFatalFailure to stop.
void expectSame(const SheetStore& s, const PlainSheet& p, int step) {
  ASSERT_EQ(s.colCount(), p.colCount) << "step " << step;
  ASSERT_EQ(s.rowCount(), p.rowCount) << "step " << step;
  ASSERT_EQ(s.lastUsedRow(), p.lastUsedRow()) << "step " << step;
  ASSERT_EQ(s.lastUsedCol(), p.lastUsedCol()) << "step " << step;
  // Both loops run one step past each edge, so reads outside the sheet are compared too; numbers()
  // is expected to be empty there.
  for (int c = -1; c <= s.colCount(); ++c) {
    ASSERT_EQ(s.lastRowOf(c), p.lastRowOf(c)) << "step " << step << " column " << c;
    for (int r = -1; r <= s.rowCount(); ++r)
      ASSERT_EQ(s.cell(c, r), p.cell(c, r)) << "step " << step << " cell " << c << "," << r;
    // the column's numbers as the cell texts give them
    const SheetStore::ColumnNumbers& n = s.numbers(c);
    const int rows = c >= 0 && c < p.colCount ? p.lastRowOf(c) + 1 : 0;
    ASSERT_EQ(static_cast<int>(n.kind.size()), rows) << "step " << step << " column " << c;
    for (int r = 0; r < rows; ++r) {
      const std::string t = p.cell(c, r);
      double x = 0;
      const unsigned char want = t.empty()                ? SheetStore::kCellEmpty
                                 : isNumberText(t, &x) ? SheetStore::kCellNumber
                                                       : SheetStore::kCellText;
      ASSERT_EQ(n.kind[r], want) << "step " << step << " cell " << c << "," << r;
      // Values are compared for number cells alone; what the store holds beside an empty or text
      // cell is left open here.
      if (want == SheetStore::kCellNumber) ASSERT_EQ(n.value[r], x) << "step " << step;
    }
  }
}

// The empty text is listed twice, so that emptying a cell comes up in 2 of 11 picks.
const std::vector<std::string> kTexts = {"",   "",    "*",   "1",   "-2.5", "abc", " 3 ",
                                         "1e5", "中文", "a text longer than sixteen bytes", "0"};

TEST(SheetStoreModel, RandomEditsMatchAPlainGrid) {
  for (bool rules : {true, false}) {
    // Fixed seeds make a failing step number repeatable.
    std::mt19937 g(rules ? 2024 : 77);
    // A row change can leave the sheet with 0 rows, and without the test for n <= 0 the modulo
    // would then divide by zero.
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(g() % static_cast<unsigned>(n)); };
    ColumnChooser ca, cb;
    SheetStore s(6, 10, rules);
    PlainSheet p(6, 10, rules);
    s.chooser = &ca;
    p.chooser = &cb;
    for (int step = 0; step < 6000; ++step) {
      const int op = pick(100);
      // Targets reach a little past the edges, so writes can grow the sheet by up to two columns
      // and three rows, and the other calls meet positions outside it.
      const int c = pick(s.colCount() + 2), r = pick(s.rowCount() + 3);
      std::string text = kTexts[pick(static_cast<int>(kTexts.size()))];
      if (op < 30) {
        if (pick(4) == 0) {
          // a text that is a view of a cell of the sheet itself
          const int fc = pick(s.colCount() + 1), fr = pick(s.rowCount());
          // The model's own copy is taken before the store writes, since the view handed to the
          // store may point into the very text storage that the write changes.
          text = p.cell(fc, fr);
          s.setCell(c, r, s.cell(fc, fr));
        } else {
          s.setCell(c, r, text);
        }
        p.setCell(c, r, text);
      } else if (op < 50) {
        if (pick(4) == 0) {
          const int fc = pick(s.colCount() + 1), fr = pick(s.rowCount());
          text = p.cell(fc, fr);
          s.setCellRaw(c, r, s.cell(fc, fr));
        } else {
          s.setCellRaw(c, r, text);
        }
        p.setCellRaw(c, r, text);
      } else if (op < 58) {
        s.tidyColumn(c);
        p.tidyColumn(c);
      } else if (op < 62) {
        const int fr = pick(s.rowCount() + 1);
        s.clearColumn(c, fr);
        p.clearColumn(c, fr);
      } else if (op < 64) {
        const int fr = pick(s.rowCount() + 1);
        s.clearFrom(c, fr);
        p.clearFrom(c, fr);
      } else if (op < 65) {
        s.clearCells();
        // Clearing the cells means all rows from column 1 on; column 0 keeps its texts.
        p.clearFrom(1, 0);
      } else if (op < 71) {
        const int to = pick(s.colCount());
        s.moveColumn(c, to);
        p.moveColumn(c, to);
      } else if (op < 77) {
        const int to = pick(s.rowCount());
        s.moveRow(r, to);
        p.moveRow(r, to);
      } else if (op < 80) {
        const int n = 2 + pick(12);
        s.setColCount(n);
        p.setColCount(n);
      } else if (op < 84) {
        const int n = pick(20);
        s.setRowCount(n);
        p.setRowCount(n);
      } else if (op < 86) {
        const int n = pick(14);
        s.setDataRowCount(n);
        p.setDataRowCount(n);
      } else if (op < 88) {
        const int cc = pick(15), rr = pick(22);
        s.ensureSize(cc, rr);
        p.ensureSize(cc, rr);
      } else {
        // a whole column handed over: as strings, as a compact column, or
        // with its numbers worked out beforehand
        std::vector<std::string> cells(static_cast<size_t>(pick(16)));
        for (auto& t : cells) t = kTexts[pick(static_cast<int>(kTexts.size()))];
        // The model gets a copy, because the same cells are needed below to build the store's
        // argument.
        p.replaceColumn(c, cells);
        const int how = pick(3);
        if (how == 0) {
          s.replaceColumn(c, std::vector<std::string>(cells));
        } else {
          TextColumn col;
          SheetStore::ColumnNumbers num;
          for (const auto& t : cells) {
            col.push_back(t);
            double x = 0;
            num.kind.push_back(t.empty() ? SheetStore::kCellEmpty
                               : isNumberText(t, &x) ? SheetStore::kCellNumber
                                                     : SheetStore::kCellText);
            num.value.push_back(x);
          }
          if (how == 1) s.replaceColumn(c, std::move(col));
          else s.replaceColumn(c, std::move(col), std::move(num));
          // Column 0 is left out, as a replacement there is refused and the caller's column may
          // stay as it was.
          if (c >= 1) EXPECT_EQ(col.size(), 0u);   // taken over, not copied
        }
      }
      ASSERT_TRUE(sameRect(s.takeDirty(), p.takeDirty())) << "step " << step << " op " << op;
      ASSERT_EQ(ca.items(), cb.items()) << "step " << step;
      // The numbers are read at every other step, so that both kept and
      // forgotten columns meet the next change.
      if (step % 2 == 0) expectSame(s, p, step);
      if (HasFatalFailure()) return;
    }
    // The last step is 5999, an odd one whose cells were not compared in the loop; step -1 in a
    // message means this closing check.
    expectSame(s, p, -1);
  }
}

// Kept numbers are forgotten only where the cells changed: a column's numbers
// survive a change of another column and travel with their column.
TEST(SheetStoreModel, NumbersOfUntouchedColumnsAreKept) {
  SheetStore s(6, 10, true);
  for (int c = 1; c <= 4; ++c)
    for (int r = 2; r <= 5; ++r) s.setCell(c, r, std::to_string(c * 10 + r));
  // The buffer's address serves as the sign that the numbers were kept; equal values alone could
  // also come from working them out again.
  const double* before1 = s.numbers(1).value.data();
  s.setCell(2, 3, "7");
  EXPECT_EQ(s.numbers(1).value.data(), before1);   // kept, not worked out again
  EXPECT_EQ(s.numbers(2).value[3], 7.0);
  // Rows 2 to 5 are filled, so the tidying that goes with a move finds no hole to mark and the
  // cells stay unchanged.
  s.moveColumn(1, 4);
  EXPECT_EQ(s.numbers(4).value.data(), before1);   // travelled with its column
  EXPECT_EQ(s.numbers(4).value[2], 12.0);
}

// Numbers worked out for many long columns at once equal those of each
// column worked out alone.
TEST(SheetStoreModel, NumbersPreparedTogetherEqualEachAlone) {
  SheetStore a(8, 60010, true), b(8, 60010, true);
  std::mt19937 g(3);
  for (int c = 1; c <= 6; ++c) {
    TextColumn col;
    col.push_back("");
    col.push_back("name");
    for (int r = 2; r < 60000; ++r) {
      const unsigned k = g() % 10;
      col.push_back(k == 0 ? std::string("*") : k == 1 ? std::string("x") : std::to_string(g() % 100000) + ".25");
    }
    b.replaceColumn(c, TextColumn(col));
    a.replaceColumn(c, std::move(col));
  }
  a.numbers(3);   // one kept already
  // The list holds a repeated column, the header column and one outside the sheet; none of them
  // may disturb the result.
  a.prepareNumbers({1, 2, 3, 4, 5, 6, 2, 0, 99});
  for (int c = 0; c < 8; ++c) {
    const auto& na = a.numbers(c);
    const auto& nb = b.numbers(c);
    ASSERT_EQ(na.kind, nb.kind) << c;
    // Whole vectors are compared, so the entries beside text and empty cells have to agree as
    // well.
    ASSERT_EQ(na.value, nb.value) << c;
  }
}

// Numbers worked out ahead a slice at a time equal those worked out at once,
// whatever happens to the sheet between the slices: a read of the column
// carries on from the slice, a change of its cells or of the sheet's size
// starts it again, a moved column is not mistaken for another.
TEST(SheetStoreModel, NumbersWorkedOutAheadEqualThoseWorkedOutAtOnce) {
  const size_t rows = SheetStore::kAheadRows + 2345;
  const auto filled = [rows](SheetStore& s) {
    // The generator is seeded anew on each call, so both sheets get identical cells.
    std::mt19937 g(11);
    for (int c = 1; c <= 3; ++c) {
      TextColumn col;
      col.push_back("");
      col.push_back("name");
      for (size_t r = 2; r < rows; ++r) {
        const unsigned k = g() % 10;
        col.push_back(k == 0 ? std::string("*") : k == 1 ? std::string() : std::to_string(g() % 100000) + ".5");
      }
      s.replaceColumn(c, std::move(col));
    }
    s.setCell(4, 2, "1");   // a short column: left to the reads
  };
  using Between = std::function<void(SheetStore&)>;
  // The row cut leaves 2655 rows fewer than kAheadRows, so a column begun as a long one ends up
  // short.
  const std::vector<std::pair<const char*, Between>> cases = {
      {"nothing", [](SheetStore&) {}},
      {"column read", [](SheetStore& s) { s.numbers(1); }},
      {"columns read together", [](SheetStore& s) { s.prepareNumbers({1, 2, 3}); }},
      {"cell changed", [](SheetStore& s) { s.setCell(1, 7, "2.5e3"); }},
      {"column moved", [](SheetStore& s) { s.moveColumn(1, 3); }},
      {"rows cut", [rows](SheetStore& s) { s.setRowCount(static_cast<int>(rows) - 5000); }},
      {"columns cut", [](SheetStore& s) { s.setColCount(2); }},
  };
  for (const auto& [name, between] : cases) {
    for (size_t slice : {size_t{1000}, size_t{7777}, rows}) {
      SheetStore a(6, static_cast<int>(rows), true), b(6, static_cast<int>(rows), true);
      filled(a);
      filled(b);
      ASSERT_TRUE(a.prepareNumbersAhead(0)) << name;   // long columns are left
      // One slice is worked before the change, so that the change meets a column in progress, or
      // with the largest slice a whole column's worth of rows.
      a.prepareNumbersAhead(slice);
      between(a);
      between(b);
      // The limit of 1000 turns makes a call that keeps reporting work left fail the test instead
      // of hanging it.
      int turns = 0;
      while (a.prepareNumbersAhead(slice) && turns < 1000) ++turns;
      ASSERT_LT(turns, 1000) << name;
      EXPECT_FALSE(a.prepareNumbersAhead(0)) << name;
      for (int c = 0; c < a.colCount(); ++c) {
        const auto& na = a.numbers(c);
        const auto& nb = b.numbers(c);
        ASSERT_EQ(na.kind, nb.kind) << name << " slice " << slice << " column " << c;
        ASSERT_EQ(na.value, nb.value) << name << " slice " << slice << " column " << c;
      }
    }
  }
}

// On a very large sheet only so many cells' numbers are worked out ahead;
// the columns past that share are left to the reads.
TEST(SheetStoreModel, NumbersWorkedOutAheadStopAtTheirShare) {
  const size_t rows = SheetStore::kAheadRows + 10;
  SheetStore s(6, static_cast<int>(rows), false);
  for (int c = 1; c <= 4; ++c) {
    TextColumn col;
    for (size_t r = 0; r < rows; ++r) col.push_back("1");
    s.replaceColumn(c, std::move(col));
  }
  const size_t share = 2 * rows + 5;   // two columns fit, the third would not
  // The loop ends although columns 3 and 4 are not worked out: false also means that the share is
  // used up.
  while (s.prepareNumbersAhead(1000, share)) {
  }
  EXPECT_TRUE(s.numbersKept(1));
  EXPECT_TRUE(s.numbersKept(2));
  EXPECT_FALSE(s.numbersKept(3));
  EXPECT_FALSE(s.numbersKept(4));
  // The write drops column 1's numbers, leaving rows cells counted; one more column brings that to
  // 2 * rows, within the share of 2 * rows + 5.
  s.setCell(1, 5, "2");   // room again for one
  while (s.prepareNumbersAhead(1000, share)) {
  }
  EXPECT_TRUE(s.numbersKept(2));
  // Which column takes the free room is left open. This count has to come before the read of
  // column 4 below, which works that column out regardless of the share.
  EXPECT_EQ(int(s.numbersKept(1)) + int(s.numbersKept(3)) + int(s.numbersKept(4)), 1);
  EXPECT_EQ(s.numbers(4).kind.size(), rows);   // a read works it out all the same
}

}  // namespace
