#pragma once
// The data sheet's view (SGrid3) and the column chooser's check group
// (xzjslCheck1).
#include <QListView>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/core/sheet_store.h"

class StringGridModel;

// A QTableView with the data sheet's keys: Ctrl+V/X/C, Delete, the Ctrl+
// moves, growth by one row or column at the edges, Enter moving down.
class SheetView : public QTableView {
  Q_OBJECT
 public:
  explicit SheetView(QWidget* parent = nullptr);
  StringGridModel* gridModel() const;
  // Moves the cursor to store cell (col, row) and selects it.
  void setCursorCell(int col, int row);
  int cursorCol() const;   // store coordinates; -1 without a cursor
  int cursorRow() const;

  // Commands the keys run (set by the main window).
  std::function<void()> onCopy, onCut, onDelete, onPasteCtrlV;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void onSectionMoved(Qt::Orientation o, int logical, int oldVisual, int newVisual);
  bool undoingMove_ = false;
};

// The chooser's ticks, laid out in three rows: a list view over a model of
// the ColumnChooser (one item per listed column, captioned "C" + number), so
// that a sheet of thousands of columns costs no widget per column.  The
// user's ticks are written back into the chooser.
class ColumnCheckModel;
class ColumnCheckGroup : public QListView {
  Q_OBJECT
 public:
  explicit ColumnCheckGroup(QWidget* parent = nullptr);
  ColumnChooser* chooser() { return &own_; }
  // Brings the view up to date with the chooser at once (changes are
  // otherwise taken over when the event loop next runs).
  void refresh();
  // The items as shown (for tests and the window): count, caption, tick.
  int itemCount() const;
  QString itemText(int i) const;
  bool itemTicked(int i) const;
  // Ticks or unticks the item at list position i as a click would.
  void setItemTicked(int i, bool ticked);

 public slots:
  // Ticks or unticks column `col` (adding its item when ticking).
  void setColumnTicked(int col, bool ticked);
  // Makes the list C1..Cn, all ticked or all unticked.
  void resetItems(int n, bool ticked);

 private:
  void schedule();
  ColumnChooser own_;
  ColumnChooser* chooser_ = &own_;
  ColumnCheckModel* model_;
  bool pending_ = false;
};
