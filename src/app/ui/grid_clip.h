#pragma once
// Clipboard and editing routines for any QTableView over a StringGridModel
// (the data sheet SGrid3, the table grids SGrid1/SGrid2, the batch window's
// grids).  Coordinates are the store's: the view's cell (row i, column j) is
// cell (j + 1, i + 1).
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
void deleteSelection(QTableView* grid);

}  // namespace gridclip
