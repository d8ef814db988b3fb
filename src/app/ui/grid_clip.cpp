/*
 * Reads and writes the cells of two kinds of table view through one set of calls. modelOf and
 * tableModelOf sort a view into one kind or the other: a store-backed grid leaves out the fixed
 * row and column, so its view indexes are raised by 1 before they reach the SheetStore, while
 * other models use their indexes unshifted. For both kinds the selection is the range around the
 * current cell, or that cell alone when no range contains it. Changes to a store go through the
 * model's edit call.
 */
#include "app/ui/grid_clip.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTableView>

#include "app/core/sheet_clip.h"
#include "app/ui/sheet_model.h"

namespace gridclip {

StringGridModel* modelOf(QTableView* grid) {
  return grid ? qobject_cast<StringGridModel*>(grid->model()) : nullptr;
}

CellRect selection(QTableView* grid) {
  if (!grid || !modelOf(grid)) return {};
  const QModelIndex cur = grid->currentIndex();
  const auto* sm = grid->selectionModel();
  if (sm) {
    // `found` points into this copy of the selection, so the copy has to outlive the loop.
    const QItemSelection sel = sm->selection();
    const QItemSelectionRange* found = nullptr;
    for (const auto& range : sel)
      if (cur.isValid() && range.contains(cur)) found = &range;
    if (!found && !cur.isValid() && !sel.isEmpty()) found = &sel.last();
    // View columns 0 to 2 in view row 1 become left 1, top 2, right 3, bottom 2 in the store.
    if (found)
      return {found->left() + 1, found->top() + 1, found->right() + 1, found->bottom() + 1};
  }
  if (!cur.isValid()) return {};
  return {cur.column() + 1, cur.row() + 1, cur.column() + 1, cur.row() + 1};
}

// ---- table grids of the calculator pages (QTableWidget and the like) ----
// Their fixed caption row 0 and column 0 are ordinary cells of the model, so
// model cell (row r, column c) is grid cell (c, r); the routines never write
// into the fixed row or column.

namespace {

QAbstractItemModel* tableModelOf(QTableView* grid) {
  return grid && !modelOf(grid) ? grid->model() : nullptr;
}

CellRect tableSelection(QTableView* grid) {
  const QModelIndex cur = grid->currentIndex();
  if (const auto* sm = grid->selectionModel()) {
    const QItemSelection sel = sm->selection();
    for (const auto& range : sel)
      if (cur.isValid() && range.contains(cur))
        return {range.left(), range.top(), range.right(), range.bottom()};
    if (!cur.isValid() && !sel.isEmpty())
      return {sel.last().left(), sel.last().top(), sel.last().right(), sel.last().bottom()};
  }
  if (!cur.isValid()) return {};
  return {cur.column(), cur.row(), cur.column(), cur.row()};
}

QString tableCell(QAbstractItemModel* m, int c, int r) {
  return m->data(m->index(r, c), Qt::EditRole).toString();
}

// Writes outside the grid or into the fixed row and column are dropped here, so callers may loop
// over a whole rectangle. A text already in place is not set again, which spares the model a
// needless change.
void setTableCell(QAbstractItemModel* m, int c, int r, const QString& text) {
  if (c < 1 || r < 1 || c >= m->columnCount() || r >= m->rowCount()) return;
  const QModelIndex i = m->index(r, c);
  if (m->data(i, Qt::EditRole).toString() != text) m->setData(i, text, Qt::EditRole);
}

}  // namespace

void clearTable(QTableView* grid) {
  auto* m = tableModelOf(grid);
  if (!m) return;
  for (int r = 1; r < m->rowCount(); ++r)
    for (int c = 1; c < m->columnCount(); ++c) setTableCell(m, c, r, QString());
}

void selectAllTable(QTableView* grid) {
  auto* m = tableModelOf(grid);
  if (!m || m->rowCount() < 2 || m->columnCount() < 2) return;
  const QModelIndex tl = m->index(1, 1), br = m->index(m->rowCount() - 1, m->columnCount() - 1);
  // NoUpdate moves the current cell without touching the selection; with that cell inside the
  // block, tableSelection later returns the whole block.
  grid->selectionModel()->setCurrentIndex(tl, QItemSelectionModel::NoUpdate);
  grid->selectionModel()->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
}

QString selectText(QTableView* grid) {
  if (auto* tm = tableModelOf(grid)) {
    const CellRect sel = tableSelection(grid);
    QString out;
    if (sel.empty()) return out;
    for (int r = sel.top; r <= sel.bottom; ++r) {
      for (int c = sel.left; c <= sel.right; ++c) {
        // Tabs stand between cells and a line end closes each row, the last one too: a 2 by 2
        // block gives a, tab, b, CRLF, c, tab, d, CRLF.
        if (c > sel.left) out += '\t';
        out += tableCell(tm, c, r);
      }
      out += "\r\n";
    }
    return out;
  }
  auto* m = modelOf(grid);
  if (!m) return {};
  return QString::fromStdString(selectionText(m->store(), selection(grid)));
}

void copyToClipboard(QTableView* grid) {
  if (!modelOf(grid) && !tableModelOf(grid)) return;
  QGuiApplication::clipboard()->setText(selectText(grid));
}

void pasteText(QTableView* grid, const QString& text, bool grow) {
  if (auto* tm = tableModelOf(grid)) {
    // Fixed size: what falls outside the grid is dropped.
    const QModelIndex cur = grid->currentIndex();
    if (!cur.isValid()) return;
    // From current column 2, row 3, the third field of the second line lands in column 4, row 4.
    const TextTable t = parseTabText(text.toStdString());
    for (size_t i = 0; i < t.size(); ++i)
      for (size_t j = 0; j < t[i].size(); ++j)
        setTableCell(tm, cur.column() + static_cast<int>(j), cur.row() + static_cast<int>(i),
                     QString::fromStdString(t[i][j]));
    return;
  }
  auto* m = modelOf(grid);
  if (!m) return;
  const QModelIndex cur = grid->currentIndex();
  if (!cur.isValid()) return;
  TabColumns t = parseTabColumns(text.toStdString());
  // The lambda holds t by reference and moves it away, so it must run at most once and before this
  // function returns.
  m->edit([&](SheetStore& s) { pasteColumns(s, cur.column() + 1, cur.row() + 1, std::move(t), grow); });
}

void pasteCtrlV(QTableView* grid, const QString& text) {
  auto* m = modelOf(grid);
  if (!m) return;
  const CellRect sel = selection(grid);
  if (sel.empty()) return;
  TabColumns t = parseTabColumns(text.toStdString());
  m->edit([&](SheetStore& s) { ctrlVPaste(s, sel, std::move(t)); });
}

void deleteSelection(QTableView* grid) {
  if (auto* tm = tableModelOf(grid)) {
    const CellRect sel = tableSelection(grid);
    if (sel.empty()) return;
    for (int r = sel.top; r <= sel.bottom; ++r)
      for (int c = sel.left; c <= sel.right; ++c) setTableCell(tm, c, r, QString());
    return;
  }
  auto* m = modelOf(grid);
  if (!m) return;
  const CellRect sel = selection(grid);
  // The leading :: picks the global function over this one of the same name.
  m->edit([&](SheetStore& s) { ::deleteSelection(s, sel, s.chooser); });
}

}  // namespace gridclip
