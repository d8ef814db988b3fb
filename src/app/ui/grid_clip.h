#pragma once
// Clipboard and editing routines for the program's string grids: any
// QTableView over a StringGridModel (the data sheet SGrid3 and the grids
// built on it), whose view cell (row i, column j) is store cell (j + 1, i + 1),
// and the calculator pages' table grids (SGrid1, SGrid2: a QTableWidget or
// any other model), whose fixed caption row 0 and column 0 are ordinary model
// cells that these routines read but never write.
#include <QString>

#include "app/core/sheet_store.h"

class QTableView;
class StringGridModel;

namespace gridclip {

// The grid's model, or null when the view does not show a StringGridModel.
StringGridModel* modelOf(QTableView* grid);
// The selected range that holds the cursor (a 1 x 1 range at the cursor when
// nothing is selected), in store coordinates; empty without a cursor.
CellRect selection(QTableView* grid);

// The selection as tab-separated lines, each ended by CR LF.
QString selectText(QTableView* grid);
void copyToClipboard(QTableView* grid);
// Pastes `text` (tab-separated lines) at the cursor.  `grow` lets the grid
// grow to hold the whole table (the data sheet); other grids drop what falls
// outside.
void pasteText(QTableView* grid, const QString& text, bool grow);
// The data sheet's Ctrl+V with `text`: fills a one-column selection
// cyclically, spreads a single field over the selection, else pastes from the
// selection's top-left cell and grows the sheet.
void pasteCtrlV(QTableView* grid, const QString& text);
// Empties the selection; on the data sheet also removes "*" marks of columns
// left without data and unticks them (from C3 on) in the sheet's chooser.
// Other grids never touch the chooser.
void deleteSelection(QTableView* grid);

// Table grids of the calculator pages: every cell of columns 1 to the last
// and rows 1 to the last becomes empty ("清空"); selects those cells ("全选").
void clearTable(QTableView* grid);
void selectAllTable(QTableView* grid);

}  // namespace gridclip
