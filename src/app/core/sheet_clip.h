#pragma once
// Clipboard text of the string grids and the editing operations on a
// selection: copy, paste (menu and Ctrl+V forms), delete.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/sheet_store.h"

using TextTable = std::vector<std::vector<std::string>>;

// The selection as text: per row the cells joined by TAB, each line ended by
// CR LF (the last one too).
std::string selectionText(const SheetStore& s, const CellRect& sel);

// Splits tab-separated clipboard text: lines at CR LF, LF or CR (a final line
// break makes no extra line), fields at every TAB, so an empty cell stays an
// empty field.  A field that starts with a double quote and whose closing
// quote is followed by a TAB or the end of the line is quoted: it may hold
// TABs and line breaks, and "" stands for one quote.
TextTable parseTabText(std::string_view text);

// The same text split into columns, as the sheet keeps them: cols[j] row i
// holds field j of line i (empty where line i has fewer fields), and width[i]
// the number of fields of line i (at least 1).
struct TabColumns {
  std::vector<TextColumn> cols;
  std::vector<uint32_t> width;
  size_t fields = 0;
  size_t lines() const { return width.size(); }
};
TabColumns parseTabColumns(std::string_view text);

// The columns of a table (line i of `t` is line i of the result).
TabColumns tabColumnsOf(const TextTable& t);

// Menu paste: writes the columns from cell (col, row) on.  With `grow` the
// grid grows to hold every field; without it fields beyond the last row or
// column are dropped.  The cursor does not move.  Each sheet column is built
// whole and handed over, so a large paste costs one pass over its texts.
void pasteColumns(SheetStore& s, int col, int row, TabColumns&& t, bool grow);
// The same from a table.
void pasteTable(SheetStore& s, int col, int row, const TextTable& t, bool grow);

// The data sheet's Ctrl+V over the selection `sel` (the range that holds the
// cursor):
//  - a selection of one column and several rows is filled with the first
//    fields of the clipboard lines, repeated cyclically;
//  - a clipboard of exactly one field fills the whole selection;
//  - otherwise the table is written from the selection's top-left cell,
//    growing the sheet's rows and columns to hold it.
void ctrlVPaste(SheetStore& s, const CellRect& sel, TabColumns&& t);
void ctrlVPaste(SheetStore& s, const CellRect& sel, const TextTable& t);

// Empties the selected cells.  On a grid with the sheet rules the columns
// concerned are tidied afterwards: "*" marks of a column left without data are
// removed and, from column 3 on, a column left without data is unticked in
// `chooser` (which may be null: other grids never touch the chooser).
void deleteSelection(SheetStore& s, const CellRect& sel, ColumnChooser* chooser);
