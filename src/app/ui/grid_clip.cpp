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
    const QItemSelection sel = sm->selection();
    const QItemSelectionRange* found = nullptr;
    for (const auto& range : sel)
      if (cur.isValid() && range.contains(cur)) found = &range;
    if (!found && !cur.isValid() && !sel.isEmpty()) found = &sel.last();
    if (found)
      return {found->left() + 1, found->top() + 1, found->right() + 1, found->bottom() + 1};
  }
  if (!cur.isValid()) return {};
  return {cur.column() + 1, cur.row() + 1, cur.column() + 1, cur.row() + 1};
}

QString selectText(QTableView* grid) {
  auto* m = modelOf(grid);
  if (!m) return {};
  return QString::fromStdString(selectionText(m->store(), selection(grid)));
}

void copyToClipboard(QTableView* grid) {
  if (!modelOf(grid)) return;
  QGuiApplication::clipboard()->setText(selectText(grid));
}

void pasteText(QTableView* grid, const QString& text, bool grow) {
  auto* m = modelOf(grid);
  if (!m) return;
  const QModelIndex cur = grid->currentIndex();
  if (!cur.isValid()) return;
  const TextTable t = parseTabText(text.toStdString());
  m->edit([&](SheetStore& s) { pasteTable(s, cur.column() + 1, cur.row() + 1, t, grow); });
}

void pasteCtrlV(QTableView* grid, const QString& text) {
  auto* m = modelOf(grid);
  if (!m) return;
  const CellRect sel = selection(grid);
  if (sel.empty()) return;
  const TextTable t = parseTabText(text.toStdString());
  m->edit([&](SheetStore& s) { ctrlVPaste(s, sel, t); });
}

void deleteSelection(QTableView* grid) {
  auto* m = modelOf(grid);
  if (!m) return;
  const CellRect sel = selection(grid);
  m->edit([&](SheetStore& s) { ::deleteSelection(s, sel, s.chooser); });
}

}  // namespace gridclip
