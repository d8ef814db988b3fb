// The data sheet's cell rules and the column chooser, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/sheet_store.h"

namespace {

using Items = std::vector<ColumnChooser::Item>;

// The store keeps a plain pointer to the chooser beside it. Declared first, the chooser is
// destroyed last and outlives the store; a copied Sheet would still point at the chooser of the
// original.
struct Sheet {
  ColumnChooser chooser;
  SheetStore s{101, 152, true};
  Sheet() { s.chooser = &chooser; }
};

TEST(SheetRules, ValueMarksGapsAboveAndTicksColumn) {
  Sheet sh;
  // Shortens the list to two columns, so that the tick for column 3 has to add an item and not
  // just set one.
  sh.chooser.setItems({{1, true}, {2, true}});
  sh.s.setCell(3, 10, "5");
  for (int r = 2; r <= 9; ++r) EXPECT_EQ(sh.s.cell(3, r), "*") << r;
  EXPECT_EQ(sh.s.cell(3, 10), "5");
  EXPECT_EQ(sh.s.cell(3, 11), "");
  EXPECT_EQ(sh.s.cell(3, 1), "");   // the names row is not marked
  EXPECT_EQ(sh.chooser.items(), (Items{{1, true}, {2, true}, {3, true}}));
}

TEST(SheetRules, CellsThatNeitherTickNorMark) {
  // (column, row): the names row, the header column and empty text.
  const struct {
    int c, r;
    const char* text;
  } cases[] = {{5, 1, "身高"}, {0, 7, "x"}, {6, 8, ""}};
  // Each case starts from a new sheet, so the expected list is the chooser's initial one. For the
  // names row the marks loop does not run at all, as it starts at row 2.
  for (const auto& c : cases) {
    Sheet sh;
    sh.s.setCell(c.c, c.r, c.text);
    EXPECT_EQ(sh.chooser.items(), (Items{{1, true}, {2, true}, {3, false}, {4, false}}));
    for (int r = 2; r < c.r; ++r) EXPECT_EQ(sh.s.cell(c.c, r), "") << c.c << "," << r;
  }
}

TEST(SheetRules, EmptyingCellsKeepsGapMarksOnlyAboveValues) {
  Sheet sh;
  for (int r = 2; r <= 6; ++r) sh.s.setCell(1, r, std::to_string(r));
  sh.s.setCell(1, 4, "");   // gap in the middle becomes "*"
  EXPECT_EQ(sh.s.cell(1, 4), "*");
  sh.s.setCell(1, 6, "");   // the lowest value goes: nothing is marked below
  EXPECT_EQ(sh.s.cell(1, 6), "");
  EXPECT_EQ(sh.s.lastRowOf(1), 5);
  // Row 5 is now the last one, so a value at row 8 has to mark rows 6 and 7, including the cell
  // just emptied.
  sh.s.setCell(1, 8, "1");
  EXPECT_EQ(sh.s.cell(1, 6), "*");
  EXPECT_EQ(sh.s.cell(1, 7), "*");
}

TEST(SheetRules, TypingRetickesAnUntickedDataColumn) {
  Sheet sh;
  sh.s.setCell(2, 2, "1");
  sh.chooser.untick(2);
  EXPECT_FALSE(sh.chooser.isTicked(2));
  sh.s.setCell(2, 3, "2");
  EXPECT_TRUE(sh.chooser.isTicked(2));
}

TEST(SheetRules, SizeAndDataRows) {
  Sheet sh;
  EXPECT_EQ(sh.s.colCount(), 101);
  EXPECT_EQ(sh.s.rowCount(), 152);
  // This write also marks rows 2 to 299 with "*".
  sh.s.setCell(4, 300, "1");   // writing outside grows the sheet
  EXPECT_EQ(sh.s.rowCount(), 301);
  EXPECT_EQ(sh.s.lastUsedRow(), 300);
  EXPECT_EQ(sh.s.lastUsedCol(), 4);
  sh.s.setDataRowCount(50);    // never cuts data rows
  EXPECT_EQ(sh.s.rowCount(), 301);
  EXPECT_EQ(sh.s.cell(4, 300), "1");
  sh.s.setCell(4, 300, "");
  // Emptying row 300 alone would leave the mark in row 299 as the last used row, and the sheet
  // could not shrink below 300 rows. With the marks gone, 50 data rows give 52.
  sh.s.clearColumn(4, 2);
  sh.s.setDataRowCount(50);
  EXPECT_EQ(sh.s.rowCount(), 52);
  sh.s.setDataRowCount(400);
  EXPECT_EQ(sh.s.rowCount(), 402);
}

TEST(SheetRules, ClearCellsKeepsSizeAndHeaderColumn) {
  Sheet sh;
  sh.s.setCell(0, 0, "corner");
  sh.s.setCell(3, 1, "name");
  sh.s.setCell(3, 5, "9");
  sh.s.clearCells();
  EXPECT_EQ(sh.s.cell(3, 1), "");
  EXPECT_EQ(sh.s.cell(3, 5), "");
  // Row 2 held a "*" set by the write to row 5; marks have to go along with the values.
  EXPECT_EQ(sh.s.cell(3, 2), "");
  EXPECT_EQ(sh.s.cell(0, 0), "corner");
  EXPECT_EQ(sh.s.colCount(), 101);
  EXPECT_EQ(sh.s.rowCount(), 152);
}

TEST(SheetRules, ReplacedColumnGrowsTheGridAndReportsItsRows) {
  Sheet sh;
  sh.s.setCell(2, 150, "old");
  // Drops the rectangle of the write above, so that the one checked later comes from the
  // replacement alone.
  sh.s.takeDirty();
  std::vector<std::string> cells(300);
  cells[2] = "1.5";
  cells[299] = "-2";
  // The 300 cells end at row 299 and make the sheet grow from 152 to 300 rows. Row 150 reads empty
  // afterwards, as a replacement sets no gap marks.
  sh.s.replaceColumn(2, std::move(cells));
  EXPECT_EQ(sh.s.rowCount(), 300);
  EXPECT_EQ(sh.s.cell(2, 150), "");
  EXPECT_EQ(sh.s.cell(2, 299), "-2");
  EXPECT_EQ(sh.s.lastRowOf(2), 299);
  const CellRect d = sh.s.takeDirty();
  EXPECT_EQ(d.left, 2);
  EXPECT_EQ(d.top, 0);
  EXPECT_EQ(d.bottom, 299);
  // trailing empty texts are not kept, so the column's last row stays exact
  sh.s.replaceColumn(2, std::vector<std::string>{"", "", "7", "", ""});
  EXPECT_EQ(sh.s.lastRowOf(2), 2);
  // A shorter column does not shrink the sheet again.
  EXPECT_EQ(sh.s.rowCount(), 300);
}

TEST(SheetRules, MovedColumnKeepsItsCellsUnderTheNewPosition) {
  Sheet sh;
  sh.s.setCell(1, 2, "a");
  sh.s.setCell(3, 4, "c");
  sh.s.moveColumn(3, 1);   // C3 dragged to the front
  EXPECT_EQ(sh.s.cell(1, 4), "c");
  // The mark was set by the write to row 4 and travels with its column, while the former column 1
  // moves on to position 2.
  EXPECT_EQ(sh.s.cell(1, 2), "*");
  EXPECT_EQ(sh.s.cell(2, 2), "a");
}

TEST(ColumnChooser, CheckjslAppendsUpToTheColumn) {
  ColumnChooser ch;
  // The list starts with columns 1 to 4; ticking 10 appends 5 to 10 and ticks just the last of
  // them.
  ch.tick(10);   // position 9
  ASSERT_EQ(ch.items().size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(ch.items()[i].col, i + 1);
    EXPECT_EQ(ch.items()[i].ticked, i < 2 || i == 9) << i;
  }
  ch.reset();
  EXPECT_EQ(ch.items(), (Items{{1, true}, {2, true}, {3, false}, {4, false}}));
}

TEST(ColumnChooser, AfterConfirmTickingFindsItemsByCaption) {
  // The chooser window kept C1 and C3; then data appear in other columns.
  const struct {
    int col;
    Items expected;
  } cases[] = {
      {3, {{1, true}, {3, true}}},
      {2, {{1, true}, {2, true}, {3, true}}},
      {6, {{1, true}, {3, true}, {4, false}, {5, false}, {6, true}}},
      {1, {{1, true}, {3, true}}},
  };
  // A missing column is put in by number: 2 goes between 1 and 3, while 6 lies past the end and
  // brings 4 and 5 along unticked.
  for (const auto& c : cases) {
    ColumnChooser ch;
    ch.setItems({{1, true}, {3, true}});
    ch.tick(c.col);
    EXPECT_EQ(ch.items(), c.expected) << "tick C" << c.col;
    ch.tick(c.col);   // again: never a duplicate
    EXPECT_EQ(ch.items(), c.expected) << "tick C" << c.col << " twice";
  }
}

TEST(ColumnChooser, ConfirmDropsDuplicatesAndTickedListIsUnique) {
  ColumnChooser ch;
  ch.setItems({{3, true}, {1, true}, {3, false}});
  // The first entry of a repeated column wins, so 3 stays ticked, and the given order is kept
  // instead of being sorted.
  EXPECT_EQ(ch.items(), (Items{{3, true}, {1, true}}));
  EXPECT_EQ(ch.tickedColumns(), (std::vector<int>{3, 1}));
  ch.untick(7);   // not listed: nothing happens
  EXPECT_EQ(ch.items().size(), 2u);
}

TEST(ColumnChooser, ChangeNotification) {
  ColumnChooser ch;
  int calls = 0;
  ch.onChanged = [&] { ++calls; };
  ch.tick(1);   // already ticked
  EXPECT_EQ(calls, 0);
  ch.tick(3);
  ch.untick(3);
  // Goes by position in the list, not by column: position 0 is column 1, which was ticked, so this
  // is the third real change.
  ch.setTickedAt(0, false);
  EXPECT_EQ(calls, 3);
}

}  // namespace
