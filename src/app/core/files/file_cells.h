#pragma once
// The cells a data-sheet file brings into the sheet, and the limits of what
// a file may bring: the file kinds, the columns the readers give, the list
// of cells and the dense table made from them, and loading them into the
// sheet.  The readers (csv.h, xml.h, xlsx.h) refuse a file beyond the limits.
//
// A file's table is placed from the names row on: table row i (from 0) goes
// to sheet row i + 1 and field j (from 0) to column C(j+1).  Readers parse the
// whole file first, so a file that cannot be read leaves the sheet as it was;
// their `err` then receives the Chinese message for the user.  A file that
// holds no cell at all is refused the same way (kNoDataInFile), so importing
// an empty file never wipes the sheet.
#include <string>
#include <string_view>
#include <vector>

#include "app/core/sheet_clip.h"
#include "app/core/sheet_store.h"

enum class SheetFileKind { None, Xlsx, Csv, Xml };

// The format chosen by a file name's extension (ASCII letters in any case).
SheetFileKind sheetFileKindOf(const std::string& path);

// The non-empty cells of a file as a list (a later cell at the same place
// replaces an earlier one), addressed as on the sheet: row 1 is the
// names row, column 1 is C1.  `rows` and `cols` are the last row and column
// holding a cell.  Readers work in time and memory proportional to the cells
// that hold data, never to the rectangle they span.
struct FileCell {
  int row = 0;
  int col = 0;
  std::string text;
};
struct FileCells {
  std::vector<FileCell> cells;
  int rows = 0;
  int cols = 0;
  void add(int row, int col, std::string text);
};

// The cells of a file column by column, as the readers build them:
// columns[c] holds sheet column c (columns[0] is never used), row r of it is
// sheet row r (row 1 the names row, row 0 empty).  `numbers[c]`, when the
// reader worked it out (its kinds as long as the column), holds what
// SheetStore::numbers(c) would find in the column once it is loaded, apart
// from the "*" the sheet rules put into its gaps (their rows are kCellEmpty
// here and turn into text when loaded).  `rows` and `cols` are the last row
// and column holding a cell; `cells` counts the non-empty cells read (a place
// written twice counts twice) and `textBytes` their text.  A column keeps an
// 8-byte place for every row down to its last cell (as the sheet does); the
// readers stop filling columns once the cells read span more than the import
// area, so a few far cells never make them tall (the file is refused).
struct FileColumns {
  std::vector<TextColumn> columns;
  std::vector<SheetStore::ColumnNumbers> numbers;
  int rows = 0;
  int cols = 0;
  long long cells = 0;
  long long textBytes = 0;
};

// The other forms of a file's cells, made from its columns: the list of the
// cells, column by column, each column from the top; and the dense table
// (table row i is sheet row i + 1, field j column C(j+1); small files, tests).
FileCells fileCellsOf(const FileColumns& columns);
TextTable denseTable(const FileColumns& columns);

// Limits of what a file may bring into the sheet.  Addresses up to a
// workbook's own last cell (XFD1048576) are legal, but the rectangle from A1
// to the last used row and column may cover at most kMaxImportArea cells
// (saving such a sheet as CSV writes every cell of it), and a file may hold
// at most kMaxImportCells non-empty cells holding at most kMaxImportTextBytes
// of text.  Each part of a workbook may
// inflate to at most kMaxPartBytes, and all parts together to at most
// kMaxInflatedBytes.  A file beyond any limit is refused with a message that
// says which one; the sheet stays as it was.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetCols = 16384;
constexpr long long kMaxImportArea = 20'000'000;
constexpr long long kMaxImportCells = 4'000'000;
constexpr long long kMaxImportTextBytes = 256LL << 20;
constexpr long long kMaxPartBytes = 128LL << 20;
constexpr long long kMaxInflatedBytes = 256LL << 20;

// The dense table of a file's cells (small files; tests).
TextTable denseTable(const FileCells& cells);

// How a cell is named in messages: "C3列第5行" (data row 5), "C3列的变量名".
std::string cellPlace(int col, int row);

// Replaces the sheet's cells (columns >= 1) by the file's cells, as
// loadTableIntoSheet does.  The columns are handed to the sheet whole (with
// their numbers when the reader worked them out) and `cells` is left empty.
void loadCellsIntoSheet(SheetStore& sheet, FileColumns&& cells);
void loadCellsIntoSheet(SheetStore& sheet, const FileCells& cells);

// Replaces the sheet's cells (columns >= 1) by the table.  The sheet grows to
// hold every cell (and one spare row) and never shrinks; the sheet rules are
// applied to the new columns (gaps above values become "*", data columns are
// ticked), and columns from C3 on that held data before and none now are
// unticked, as a deletion would leave them.
void loadTableIntoSheet(SheetStore& sheet, const TextTable& table);

// True when some cell of the table is not empty.
bool tableHasCells(const TextTable& table);
// The readers' message for a file without any cell: the sheet is kept.
extern const char* const kNoDataInFile;

// The table the files are written from: the names row and the data rows of
// the used columns (C1 to the last used column, rows 1 to the last used row).
TextTable sheetUsedTable(const SheetStore& sheet);

